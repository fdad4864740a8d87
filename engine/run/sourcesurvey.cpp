#include "engine/run/sourcesurvey.h"

#include <QFileInfo>
#include <QThread>

#include <algorithm>

#include "engine/formats/imageheader.h"

namespace {

// A thread of its own rather than QThread::create, whose std::async would tie the program to
// the dynamic loader's thread-local storage.
class SurveyThread : public QThread {
public:
    explicit SurveyThread(std::function<void()> work)
        : m_work(std::move(work))
    {}

protected:
    void run() override { m_work(); }

private:
    std::function<void()> m_work;
};

} // namespace

SourceSurvey::SourceSurvey(qsizetype files, PathOf pathOf, qint64 smallFileBytes, QObject *parent)
    : QObject(parent)
    , m_pathOf(std::move(pathOf))
    , m_smallFileBytes(smallFileBytes)
    , m_sizes(static_cast<std::size_t>(files))
{}

SourceSurvey::~SourceSurvey()
{
    m_stop = true;
    for (const auto &thread : m_threads)
        thread->wait();
}

void SourceSurvey::start()
{
    const int threads =
        static_cast<int>(std::min<qsizetype>(Threads, static_cast<qsizetype>(m_sizes.size())));
    for (int thread = 0; thread < Threads; ++thread) {
        if (thread >= threads) { // no file of its own: every one of them is known
            m_done[static_cast<std::size_t>(thread)] = static_cast<qsizetype>(m_sizes.size());
            continue;
        }
        m_threads.push_back(std::make_unique<SurveyThread>([this, thread] { survey(thread); }));
        m_threads.back()->start();
    }
}

// The files up to the first that some thread has not surveyed yet.
qsizetype SourceSurvey::known() const
{
    auto known = static_cast<qsizetype>(m_sizes.size());
    for (int thread = 0; thread < Threads; ++thread)
        known = std::min(
            known,
            thread + m_done[static_cast<std::size_t>(thread)].load(std::memory_order_acquire) * Threads);
    return known;
}

void SourceSurvey::survey(int thread)
{
    const auto files = static_cast<qsizetype>(m_sizes.size());
    std::atomic<qsizetype> &done = m_done[static_cast<std::size_t>(thread)];
    for (qsizetype file = thread; file < files && !m_stop; file += Threads) {
        const QString path = m_pathOf(file);
        SourceSize &size = m_sizes[static_cast<std::size_t>(file)];
        size = SourceSize(path.isEmpty() ? 0 : QFileInfo(path).size(), 0);
        // Only a source small in bytes may group; a larger one is not read.
        if (size.bytes > 0 && size.bytes <= m_smallFileBytes)
            size.pixels = readHeaderPixels(path, m_smallFileBytes);
        done.store(done.load(std::memory_order_relaxed) + 1, std::memory_order_release);
        tell();
    }
    // Past the last file of its own: the files after it are the other threads'.
    if (!m_stop)
        done.store(files, std::memory_order_release);
    tell();
}

// One surveyed() at a time on its way: the owner reads known() when it comes.
void SourceSurvey::tell()
{
    if (m_told.exchange(true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_told.exchange(false); // reads the thread's last word: known() is up to date
            emit surveyed();
        },
        Qt::QueuedConnection);
}
