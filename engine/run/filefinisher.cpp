/*
 * Ends each file of a converter that has ended. converterEnded() gets one verdict for the whole
 * group, and each of its files then goes back to the scheduler, to failLate(), or through
 * finish(), which claims its outputs and closes its block. A block is closed only once: timedOut()
 * closes it for a file still running, whose last lines then go to m_lateEnded instead.
 */
#include "engine/run/filefinisher.h"

#include "engine/run/orderedreport.h"
#include "engine/run/outputclaims.h"
#include "engine/run/runfiles.h"
#include "engine/run/taskscheduler.h"

using Figure = OrderedReport::Figure;

FileFinisher::FileFinisher(RunFiles &files, OrderedReport &report, OutputClaims &claims,
                           TaskScheduler &scheduler, LateEnded lateEnded)
    : m_files(files)
    , m_report(report)
    , m_claims(claims)
    , m_scheduler(scheduler)
    , m_lateEnded(std::move(lateEnded))
{}

void FileFinisher::timedOut(const QList<int> &files, int waitTimeoutMs)
{
    // Closing the block while the converter runs lets the files after it be reported; the file is
    // not counted as ended here.
    for (int index : files) {
        m_report.add(index, m_files[index].timedOut(waitTimeoutMs));
        m_report.close(index, Figure::Follows);
    }
}

void FileFinisher::converterEnded(const ConverterEnd &end, bool stopPressed)
{
    // The check of the outputs is passed as a function, so it runs only if judgeEnd() calls it.
    const EndVerdict verdict =
        judgeEnd(end, stopPressed, [this, &end] { return m_files.wroteEveryOutput(end.files); });
    QList<int> again;
    for (int index : end.files) {
        m_files[index].record.elapsedMs = end.elapsedMs;
        if (verdict.files == EndVerdict::Files::ConvertAlone) {
            m_files[index].convertAgain();
            again += index;
        } else {
            endFile(index, end, verdict);
        }
    }
    m_scheduler.convertAlone(again);
}

void FileFinisher::stopWaiting()
{
    // With stopped set, finish() claims no outputs for these files and gives them no progress
    // figure.
    for (int index : m_scheduler.takeWaiting())
        finish(index, {}, true);
}

// One file of a converter that ended, as the verdict says; not one to be converted again.
void FileFinisher::endFile(int index, const ConverterEnd &end, const EndVerdict &verdict)
{
    if (verdict.files == EndVerdict::Files::FailLate) {
        const auto groupSize = static_cast<int>(end.files.size());
        m_lateEnded(index, {m_files[index].failLate(groupSize, verdict.failure, end.outcome)});
        return;
    }
    const QStringList lines = finish(index, end.outcome, verdict.files == EndVerdict::Files::Stopped);
    if (end.late)
        m_lateEnded(index, lines);
}

// The file's record from its converter's end; returns its lines for the console, which go to
// its block unless it was reported as still running.
QStringList FileFinisher::finish(int index, const ProcessOutcome &outcome, bool stopped)
{
    // The stage is read before stop() or finish() runs, so that nothing they set can change where
    // the lines go.
    RunFile &file = m_files[index];
    const bool late = file.stage == FileStage::Late;
    QStringList lines;
    if (stopped) {
        lines += file.stop(outcome);
    } else {
        // The policy is asked for before this file's own outputs are claimed, so it rests on
        // earlier claims alone.
        lines = file.finish(outcome, m_claims.policyFor(file.record.destinationPath));
        m_claims.claim(file.record.outputs);
    }
    if (!late) {
        m_report.countEnded();
        m_report.add(index, lines);
        m_report.close(index, stopped ? Figure::None : Figure::Follows);
    }
    return lines;
}
