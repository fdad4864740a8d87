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
    m_settled.reset();
    m_frames = 0;
}

namespace {

// Gives one file its real name; false with error set when it cannot have it.
bool giveName(const QString &from, const QString &target,
              const std::function<bool(const QString &)> &mayReplace, QString *error)
{
    const bool replacing = mayReplace && mayReplace(target);
    if (replacing ? renameReplacing(from, target) : renameNoReplace(from, target))
        return true;
    if (error && errno == EEXIST && !replacing)
        *error = QStringLiteral("\"%1\" appeared while the run lasted, and was kept").arg(target);
    else if (error)
        // The hidden name is the program's affair: the user asked for the real one.
        *error = QStringLiteral("cannot write \"%1\": %2")
                     .arg(target, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

} // namespace

void TemporaryOutput::settle(const std::function<bool(const QString &realName)> &mayReplace)
{
    const QStringList &produced = found();
    if (produced.size() != 1 || produced.first() != file(-1))
        return; // nothing to name, or frames: commit() weighs them
    m_frames = 1;
    m_left = produced;
    Settled settled;
    if (giveName(produced.first(), m_destinationPath, mayReplace, &settled.error)) {
        settled.written = {m_destinationPath};
        m_left->clear();
    }
    m_settled = std::move(settled);
}

QStringList TemporaryOutput::commit(const ReplacePolicy &policy, QString *error)
{
    if (m_settled) {
        if (error && !m_settled->error.isEmpty())
            *error = m_settled->error;
        return std::exchange(m_settled, std::nullopt)->written;
    }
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
        if (giveName(produced.at(i), targets.at(i), policy.mayReplace, error)) {
            written += targets.at(i);
            if (m_left)
                m_left->removeOne(produced.at(i));
        }
    }
    return written;
}
