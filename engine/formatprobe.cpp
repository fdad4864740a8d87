#include "engine/formatprobe.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>

#include "engine/commandline.h"
#include "engine/converterprogram.h"
#include "engine/outputfiles.h"
#include "engine/processgroup.h"

namespace {

// A trial that takes this long for four pixels is stuck; its format is left undecided
// rather than marked, since a busy machine is no reason to refuse a format.
constexpr int TrialTimeoutMs = 10000;
// How often a waiting trial looks whether the probe is being stopped.
constexpr int StopCheckMs = 50;

// Two pixels square, in the simplest format every ImageMagick reads. A single pixel is too
// small: PCD scales the image down for its thumbnails and fails on one of no size, although
// it writes any real image.
constexpr char TrialImage[] = "P6\n2 2\n255\n"
                              "\xff\x00\x00\x00\xff\x00"
                              "\x00\x00\xff\xff\xff\xff";

QString withoutSourcePlace(const QString &line)
{
    static const QRegularExpression place(QStringLiteral(" @ (?:error|warning|fatal)/\\S+$"));
    static const QRegularExpression program(QStringLiteral("^(?:convert|magick)\\S*: "));
    return QString(line).remove(place).remove(program);
}

// ImageMagick 7's "convert" says this on every call; it is no reason for anything.
bool isDeprecationWarning(const QString &line)
{
    return line.startsWith(QLatin1String("WARNING: The convert command is deprecated"));
}

// What a trial that gave no file and no message came to.
QString silentFailure(const QProcess &process, const QString &name)
{
    if (process.exitStatus() == QProcess::CrashExit)
        return QStringLiteral("%1 was ended by a signal").arg(name);
    if (process.exitCode() != 0)
        return QStringLiteral("%1 exited with status %2 without saying why")
            .arg(name)
            .arg(process.exitCode());
    return QStringLiteral("%1 exited with status 0 but wrote no file").arg(name);
}

bool writeTrialImage(const QString &path)
{
    QFile file(path);
    constexpr qint64 size = sizeof TrialImage - 1;
    return file.open(QIODevice::WriteOnly) && file.write(TrialImage, size) == size;
}

} // namespace

struct FormatProbe::Trials {
    QString converter; // its path
    QString name;
    QString folder;
    QString input;
    QProcessEnvironment environment;
    std::atomic<bool> stopping = false;
};

struct FormatProbe::Verdict {
    enum class Kind { Writable, Unwritable, Undecided };
    QString format;
    Kind kind = Kind::Undecided;
    QString reason;
};

// Runs one trial to its end on the calling thread.
FormatProbe::Verdict FormatProbe::tryFormat(const Trials &trials, const QString &format, int index)
{
    using Kind = Verdict::Kind;
    Verdict verdict;
    verdict.format = format;
    // Each trial in a folder of its own, where nothing else lands beside what it writes.
    const QString folder = trials.folder + u'/' + QString::number(index);
    if (!QDir().mkdir(folder))
        return verdict;
    const QString output = destinationPath(folder + QStringLiteral("/image"), format);
    QProcess process;
    process.setProgram(trials.converter);
    process.setArguments(converterArguments(trials.name, trials.input, {}, format, output).mid(1));
    process.setProcessEnvironment(trials.environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    // Some writers leave a file beside the output in the current folder (SHTML its map).
    process.setWorkingDirectory(folder);
    startAsConverter(process);
    process.start();
    if (!process.waitForStarted(-1))
        return verdict;
    const QDeadlineTimer deadline(TrialTimeoutMs);
    while (!process.waitForFinished(StopCheckMs) && process.state() != QProcess::NotRunning) {
        if (trials.stopping || deadline.hasExpired()) {
            killConverterGroup(process);
            process.waitForFinished(-1);
            return verdict;
        }
    }
    const bool exitedWell = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (exitedWell && !outputFiles(output, format).isEmpty()) {
        verdict.kind = Kind::Writable;
        return verdict;
    }
    verdict.kind = Kind::Unwritable;
    verdict.reason = converterReason(process.readAllStandardError(), folder);
    if (verdict.reason.isEmpty())
        verdict.reason = silentFailure(process, trials.name);
    return verdict;
}

FormatProbe::FormatProbe(QObject *parent)
    : QObject(parent)
{
    m_pool.setMaxThreadCount(QThread::idealThreadCount());
}

FormatProbe::~FormatProbe()
{
    if (m_trials)
        m_trials->stopping = true;
    m_pool.clear();
    m_pool.waitForDone();
}

void FormatProbe::start(const QStringList &formats)
{
    if (m_running)
        return;
    m_running = true;
    m_result = {};
    m_pending = 0;
    const QString name = converterProgram();
    const QString converter = QStandardPaths::findExecutable(name);
    m_result.converterFound = !converter.isEmpty();
    if (m_result.converterFound)
        m_folder =
            std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/pictomill-formats-XXXXXX"));
    const QString input = m_folder ? m_folder->filePath(QStringLiteral("trial.ppm")) : QString();
    if (!m_folder || !m_folder->isValid() || !writeTrialImage(input)) {
        // Delivered from the event loop, as a probe's result always is.
        QMetaObject::invokeMethod(this, &FormatProbe::finish, Qt::QueuedConnection);
        return;
    }

    m_trials = std::make_shared<Trials>();
    m_trials->converter = converter;
    m_trials->name = name;
    m_trials->folder = m_folder->path();
    m_trials->input = input;
    m_trials->environment = QProcessEnvironment::systemEnvironment();
    // ImageMagick's own temporary files go where the probe cleans up.
    m_trials->environment.insert(QStringLiteral("MAGICK_TEMPORARY_PATH"), m_folder->path());

    QSet<QString> seen;
    for (const QString &row : formats) {
        const QString format = trimmedFormat(row);
        if (format.isEmpty() || seen.contains(format))
            continue;
        seen.insert(format);
        const int index = m_pending++;
        m_pool.start([this, trials = m_trials, format, index] {
            const Verdict verdict = tryFormat(*trials, format, index);
            QMetaObject::invokeMethod(
                this, [this, verdict] { record(verdict); }, Qt::QueuedConnection);
        });
    }
    if (m_pending == 0)
        QMetaObject::invokeMethod(this, &FormatProbe::finish, Qt::QueuedConnection);
}

void FormatProbe::record(const Verdict &verdict)
{
    if (verdict.kind == Verdict::Kind::Unwritable)
        m_result.unwritable.insert(verdict.format, verdict.reason);
    if (--m_pending == 0)
        finish();
}

void FormatProbe::finish()
{
    m_trials.reset();
    m_folder.reset();
    m_running = false;
    emit finished(m_result);
}

QString converterReason(const QByteArray &standardError, const QString &trialFolder)
{
    QStringList lines;
    static const QRegularExpression lineBreak(QStringLiteral("\r?\n"));
    for (const QString &line : QString::fromLocal8Bit(standardError).split(lineBreak)) {
        const QString message = withoutSourcePlace(line.trimmed()).replace(trialFolder + u'/', QString());
        if (!message.isEmpty() && !isDeprecationWarning(message))
            lines << message;
    }
    return lines.join(u'\n');
}
