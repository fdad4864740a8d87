#include "engine/commands/resizegeometry.h"

#include "engine/commands/sizeanswer.h"

#include <limits>

namespace {

bool isPercentage(QStringView answer)
{
    return answer.endsWith(u'%');
}

ResizeGeometry refused(const QString &problem)
{
    return {QString(), problem};
}

// ImageMagick reads "x50%" as the height alone, leaving the width as it is: one percentage
// for both keeps the proportions.
ResizeGeometry percentageGeometry(QStringView width, QStringView height, bool onlyShrink)
{
    // Too many digits for a number is more than any other percentage.
    const auto percent = [](QStringView answer) {
        bool ok = false;
        const qulonglong value = answer.chopped(1).toULongLong(&ok);
        return ok ? value : std::numeric_limits<qulonglong>::max();
    };
    QStringView smaller = width.isEmpty() ? height : width;
    if (!width.isEmpty() && !height.isEmpty() && percent(height) < percent(width))
        smaller = height;
    // ImageMagick enlarges by a percentage even with ">": refuse what would break the promise.
    if (onlyShrink && percent(smaller) > 100)
        return refused(QStringLiteral("A percentage over 100% enlarges every image: uncheck \"Only "
                                      "shrink larger images\" to allow it."));
    return {smaller.toString(), QString()};
}

} // namespace

ResizeGeometry composeResizeGeometry(QStringView width, QStringView height, bool onlyShrink)
{
    if (width.isEmpty() && height.isEmpty())
        return refused(QStringLiteral("Give a width, a height or both."));
    const QString sizeRule =
        QStringLiteral("a whole number of pixels (1920) or a percentage (50%), at least 1");
    if (!width.isEmpty() && !isSizeAnswer(width))
        return refused(QStringLiteral("The width must be %1.").arg(sizeRule));
    if (!height.isEmpty() && !isSizeAnswer(height))
        return refused(QStringLiteral("The height must be %1.").arg(sizeRule));
    const bool percentages = isPercentage(width) || isPercentage(height);
    if (percentages && !width.isEmpty() && !height.isEmpty() && isPercentage(width) != isPercentage(height))
        return refused(QStringLiteral("Give both in pixels or both as percentages."));
    if (percentages)
        return percentageGeometry(width, height, onlyShrink);
    QString geometry = width.toString() + u'x' + height.toString();
    if (onlyShrink)
        geometry += u'>';
    return {geometry, QString()};
}
