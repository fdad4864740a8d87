#pragma once

#include <QtGlobal>

// Whether a process is gone, or a zombie waiting for whoever adopted it to reap it.
bool processGone(qint64 pid);
