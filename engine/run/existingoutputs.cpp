#include "engine/run/existingoutputs.h"

#include <algorithm>

#include "engine/files/outputfiles.h"

ExistingOutputs::ExistingOutputs(QSet<QString> present, const QString &format)
    : m_present(std::move(present))
    , m_format(format)
{
    for (const QString &name : std::as_const(m_present)) {
        // The number stands before the name's extension, as outputStem() says.
        const QString stem = outputStem(name, format);
        const qsizetype dash = stem.lastIndexOf(QLatin1Char('-'));
        if (dash < 0)
            continue;
        bool number = false;
        const int frame = stem.mid(dash + 1).toInt(&number);
        // Only the converter's own spelling: "a-07.PNG" is no frame of "a.PNG".
        if (number && frame >= 0 && stem.mid(dash + 1) == QString::number(frame))
            m_frames[stem.left(dash) + name.mid(stem.size())] += frame;
    }
    for (QList<int> &frames : m_frames)
        std::sort(frames.begin(), frames.end());
}

QStringList ExistingOutputs::namesFor(const QString &outputName) const
{
    QStringList names;
    if (m_present.contains(outputName))
        names += outputName;
    for (int frame : m_frames.value(outputName))
        names += numberedOutputPath(outputName, m_format, frame);
    return names;
}
