#include "engine/files/temporaryoutput.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/files/filechecks.h"
#include "engine/files/nativename.h"
#include "engine/files/noreplacerename.h"
#include "engine/files/outputfiles.h"
#include "engine/files/staletemporaries.h"

namespace {

bool removeFile(const QString &path)
{
    return ::remove(encodeFileName(path).constData()) == 0;
}

} // namespace

TemporaryOutput::TemporaryOutput(const QString &destinationPath, const QString &format)
    : m_destinationPath(destinationPath)
    , m_format(format)
    , m_folder(QFileInfo(destinationPath).absolutePath())
{
    do {
        m_name =
            temporaryNamePrefix()
            + QStringLiteral("%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    } while (nameExists(file(-1)) || nameExists(file(0)));
}

TemporaryOutput::~TemporaryOutput()
{
    removeAll();
}

QString TemporaryOutput::fileName() const
{
    return m_name + QLatin1Char('.') + m_format;
}

QString TemporaryOutput::file(int frame) const
{
    const QString single = m_folder + QLatin1Char('/') + fileName();
    return frame < 0 ? single : numberedOutputPath(single, m_format, frame);
}

// Past frames already given their real names, up to the last the converter wrote.
void TemporaryOutput::removeAll()
{
    removeFile(file(-1));
    for (int frame = 0; removeFile(file(frame)) || frame < m_frames; ++frame) {
    }
}

bool TemporaryOutput::written() const
{
    return !outputFiles(file(-1), m_format).isEmpty();
}

QStringList TemporaryOutput::commit(const ReplacePolicy &policy, QString *error)
{
    const QStringList produced = outputFiles(file(-1), m_format);
    m_frames = static_cast<int>(produced.size());
    const bool numbered = !produced.isEmpty() && produced.first() != file(-1);
    QStringList targets;
    for (qsizetype frame = 0; frame < produced.size(); ++frame)
        targets += numbered ? numberedOutputPath(m_destinationPath, m_format, static_cast<int>(frame))
                            : m_destinationPath;
    if (numbered && policy.refuseFrame) {
        for (const QString &target : std::as_const(targets)) {
            const QString refused = policy.refuseFrame(target);
            if (!refused.isEmpty()) {
                if (error)
                    *error = refused;
                return {};
            }
        }
    }
    QStringList written;
    for (qsizetype i = 0; i < produced.size(); ++i) {
        const QString &target = targets.at(i);
        const bool replacing = policy.mayReplace && policy.mayReplace(target);
        if (replacing ? renameReplacing(produced.at(i), target) : renameNoReplace(produced.at(i), target))
            written += target;
        else if (error && errno == EEXIST && !replacing)
            *error = QStringLiteral("\"%1\" appeared while the run lasted, and was kept").arg(target);
        else if (error)
            // The hidden name is the program's affair: the user asked for the real one.
            *error = QStringLiteral("cannot write \"%1\": %2")
                         .arg(target, QString::fromLocal8Bit(std::strerror(errno)));
    }
    return written;
}
