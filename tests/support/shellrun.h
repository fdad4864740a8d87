#pragma once

#include <QByteArray>
#include <QString>

// How a shell script ended: its exit status (-1 when a signal ended it) and what it wrote.
struct ShellRun {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the script under dash in folder. how: the script's options ("-j 4", "--replace"...), or
// a pipe after them ("--jobs | sh") whose last command's status is the run's.
ShellRun runUnderDash(const QString &script, const QString &how, const QString &folder);
