#include "engine/run/runchecks.h"

#include <QDir>
#include <QHash>
#include <QStringList>

#include <utility>

#include "engine/files/nativename.h"
#include "engine/formats/imageformats.h"

namespace {

constexpr int MaxListedOutputs = 10;
constexpr int MaxNamedOthers = 3;

// How to go on from outputs that several files share: one file of each name, or, where the
// others are no images (a camera's sidecars), the wildcard row that lists images only.
QString wayOut(const QStringList &sharing)
{
    const QStringList images = knownImageExtensions();
    QStringList others;
    for (const QString &name : sharing)
        if (!hasExtensionAmong(name, images))
            others << name;
    QString text = QStringLiteral("\n\nSelect only one file of each name.");
    if (others.isEmpty())
        return text;
    const QString named = others.mid(0, MaxNamedOthers).join(QStringLiteral(", "))
                          + (others.size() > MaxNamedOthers ? QStringLiteral("...") : QString());
    return text
           + QStringLiteral(" Some of them are no images (%1): pick \"All images\" in the Wildcard box, "
                            "which lists images only.")
                 .arg(named);
}

} // namespace

QString duplicateOutputsMessage(const QList<PlannedOutput> &outputs)
{
    QHash<QString, qsizetype> first; // by output path: the first file that writes it
    QList<qsizetype> shared;         // first writers of an output that another file writes too
    QHash<qsizetype, QStringList> others;
    for (qsizetype i = 0; i < outputs.size(); ++i) {
        const auto at = first.constFind(outputs.at(i).destinationPath);
        if (at == first.cend()) {
            first.insert(outputs.at(i).destinationPath, i);
            continue;
        }
        if (!others.contains(*at))
            shared += *at;
        others[*at] += outputs.at(i).fileName;
    }
    if (shared.isEmpty())
        return {};
    QString text =
        QStringLiteral("Nothing was converted: some of the selected files would be written to the same "
                       "output file, each over the one before.");
    for (qsizetype i = 0; i < shared.size() && i < MaxListedOutputs; ++i) {
        const PlannedOutput &output = outputs.at(shared.at(i));
        text += QStringLiteral("\n%1: %2, %3")
                    .arg(QDir::cleanPath(output.destinationPath), output.fileName,
                         others.value(shared.at(i)).join(QStringLiteral(", ")));
    }
    if (shared.size() > MaxListedOutputs)
        text += QStringLiteral("\n...and %1 more outputs").arg(shared.size() - MaxListedOutputs);
    QStringList sharing;
    for (qsizetype writer : std::as_const(shared))
        sharing << outputs.at(writer).fileName << others.value(writer);
    return text + wayOut(sharing);
}
