#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Sets environment variables for as long as it lives, then puts back what was there.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

    void set(const char *name, const QByteArray &value);
    void unset(const char *name);
    // PATH with folder first; with keepRest false, folder alone.
    void putFirstOnPath(const QString &folder, bool keepRest = true);

private:
    void remember(const char *name);

    struct Saved {
        QByteArray name;
        bool existed = false;
        QByteArray value;
    };
    QList<Saved> m_saved;
};

// The calls that the stand-in converter logged (FAKECONVERT_LOG): each call's argument
// vector, program name first, each name held whole as engine/commands/nativename.h holds it.
QList<QStringList> readArgumentLog(const QString &path);

// The logged calls (FAKECONVERT_LOG, with FAKECONVERT_PATHS beside it) with each stand-in and
// temporary name put back to the real one it stood for: the source argument becomes the
// file it named, links followed; the output keeps its format prefix and gets its folder with
// links followed; a temporary output name (".pictomill-" and the rest) becomes the real
// output of the file that call read, looked up by that file in realOutputs.
QList<QStringList> readNormalisedCalls(const QString &argumentLog, const QString &pathLog,
                                       const QHash<QString, QString> &realOutputs);
