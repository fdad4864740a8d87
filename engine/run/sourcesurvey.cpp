#include "engine/run/sourcesurvey.h"

#include <QFileInfo>
#include <QThread>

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
    if (m_thread)
        m_thread->wait();
}

void SourceSurvey::start()
{
    m_thread = std::make_unique<SurveyThread>([this] { survey(); });
    m_thread->start();
}

void SourceSurvey::survey()
{
    for (qsizetype file = 0; file < static_cast<qsizetype>(m_sizes.size()) && !m_stop; ++file) {
        const QString path = m_pathOf(file);
        SourceSize &size = m_sizes[static_cast<std::size_t>(file)];
        size = SourceSize(path.isEmpty() ? 0 : QFileInfo(path).size(), 0);
        // Only a source small in bytes may group; a larger one is not read.
        if (size.bytes > 0 && size.bytes <= m_smallFileBytes)
            size.pixels = readHeaderPixels(path, m_smallFileBytes);
        m_known.store(file + 1, std::memory_order_release);
        tell();
    }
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
