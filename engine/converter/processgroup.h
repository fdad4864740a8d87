#pragma once

#include <sys/types.h>

// Every converter this program starts leads a process group of its own, so that what it
// starts in turn (ImageMagick's delegates such as Ghostscript, or the real convert behind a
// wrapper) is signalled with it; and the kernel kills it should this program die first, even
// by SIGKILL.

// For a new child before it execs: only async-signal-safe calls. False when the parent,
// parentPid, is gone already (the child must then end at once). The kernel's signal comes
// when the thread that started the child ends: start converters only from a thread that
// lives until they have ended.
bool leadGroupAndDieWithParent(pid_t parentPid);

// Signals a converter and every process of its group. Only for a converter not yet reaped:
// until then, its zombie keeps the group's id from being given to another process.
void signalConverterGroup(pid_t leader, int signal);

// Whether a child of this program has ended, without reaping it.
bool hasEnded(pid_t child);
