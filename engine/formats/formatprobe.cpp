#include "engine/formats/formatprobe.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>

#include "engine/commands/commandline.h"
#include "engine/converter/converterprocess.h"
#include "engine/converter/converterprogram.h"
#include "engine/files/outputfiles.h"
#include "engine/files/privatefolders.h"

namespace {

// A trial that takes this long for four pixels is stuck; its format is left undecided
// rather than marked, since a busy machine is no reason to refuse a format.
constexpr int TrialTimeoutMs = 10000;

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

// What a trial that gave no file and no message came to.
QString silentFailure(const ProcessOutcome &outcome, const QString &name)
{
    if (outcome.end == ProcessOutcome::End::Signalled)
        return QStringLiteral("%1 was ended by a signal").arg(name);
    if (outcome.exitStatus != 0)
        return QStringLiteral("%1 exited with status %2 without saying why")
            .arg(name)
            .arg(outcome.exitStatus);
    return QStringLiteral("%1 exited with status 0 but wrote no file").arg(name);
}

bool writeTrialImage(const QString &path)
{
    QFile file(path);
    constexpr qint64 size = sizeof TrialImage - 1;
    return file.open(QIODevice::WriteOnly) && file.write(TrialImage, size) == size;
}

} // namespace

// One trial under way.
struct FormatProbe::Trial {
    QString format;
    QString folder; // its own, where nothing else lands beside what it writes
    QString output;
    ConverterProcess *process = nullptr;
};

FormatProbe::FormatProbe(QObject *parent)
    : QObject(parent)
    , m_trialTimeoutMs(TrialTimeoutMs)
{}

FormatProbe::~FormatProbe()
{
    stopTrials(); // before their folder goes
}

void FormatProbe::start(const QStringList &formats)
{
    if (m_running)
        return;
    m_running = true;
    m_result = {};
    m_started = 0;
    m_name = converterProgram();
    m_converter = QStandardPaths::findExecutable(m_name);
    m_result.converterFound = !m_converter.isEmpty();
    if (m_result.converterFound)
        m_folder = std::make_unique<QTemporaryDir>(privateFolderTemplate(QStringLiteral("formats")));
    m_input = m_folder ? m_folder->filePath(QStringLiteral("trial.ppm")) : QString();
    if (m_folder && m_folder->isValid() && writeTrialImage(m_input)) {
        m_environment = std::make_unique<ChildEnvironment>();
        // ImageMagick's own temporary files go where the probe cleans up.
        m_environment->set("MAGICK_TEMPORARY_PATH", QFile::encodeName(m_folder->path()));
        QSet<QString> seen;
        for (const QString &row : formats) {
            const QString format = trimmedFormat(row);
            if (!format.isEmpty() && !seen.contains(format))
                m_waiting += format;
            seen.insert(format);
        }
        startTrials();
    }
    if (m_trials.empty())
        // Delivered from the event loop, as a probe's result always is.
        QMetaObject::invokeMethod(this, &FormatProbe::finish, Qt::QueuedConnection);
}

// As many at once as there are cores; a trial that cannot start leaves its format undecided.
void FormatProbe::startTrials()
{
    const std::size_t atOnce = static_cast<std::size_t>(std::max(QThread::idealThreadCount(), 1));
    while (m_trials.size() < atOnce && !m_waiting.isEmpty())
        startTrial(m_waiting.takeFirst());
}

void FormatProbe::startTrial(const QString &format)
{
    auto trial = std::make_unique<Trial>();
    trial->format = format;
    trial->folder = m_folder->path() + u'/' + QString::number(m_started++);
    if (!QDir().mkdir(trial->folder))
        return;
    trial->output = destinationPath(trial->folder + QStringLiteral("/image"), format);
    auto *process = new ConverterProcess(this);
    // Some writers leave a file beside the output in the current folder (SHTML its map).
    process->setFolder(trial->folder);
    connect(process, &ConverterProcess::finished, this,
            [this, process](const ProcessOutcome &outcome) { trialEnded(process, outcome); });
    // Stuck: ended, and its format left undecided.
    connect(process, &ConverterProcess::timedOut, process, [process] { process->terminate(0); });
    if (!process->start(converterArguments(m_converter, m_input, {}, format, trial->output),
                        m_environment.get(), m_trialTimeoutMs)) {
        delete process;
        return;
    }
    trial->process = process;
    m_trials.push_back(std::move(trial));
}

void FormatProbe::trialEnded(ConverterProcess *process, const ProcessOutcome &outcome)
{
    const auto it = std::find_if(m_trials.begin(), m_trials.end(),
                                 [process](const auto &trial) { return trial->process == process; });
    if (it == m_trials.end())
        return;
    const std::unique_ptr<Trial> trial = std::move(*it);
    m_trials.erase(it);
    process->deleteLater(); // its signal is on its way out of it
    const bool decided = !process->wasTerminated() && outcome.end != ProcessOutcome::End::Lost;
    if (decided && (!outcome.exitedWithZero() || outputFiles(trial->output, trial->format).isEmpty())) {
        QString reason = converterReason(outcome.standardError, trial->folder);
        if (reason.isEmpty())
            reason = silentFailure(outcome, m_name);
        m_result.unwritable.insert(trial->format, reason);
    }
    startTrials();
    if (m_trials.empty())
        finish();
}

void FormatProbe::stopTrials()
{
    for (const auto &trial : m_trials)
        delete trial->process; // kills and reaps it
    m_trials.clear();
    m_waiting.clear();
}

void FormatProbe::finish()
{
    m_environment.reset();
    m_folder.reset();
    m_running = false;
    emit finished(m_result);
}

QString converterReason(const QByteArray &standardError, const QString &trialFolder)
{
    QStringList lines;
    for (const QString &line : errorLines(standardError)) {
        const QString message = withoutSourcePlace(line.trimmed()).replace(trialFolder + u'/', QString());
        if (!message.isEmpty() && !isDeprecationNotice(message))
            lines << message;
    }
    return lines.join(u'\n');
}
