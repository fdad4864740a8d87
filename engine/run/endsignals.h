#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP (the end of a session at logout) as a Qt signal from the event
// loop, through a pipe written by the handler, where it is safe to end a run as Stop does.
// Handlers are installed while the object lives; the default comes back when it goes.
class EndSignals : public QObject {
    Q_OBJECT

public:
    explicit EndSignals(QObject *parent = nullptr);
    ~EndSignals() override;

signals:
    void received(int signal);

private:
    void readSignal();

    QSocketNotifier *m_notifier = nullptr;
};

// The program's end on such a signal: every event loop is left, with 128 plus the signal's
// number as the status, so that what owns the runs is destroyed the ordinary way (converters
// ended, temporary outputs removed) before the program ends.
void quitOnEndSignals(QObject *owner);
