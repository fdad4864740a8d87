#include "engine/run/existingoutputs.h"

#include <algorithm>

#include "engine/files/outputfiles.h"

ExistingOutputs::ExistingOutputs(QSet<QString> present, const QString &format)
    : m_present(std::move(present))
    , m_suffix(QLatin1Char('.') + format)
{
    for (const QString &name : std::as_const(m_present)) {
        if (!name.endsWith(m_suffix))
            continue;
        const QStringView stem = QStringView(name).chopped(m_suffix.size());
        const qsizetype dash = stem.lastIndexOf(QLatin1Char('-'));
        if (dash < 0)
            continue;
        bool number = false;
        const int frame = stem.mid(dash + 1).toInt(&number);
        // Only the converter's own spelling: "a-07.PNG" is no frame of "a.PNG".
        if (number && frame >= 0 && stem.mid(dash + 1) == QString::number(frame))
            m_frames[stem.left(dash).toString()] += frame;
    }
    for (QList<int> &frames : m_frames)
        std::sort(frames.begin(), frames.end());
}

QStringList ExistingOutputs::namesFor(const QString &outputName) const
{
    QStringList names;
    if (m_present.contains(outputName))
        names += outputName;
    const QString format = m_suffix.mid(1);
    for (int frame : m_frames.value(outputStem(outputName, format)))
        names += numberedOutputPath(outputName, format, frame);
    return names;
}
