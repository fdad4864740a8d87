/*
 * Decides which files convert next and keeps the converter processes that run. next() hands out a
 * task, launch() starts a process for it, and ended() or moreMayStart() tell that asking next()
 * again may give more. Files given to convertAlone() go first, one by one; the others follow as
 * tasks from m_tasks, whose grouping waits for the sizes that a SourceSurvey reports. A process
 * counts in m_running until its wait runs out and in m_late after that, and m_atOnce limits the
 * starts against these counts.
 */
#include "engine/run/taskscheduler.h"

#include "engine/commands/groupcommand.h"
#include "engine/converter/converterprocess.h"
#include "engine/converter/launcher.h"
#include "engine/run/sourcesurvey.h"

namespace {

// The files whose turns one pass of launches takes (a group of many files, or the turns of
// 200 alone): a few ms of the window's time.
constexpr qsizetype FilesAStride = 200;

} // namespace

std::optional<QStringList> taskArguments(const QList<QStringList> &vectors)
{
    if (vectors.size() == 1)
        return vectors.first();
    if (canGroup(vectors))
        return groupArguments(vectors);
    return std::nullopt;
}

// One converter process and the files it converts: one, or a group.
struct TaskScheduler::Converter {
    ConverterProcess *process = nullptr; // deleted once it has ended
    QList<int> files;                    // in file order
    QElapsedTimer clock;
    bool late = false; // still running after the wait
};

// makeTasks() runs during initialisation, reading m_files and m_atOnce and filling m_survey, so
// these members must come before m_tasks in the class.
TaskScheduler::TaskScheduler(int files, int atOnce, bool lateConvertersCount, int waitTimeoutMs,
                             SourceOf groupedSource, QObject *parent)
    : QObject(parent)
    , m_files(files)
    , m_atOnce(std::max(atOnce, 1))
    , m_lateConvertersCount(lateConvertersCount)
    , m_waitTimeoutMs(waitTimeoutMs)
    , m_tasks(makeTasks(std::move(groupedSource)))
{
    if (m_atOnce > 1) {
        // One thread each is fastest when every core has a converter of its own.
        m_environment = std::make_unique<ChildEnvironment>();
        m_environment->setUnlessSet("MAGICK_THREAD_LIMIT", "1");
    }
}

TaskScheduler::~TaskScheduler()
{
    m_survey.reset(); // stops reading the sources
    for (const auto &converter : m_converters)
        delete converter->process; // kills and reaps it
}

FileTasks TaskScheduler::makeTasks(SourceOf groupedSource)
{
    if (!groupedSource)
        return {m_files, [](qsizetype) { return SourceSize(); }, false, m_atOnce};
    m_survey = std::make_unique<SourceSurvey>(m_files, std::move(groupedSource),
                                              DefaultGroupingLimits.smallFileBytes);
    // Connected before start(), so that the first report can't be missed.
    connect(m_survey.get(), &SourceSurvey::surveyed, this, [this] {
        m_sizesKnown = m_survey->known();
        emit moreMayStart();
    });
    m_survey->start();
    return {m_files, [this](qsizetype index) { return m_survey->size(index); }, true, m_atOnce};
}

std::optional<TaskScheduler::Next> TaskScheduler::next()
{
    // Checked before the new task is added, so a pass can overshoot: at 199 files a group of 50
    // still goes out, and the next call ends the pass at 249.
    if (m_strideFiles >= FilesAStride) {
        nextStride();
        return std::nullopt;
    }
    // With m_atOnce 4, three running and one late, nothing starts when late converters count, and
    // one more may when they don't.
    const int busy = m_running + (m_lateConvertersCount ? m_late : 0);
    if (m_holding || busy >= m_atOnce || allTaken())
        return std::nullopt;
    // Earlier files than any new task's.
    if (!m_alone.empty()) {
        ++m_strideFiles;
        return Next{{m_alone.extract(m_alone.begin()).value(), 1}, true};
    }
    // The sizes that settle this task are not all known yet; the survey's next report raises
    // m_sizesKnown and emits moreMayStart().
    if (m_tasks.sizesNeeded(m_next) > m_sizesKnown)
        return std::nullopt;
    const FileTask task = m_tasks.taskAt(m_next);
    m_next += static_cast<int>(task.count);
    m_strideFiles += task.count;
    return Next{task, false};
}

QList<FileTask> TaskScheduler::upcoming(int count)
{
    QList<FileTask> tasks;
    for (qsizetype first = m_next;
         grouping() && tasks.size() < count && first < m_files && m_tasks.sizesNeeded(first) <= m_sizesKnown;
         first += tasks.last().count)
        tasks += m_tasks.taskAt(first);
    return tasks;
}

void TaskScheduler::nextStride()
{
    if (std::exchange(m_nextStridePosted, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the signal, since a listener that calls next() may fill a stride and
            // need to post again.
            m_nextStridePosted = false;
            m_strideFiles = 0;
            emit moreMayStart();
        },
        Qt::QueuedConnection);
}

bool TaskScheduler::launch(const QList<int> &files, const QStringList &arguments, QString &why)
{
    auto *process = new ConverterProcess(this);
    if (!process->start(arguments, m_environment.get(), groupWaitMs(m_waitTimeoutMs, files.size()))) {
        // Read before the process is deleted; a failed start leaves no converter and no count
        // behind.
        why = process->outcome().describe();
        delete process;
        return false;
    }
    // The list holds pointers, so this address stays valid for the lambdas below while the list
    // grows.
    Converter *converter = m_converters.emplace_back(std::make_unique<Converter>()).get();
    converter->process = process;
    converter->files = files;
    converter->clock.start();
    ++m_running;
    connect(process, &ConverterProcess::timedOut, this, [this, converter] { onTimedOut(converter); });
    connect(process, &ConverterProcess::finished, this,
            [this, converter](const ProcessOutcome &outcome) { onEnded(converter, outcome); });
    return true;
}

void TaskScheduler::convertAlone(const QList<int> &files)
{
    m_alone.insert(files.cbegin(), files.cend());
}

QList<int> TaskScheduler::takeWaiting()
{
    m_holding = true;
    const std::set<int> waiting = std::exchange(m_alone, {});
    return {waiting.cbegin(), waiting.cend()};
}

void TaskScheduler::terminate(int graceMs, bool pastTheWaitToo)
{
    for (const auto &converter : m_converters)
        if (pastTheWaitToo || !converter->late)
            converter->process->terminate(graceMs);
}

void TaskScheduler::onTimedOut(Converter *converter)
{
    // The flag goes with the move between the counts: onEnded() uses it to lower the right one.
    converter->late = true;
    --m_running;
    ++m_late;
    emit timedOut(converter->files);
}

// Its place is free before anyone hears of its end.
void TaskScheduler::onEnded(Converter *converter, const ProcessOutcome &outcome)
{
    // Copies all that is needed later, since erase_if() below destroys the converter.
    const ConverterEnd end{converter->files, outcome, converter->clock.elapsed(), converter->late,
                           converter->process->wasTerminated()};
    // Not deleted at once, because the process is still emitting the signal that led here.
    converter->process->deleteLater();
    std::erase_if(m_converters, [converter](const auto &c) { return c.get() == converter; });
    --(end.late ? m_late : m_running);
    emit ended(end);
}
