#pragma once

#include <QList>
#include <QString>

#include <functional>

#include "engine/converter/processoutcome.h"

// How one converter of a run ended, for the files it converted.
struct ConverterEnd {
    QList<int> files; // in file order
    ProcessOutcome outcome;
    qint64 elapsedMs = 0;
    bool late = false;       // it was still running when its wait ran out
    bool terminated = false; // it was sent SIGTERM (Stop, a failed report)
};

// What a converter's end means for its files. A group counts only when its converter ends
// well and writes every output; otherwise its files are converted again, each alone, unless
// Stop was pressed (they were stopped with it) or the run gave up waiting for them (they fail).
struct EndVerdict {
    enum class Files {
        Finish,       // each ends as the converter's outcome says
        Stopped,      // each was stopped with its converter
        ConvertAlone, // a group that did not count: each is converted again alone
        FailLate,     // a group past the wait that did not count: each fails
    };
    Files files = Files::Finish;
    QString failure; // why a group did not count: "exited with status 1"
};

// everyOutputWritten is asked only of a group that exited with status 0.
EndVerdict judgeEnd(const ConverterEnd &end, bool stopPressed,
                    const std::function<bool()> &everyOutputWritten);
