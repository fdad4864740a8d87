#include "engine/run/converterend.h"

#include "engine/commands/groupcommand.h"

namespace {

// Why a group does not count, as its converter's end; empty when it does: status 0, nothing
// said beyond what every start says, and every file's output written.
QString groupFailure(const ProcessOutcome &outcome, const std::function<bool()> &everyOutputWritten)
{
    if (!outcome.exitedWithZero())
        return outcome.describe();
    if (!everyOutputWritten())
        return QStringLiteral("did not write every output");
    return groupEndedWell(outcome) ? QString() : QStringLiteral("said more than it says on every start");
}

} // namespace

EndVerdict judgeEnd(const ConverterEnd &end, bool stopPressed,
                    const std::function<bool()> &everyOutputWritten)
{
    const bool stopped = end.terminated && !end.outcome.exitedWithZero();
    if (stopped)
        return {EndVerdict::Files::Stopped, {}};
    const QString failure = end.files.size() == 1 ? QString() : groupFailure(end.outcome, everyOutputWritten);
    if (failure.isEmpty())
        return {EndVerdict::Files::Finish, {}};
    // Not converted again once Stop was pressed: its files were stopped with their group.
    if (stopPressed)
        return {EndVerdict::Files::Stopped, {}};
    return {end.late ? EndVerdict::Files::FailLate : EndVerdict::Files::ConvertAlone, failure};
}
