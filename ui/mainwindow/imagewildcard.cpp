/*
 * Keeps the pattern behind the wildcard box's "All images" row as that row's item data. The
 * probe's answer replaces the data through setAllImagesExtensions(), and wildcardOf() reads it
 * whenever a text of the box has to become a pattern.
 */
#include "ui/mainwindow/imagewildcard.h"

#include <QComboBox>

#include "engine/formats/imageformats.h"
#include "engine/formats/readableformats.h"

namespace {

constexpr int ExtensionsPerTipLine = 12;

QString extensionsTip(const QStringList &extensions)
{
    QString tip = QStringLiteral("The image files that ImageMagick reads:");
    // A new line starts at every twelfth extension: i = 0 and 12 get a line break, 1 to 11 a
    // comma.
    for (qsizetype i = 0; i < extensions.size(); ++i)
        tip +=
            (i % ExtensionsPerTipLine == 0 ? QStringLiteral("\n") : QStringLiteral(", ")) + extensions.at(i);
    return tip;
}

} // namespace

QString wildcardOf(const QComboBox *box, const QString &text)
{
    if (text != AllImagesRowText)
        return text;
    const int row = box->findText(text, Qt::MatchExactly);
    return row < 0 ? text : box->itemData(row).toString();
}

void setAllImagesExtensions(QComboBox *box, const QStringList &extensions)
{
    const int row = box->findText(AllImagesRowText.toString(), Qt::MatchExactly);
    if (row < 0)
        return;
    // Stored under the default user role, the one wildcardOf() reads; the row's visible text stays
    // the same, so findText() still finds it.
    box->setItemData(row, extensionsWildcard(extensions));
    box->setItemData(row, extensionsTip(extensions), Qt::ToolTipRole);
}

ReadableFormatsProbe *listImagesInBackground(QComboBox *box, const std::function<void()> &changed)
{
    auto *probe = new ReadableFormatsProbe(box);
    QObject::connect(probe, &ReadableFormatsProbe::finished, box,
                     [box, changed](const QStringList &extensions) {
                         if (extensions.isEmpty())
                             return;
                         setAllImagesExtensions(box, extensions);
                         // Runs after the row has its new data, so the callback already gets the
                         // new pattern.
                         if (changed)
                             changed();
                     });
    probe->start();
    return probe;
}
