#include "engine/files/temporaryoutput.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>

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
{
    // An absolute path's folder is its text up to the last slash: no file-system call.
    const QString folder = destinationPath.startsWith(QLatin1Char('/'))
                               ? destinationPath.left(destinationPath.lastIndexOf(QLatin1Char('/')))
                               : QFileInfo(destinationPath).absolutePath();
    m_name = folder + QLatin1Char('/') + temporaryNamePrefix()
             + QStringLiteral("%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
}

TemporaryOutput::~TemporaryOutput()
{
    if (!m_left) {
        removeAll();
        return;
    }
    for (const QString &path : std::as_const(*m_left))
        removeFile(path);
}

QString TemporaryOutput::fileName() const
{
    return QFileInfo(m_name).fileName() + QLatin1Char('.') + m_format;
}

QString TemporaryOutput::file(int frame) const
{
    const QString single = m_name + QLatin1Char('.') + m_format;
    return frame < 0 ? single : numberedOutputPath(single, m_format, frame);
}

// Past frames already given their real names, up to the last the converter wrote.
void TemporaryOutput::removeAll()
{
    removeFile(file(-1));
    for (int frame = 0; removeFile(file(frame)) || frame < m_frames; ++frame) {
    }
}

const QStringList &TemporaryOutput::found() const
{
    if (!m_found)
        m_found = outputFiles(file(-1), m_format);
    return *m_found;
}

void TemporaryOutput::discard()
{
    removeAll();
    m_found.reset();
    m_left.reset();
    m_frames = 0;
}

QStringList TemporaryOutput::commit(const ReplacePolicy &policy, QString *error)
{
    const QStringList produced = found();
    m_frames = static_cast<int>(produced.size());
    const bool numbered = !produced.isEmpty() && produced.first() != file(-1);
    // Frames may leave an empty unnumbered file or a gap behind: those are swept for.
    if (!numbered)
        m_left = produced;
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
        if (replacing ? renameReplacing(produced.at(i), target) : renameNoReplace(produced.at(i), target)) {
            written += target;
            if (m_left)
                m_left->removeOne(produced.at(i));
        } else if (error && errno == EEXIST && !replacing)
            *error = QStringLiteral("\"%1\" appeared while the run lasted, and was kept").arg(target);
        else if (error)
            // The hidden name is the program's affair: the user asked for the real one.
            *error = QStringLiteral("cannot write \"%1\": %2")
                         .arg(target, QString::fromLocal8Bit(std::strerror(errno)));
    }
    return written;
}
