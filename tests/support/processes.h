#pragma once

#include <QList>
#include <QtGlobal>

// Whether a process is gone, or a zombie waiting for whoever adopted it to reap it.
bool processGone(qint64 pid);

// The process ids of this process's children not yet reaped, zombies among them.
QList<qint64> childrenOfThisProcess();
