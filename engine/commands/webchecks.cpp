/*
 * Checks the rows that prepare images for the web and compares output sizes with the cap.
 * webRowProblems judges the settings against the save format and the installed profile, while
 * sizeCapNote and overCapLine word how a size stands to the cap. The cap is not stored apart:
 * sizeCapBytes reads it back from the converter's arguments.
 */
#include "engine/commands/webchecks.h"

#include <QFileInfo>
#include <QLocale>

#include <algorithm>

#include "engine/commands/srgbprofile.h"

namespace {

constexpr QStringView JpegCap = u"jpeg:extent=";

// The formats whose writers cap the file size.
bool takesSizeCap(const QString &format)
{
    // An exact match in capitals: "jpeg" would not count.
    return format == u"JPEG" || format == u"WEBP";
}

// ImageMagick writes every property of the image as text into these (PNG's text chunks, its own
// MIFF header, HTML's page), the EXIF fields read from a photo too: without -strip's removal
// of all of it, a kept profile would travel with the photo's GPS position.
bool writesPropertiesAsText(const QString &format)
{
    return format == u"PNG" || format == u"MIFF" || format == u"HTML" || format == u"SHTML";
}

bool stripsKeepingProfile(const OperationArgument &operation)
{
    // "!icc,*" removes every profile but the colour profile. value() gives an empty string past
    // the end of the list, so an operation with too few arguments simply does not match.
    return operation.arguments.value(0) == u"+profile" && operation.arguments.value(1) == u"!icc,*";
}

bool convertsToSrgb(const OperationArgument &operation)
{
    return operation.arguments.value(0) == u"-profile";
}

QString kilobytes(qint64 bytes)
{
    // A KB is 1000 bytes here, rounded to the nearest: 1234567 bytes give "1235 KB". The C locale
    // keeps the text the same whatever the user's language.
    return QLocale::c().toString(qRound64(bytes / 1000.0)) + QStringLiteral(" KB");
}

} // namespace

std::optional<qint64> sizeCapBytes(const QStringList &arguments)
{
    // Stops one short of the end, as each "-define" is read together with the argument after it.
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i)
        if (arguments.at(i) == u"-define" && arguments.at(i + 1).startsWith(JpegCap)) {
            bool ok = false;
            const qint64 cap = QStringView(arguments.at(i + 1)).mid(JpegCap.size()).toLongLong(&ok);
            // "jpeg:extent=500000" gives 500000. A value that is no plain number, or is not above
            // 0, is passed over and the search goes on; the first good cap wins.
            if (ok && cap > 0)
                return cap;
        }
    return std::nullopt;
}

QStringList webRowProblems(const ConversionSettings &settings, QStringView srgbProfile)
{
    QStringList problems;
    const QString format = trimmedFormat(settings.format);
    const auto any = [&](auto &&test) {
        return std::any_of(settings.operations.cbegin(), settings.operations.cend(), test);
    };
    const bool capped =
        any([](const OperationArgument &operation) { return sizeCapBytes(operation.arguments).has_value(); });
    // With no format picked there is nothing to judge the cap against, and setupProblems already
    // reports the missing format.
    if (capped && !format.isEmpty() && !takesSizeCap(format))
        problems += QStringLiteral("\"-define\" caps the file size of JPEG and WEBP files only, and the save "
                                   "format is %1: pick JPEG or WEBP, or uncheck \"-define\".")
                        .arg(format);
    // The disk is looked at only when a row converts to sRGB. A folder at that path counts as not
    // installed.
    if (any(convertsToSrgb) && !QFileInfo(srgbProfile.toString()).isFile())
        problems += QStringLiteral("\"-profile\" converts the colours with the sRGB profile %1, which is not "
                                   "installed: install Debian's package %2 (apt-get install %2), or uncheck "
                                   "\"-profile\".")
                        .arg(srgbProfile.toString(), SrgbProfilePackage.toString());
    if (any(stripsKeepingProfile) && writesPropertiesAsText(format))
        problems +=
            QStringLiteral("\"-strip\" keeps the colour profile, but ImageMagick writes %1 files with "
                           "the photo's EXIF data (the GPS position included) as text beside it: "
                           "check \"-strip\" again without keeping the profile (with \"-profile\" "
                           "before it the colours stay right), or pick another format.")
                .arg(format);
    return problems;
}

QString sizeCapNote(const QList<OperationArgument> &operations, qint64 bytes)
{
    // Joined in row order, so the first row with a cap decides when several have one.
    QStringList arguments;
    for (const OperationArgument &operation : operations)
        arguments += operation.arguments;
    const std::optional<qint64> cap = sizeCapBytes(arguments);
    if (!cap)
        return {};
    // A size equal to the cap is within it, the same limit as in overCapLine.
    return (bytes <= *cap ? QStringLiteral("within the cap of %1") : QStringLiteral("over the cap of %1"))
        .arg(kilobytes(*cap));
}

QString overCapLine(const QString &outputName, qint64 size, qint64 cap)
{
    if (size <= cap)
        return {};
    // The exact bytes are given because rounding can hide the difference: 500001 bytes against a
    // cap of 500000 would read as 500 KB over 500 KB.
    return QStringLiteral("%1 is %2 (%3 bytes), over the cap of %4: ImageMagick could not make it smaller")
        .arg(outputName, kilobytes(size), QLocale::c().toString(size), kilobytes(cap));
}
