#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// Whether a process is gone, or a zombie waiting for whoever adopted it to reap it.
bool processGone(qint64 pid);

// The process ids of this process's children not yet reaped, zombies among them.
QList<qint64> childrenOfThisProcess();

// Whether a thread of this process is held in opening a FIFO, waiting for the other end.
bool threadOpeningFifo();

// What the stand-in converter writes, a line each, to the file named in FAKECONVERT_CHILD: its
// own process id and that of the sleeping child it started. A line not yet ended is left out.
struct StartedChild {
    qint64 converter = 0;
    qint64 child = 0;
};
QList<StartedChild> startedChildren(const QString &listPath);
