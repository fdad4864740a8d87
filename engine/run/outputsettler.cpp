/*
 * Moves the naming of finished outputs onto a small thread pool. settle() counts the request and
 * starts a task; the task settles the jobs, then queues a call back to this object's thread. That
 * call lowers the count before it runs done, so done already sees its own request as finished.
 */
#include "engine/run/outputsettler.h"

#include <algorithm>

#include "engine/run/converterjob.h"

namespace {

void settleOutputs(const std::vector<ConverterJob *> &jobs, bool endedWell,
                   const OutputSettler::MayReplace &mayReplace)
{
    // One missing output leaves the whole group unsettled; done still runs, so the caller has to
    // check the jobs itself.
    if (!endedWell
        || !std::all_of(jobs.cbegin(), jobs.cend(), [](ConverterJob *job) { return job->wroteOutput(); }))
        return;
    for (ConverterJob *job : jobs)
        job->settle(mayReplace);
}

} // namespace

OutputSettler::OutputSettler(QObject *parent)
    : QObject(parent)
{
    m_thread.setMaxThreadCount(2);
}

OutputSettler::~OutputSettler()
{
    // Waits for the tasks only: a done still queued at this point is dropped with the object.
    m_thread.waitForDone();
}

void OutputSettler::settle(std::vector<ConverterJob *> jobs, bool endedWell, MayReplace mayReplace,
                           std::function<void()> done)
{
    ++m_settling;
    m_thread.start([this, jobs = std::move(jobs), endedWell, mayReplace = std::move(mayReplace),
                    done = std::move(done)] {
        settleOutputs(jobs, endedWell, mayReplace);
        QMetaObject::invokeMethod(
            this,
            [this, done] {
                --m_settling;
                done();
            },
            Qt::QueuedConnection);
    });
}
