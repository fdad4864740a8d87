#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

#include "engine/run/runreporter.h"
#include "host/host.h"

// One call the program made on the host, with its arguments in order.
struct HostCall {
    QString name;
    QVariantList arguments;
};

// A host that records every call, in order, and can be told to fail one of them. A run's
// reports reach it as the host calls they stand for, so that a run of the engine alone is
// recorded exactly as one through the window.
class RecordingHost : public Host, public RunReporter {
public:
    // The occurrence-th call (from 1) of the named method throws std::runtime_error with the
    // message, after it has been recorded. One failure per method; a later call replaces it.
    void throwOn(const QString &name, int occurrence = 1, const QString &message = {});
    // What Crv_GetInterfacePen answers for a pen; for the others, what setOtherPens gave (0).
    void setPen(const QString &penName, qint32 colour);
    void setOtherPens(qint32 colour) { m_otherPens = colour; }

    // Called on Crv_SendFormObject after recording, e.g. to show the window; may set flag.
    std::function<void(QWidget *form, qint16 &flag)> onSendFormObject;
    // Called on every call right after recording it, before any failure is thrown.
    std::function<void(const HostCall &call)> onCall;

    const QList<HostCall> &calls() const { return m_calls; }
    QStringList callNames() const;
    QList<HostCall> callsNamed(const QString &name) const;
    QVariantList firstArguments(const QString &name) const; // the first argument of each such call
    void clear()
    {
        m_calls.clear();
        m_counts.clear();
    }

    void Crv_SendFormObject(QWidget *form, qint16 &flag) override;
    qint32 Crv_GetInterfacePen(const QString &penName) override;
    void Crv_StatusOpen(const QString &caption) override;
    void crv_printerror(const QString &text) override;
    void Crv_status(double figure) override;
    void crv_StatusClose() override;

    void openStatus(const QString &caption) override { Crv_StatusOpen(caption); }
    void logLine(const QString &line) override { crv_printerror(line); }
    void reportProgress(double figure) override { Crv_status(figure); }
    void closeStatus() override { crv_StatusClose(); }

private:
    void record(const QString &name, QVariantList arguments);

    QList<HostCall> m_calls;
    QHash<QString, qsizetype> m_counts; // calls made of each method
    QList<QPair<QString, qint32>> m_pens;
    qint32 m_otherPens = 0;
    struct Failure {
        QString name;
        int occurrence = 0;
        QString message;
    };
    QList<Failure> m_failures;
};
