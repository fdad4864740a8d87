#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class ChildEnvironment;
class ConverterProcess;
class QTemporaryDir;
struct ProcessOutcome;

// What the trial conversions found out.
struct FormatProbeResult {
    bool converterFound = false;
    // The formats (trimmed, as composed) that gave no file, each with the converter's reason.
    // A format whose trial could not be decided (the converter did not start, ran past the
    // trial's time, or could not be watched) is not among them.
    QMap<QString, QString> unwritable;
};
Q_DECLARE_METATYPE(FormatProbeResult)

// Finds out which output formats the converter on PATH (converterProgram()) can write, by
// converting a tiny image to each of them into a private temporary folder. The trials run
// several at once, watched from the event loop, so start() returns at once; finished()
// comes after the folder has been removed.
class FormatProbe : public QObject {
    Q_OBJECT

public:
    explicit FormatProbe(QObject *parent = nullptr);
    // Kills the trials still running, with what they started, and removes their folder.
    ~FormatProbe() override;

    // Trials of every format of `formats`, each text as the save-format list shows it; a
    // format that stands twice is tried once. Does nothing while a probe is running.
    void start(const QStringList &formats);
    bool isRunning() const { return m_running; }
    // How long a trial may take before it is ended and its format left undecided.
    void setTrialTimeout(int ms) { m_trialTimeoutMs = ms; }

signals:
    void finished(const FormatProbeResult &result);

private:
    struct Trial;
    void startTrials();
    void startTrial(const QString &format);
    void trialEnded(ConverterProcess *process, const ProcessOutcome &outcome);
    void stopTrials();
    void finish();

    QString m_converter; // its path
    QString m_name;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<ChildEnvironment> m_environment;
    QString m_input;
    QStringList m_waiting;                        // formats whose trial has not started
    std::vector<std::unique_ptr<Trial>> m_trials; // running
    int m_started = 0;
    int m_trialTimeoutMs;
    FormatProbeResult m_result;
    bool m_running = false;
};

// The converter's words on why a trial gave no file, for a person to read: one message a
// line, without the program's name in front, ImageMagick's place in its own sources behind,
// or the private folder the trial wrote into.
QString converterReason(const QByteArray &standardError, const QString &trialFolder);
