#pragma once

#include <QString>

// A host whose status display can also show how many files of a run have ended, which with
// several converters at once runs ahead of the progress figure (that one follows file order).
// The host interface itself has no such call: a host without this display is simply not told.
class EndedCountDisplay {
public:
    virtual ~EndedCountDisplay() = default;
    virtual void showEndedCount(int ended, int total) = 0;
    // What a run that ended did ("30 converted in 12.1 s"), just before its status closes.
    virtual void showRunSummary(const QString &summary) { Q_UNUSED(summary); }
};
