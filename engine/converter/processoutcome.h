#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// How long a converter may run before the run goes on without it.
inline constexpr int WaitTimeoutMs = 65535;

// How a converter ended, and what it wrote.
struct ProcessOutcome {
    enum class End {
        Exited,     // exitStatus holds its status
        Signalled,  // signal holds the signal that ended it
        NotStarted, // startFailure says why
        Lost,       // it ended, but its status could not be read (something else reaped it)
    };
    End end = End::NotStarted;
    int exitStatus = 0;
    int signal = 0;
    QString startFailure;          // "Cannot start convert: No such file or directory"
    QByteArray standardError;      // its beginning, when it wrote a lot
    qint64 standardErrorLines = 0; // line ends in all it wrote
    QByteArray standardOutput;     // its beginning, where it was asked for

    bool exitedWithZero() const { return end == End::Exited && exitStatus == 0; }
    QString describe() const; // "exited with status 1", "was killed by signal 9 (Killed)", ...
    // The lines of standard error past its kept beginning, counted by their line ends alone.
    qint64 unkeptErrorLines() const;
};

// Standard error as lines, empty ones included; "\r\n" ends a line too.
QStringList errorLines(const QByteArray &standardError);

// ImageMagick 7's "convert" says this on every call; it is no reason for anything.
bool isDeprecationNotice(const QString &line);

// Whether the converter's line says its input is no image it can read: a header it does not
// know, no reader for the format, or too little data for one.
bool saysNotAnImage(const QString &line);
