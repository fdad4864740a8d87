#pragma once

#include <QString>

// Gives `target` the access and modification times of `source`, to the nanosecond where the
// file system keeps them (as "touch -r source target" does). Empty when done, otherwise why not.
QString copyFileTimes(const QString &source, const QString &target);
