#pragma once

#include <QByteArray>
#include <QtGlobal>

// What a child wrote to its standard error, as caught.
struct CapturedError {
    QByteArray head;  // its first KeptBytes
    qint64 lines = 0; // line ends in all it wrote
};

// Catches children's standard error through pipes, on a thread of its own: keeps the first
// bytes of each and counts the lines of the rest as they arrive. Nothing grows with what a
// child writes, nothing is read back when it ends, and a child is never held by a full pipe,
// even one left running after the wait.
namespace errorcapture {

inline constexpr qsizetype KeptBytes = 64 * 1024;

// A new capture: its ticket, and in writeEnd the descriptor the child gets as its standard
// error (close-on-exec; the caller closes it once the child has started). -1 with errno set
// when no pipe can be made.
int open(int *writeEnd);

// What was caught once the child has ended, with what is still in the pipe; the capture is
// gone after this. A descendant that still writes into it is not waited for.
CapturedError take(int ticket);

} // namespace errorcapture
