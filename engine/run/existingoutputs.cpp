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

namespace {

enum class FramesPerFile { One, All, NotKnown };

// How the converter writes several frames in the format: only formats it is sure of.
FramesPerFile framesPerFile(const QString &format)
{
    const QString name = format.trimmed().toUpper();
    if (QStringList{QStringLiteral("PNG"), QStringLiteral("JPG"), QStringLiteral("JPEG"),
                    QStringLiteral("BMP")}
            .contains(name))
        return FramesPerFile::One;
    if (QStringList{QStringLiteral("GIF"), QStringLiteral("TIF"), QStringLiteral("TIFF"),
                    QStringLiteral("PDF")}
            .contains(name))
        return FramesPerFile::All;
    return FramesPerFile::NotKnown;
}

} // namespace

TakenNames ExistingOutputs::takenBy(const QString &outputName, int frames) const
{
    const QStringList names = namesFor(outputName);
    const FramesPerFile perFile = framesPerFile(m_format);
    TakenNames taken;
    if (frames == 1 || (frames > 1 && perFile == FramesPerFile::All)) {
        if (m_present.contains(outputName))
            taken.sure += outputName;
    } else if (frames > 1 && perFile == FramesPerFile::One) {
        for (int frame : m_frames.value(outputName))
            if (frame < frames)
                taken.sure += numberedOutputPath(outputName, m_format, frame);
    } else {
        taken.maybe = names;
    }
    return taken;
}

QString ExistingOutputs::framePattern(const QString &outputName) const
{
    const QString stem = outputStem(outputName, m_format);
    return stem + QStringLiteral("-*") + outputName.mid(stem.size());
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
