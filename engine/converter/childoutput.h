#pragma once

#include <QByteArray>
#include <QtGlobal>

// What a child wrote to one of its outputs, as caught.
struct CapturedOutput {
    QByteArray head;  // its first bytes, as many as the capture keeps
    qint64 lines = 0; // line ends in all it wrote
};

// Catches children's standard error (and, where asked, standard output) through pipes, on a
// thread of its own: keeps the first bytes of each and counts the lines of the rest as they
// arrive. Nothing grows with what a child writes, only what is still in the pipe is read when it ends, and a
// child is never held by a full pipe, even one that runs long after its wait.
namespace childoutput {

// What is kept of a converter's messages.
inline constexpr qsizetype KeptErrorBytes = 64 * 1024;

// A new capture that keeps the first keptBytes: its ticket, and in writeEnd the descriptor
// the child gets as its output (close-on-exec; the caller closes it once the child has
// started). -1 with errno set when no pipe can be made.
int open(int *writeEnd, qsizetype keptBytes);

// What was caught once the child has ended, with what is still in the pipe; the capture is
// gone after this. A descendant that still writes into it is not waited for.
CapturedOutput take(int ticket);

} // namespace childoutput
