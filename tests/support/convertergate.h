#pragma once

#include <QString>

class ScopedEnvironment;

// Holds every stand-in converter started while it is closed (FAKECONVERT_WAIT_FOR) until the
// test has seen the state it looks for. Opens at the latest when it goes away, so that a
// failed test leaves no converter waiting; it must go before the folder that holds it.
class ConverterGate {
public:
    ConverterGate(ScopedEnvironment &environment, const QString &path);
    ~ConverterGate();
    ConverterGate(const ConverterGate &) = delete;
    ConverterGate &operator=(const ConverterGate &) = delete;

    bool open(); // false when the file cannot be made
    bool isOpen() const;

private:
    QString m_path;
};
