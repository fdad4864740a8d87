#include "ui/mainwindow/formatmarks.h"

#include <QListWidget>

#include "engine/commands/commandline.h"
#include "engine/formats/formatprobe.h"
#include "engine/formats/formatreason.h"

namespace {

// The theme gives the list's text one colour in every state, so a disabled row would look
// like the others: it is drawn halfway between the text and the background instead.
QColor greyedText(const QListWidget *list)
{
    const QColor text = list->palette().color(QPalette::Text);
    const QColor back = list->palette().color(QPalette::Base);
    return QColor((text.red() + back.red()) / 2, (text.green() + back.green()) / 2,
                  (text.blue() + back.blue()) / 2);
}

} // namespace

void markUnwritableFormats(QListWidget *list, const QMap<QString, QString> &unwritable)
{
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem *item = list->item(row);
        const auto found = unwritable.constFind(trimmedFormat(item->text()));
        if (found == unwritable.constEnd())
            continue;
        item->setSelected(false);
        item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
        item->setForeground(greyedText(list));
        item->setToolTip(plainFormatReason(found.key(), *found));
    }
}

FormatProbe *checkFormatsInBackground(QListWidget *list)
{
    QStringList formats;
    for (int row = 0; row < list->count(); ++row)
        formats << list->item(row)->text();
    auto *probe = new FormatProbe(list);
    QObject::connect(probe, &FormatProbe::finished, list, [list](const FormatProbeResult &result) {
        markUnwritableFormats(list, result.unwritable);
    });
    probe->start(formats);
    return probe;
}
