#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <memory>

class QTemporaryDir;

// What the trial conversions found out.
struct FormatProbeResult {
    bool converterFound = false;
    // The formats (trimmed, as composed) that gave no file, each with the converter's reason.
    // A format whose trial could not be decided (the converter did not start, or was still
    // running when the probe was stopped) is not among them.
    QMap<QString, QString> unwritable;
};
Q_DECLARE_METATYPE(FormatProbeResult)

// Finds out which output formats the converter on PATH (converterProgram()) can write, by
// converting a tiny image to each of them into a private temporary folder. The trials run
// several at once on worker threads, so start() returns at once; finished() comes on the
// probe's own thread, after the folder has been removed.
class FormatProbe : public QObject {
    Q_OBJECT

public:
    explicit FormatProbe(QObject *parent = nullptr);
    // Stops the trials still running (their converters are killed) and waits for them.
    ~FormatProbe() override;

    // Trials of every format of `formats`, each text as the save-format list shows it; a
    // format that stands twice is tried once. Does nothing while a probe is running.
    void start(const QStringList &formats);
    bool isRunning() const { return m_running; }

signals:
    void finished(const FormatProbeResult &result);

private:
    struct Trials;
    struct Verdict;
    static Verdict tryFormat(const Trials &trials, const QString &format, int index);
    void record(const Verdict &verdict);
    void finish();

    QThreadPool m_pool;
    std::shared_ptr<Trials> m_trials;
    std::unique_ptr<QTemporaryDir> m_folder;
    FormatProbeResult m_result;
    int m_pending = 0;
    bool m_running = false;
};

// The converter's words on why a trial gave no file, for a person to read: one message a
// line, without the program's name in front, ImageMagick's place in its own sources behind,
// or the private folder the trial wrote into.
QString converterReason(const QByteArray &standardError, const QString &trialFolder);
