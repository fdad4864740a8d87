#pragma once

#include <QByteArray>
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
// vector, program name first.
QList<QStringList> readArgumentLog(const QString &path);
