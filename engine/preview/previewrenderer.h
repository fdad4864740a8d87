#pragma once

#include <QByteArray>
#include <QFutureWatcher>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "engine/commands/commandline.h"

class ChildEnvironment;
class ConverterJob;
class ConverterProcess;
class QTemporaryDir;
struct ProcessOutcome;

// What the preview of one file came to.
struct PreviewResult {
    QString fileName;
    QString commandLine; // the line the run logs for this file
    QString sourcePath;
    bool failed = false;
    QString reason;           // why the run would not convert it, worded as the run words it
    QStringList messageLines; // the converter's first lines: its error, or its warnings
    QString resultPath;       // the result as the chosen format writes it
    qint64 resultBytes = 0;   // every file the conversion wrote
    int resultFiles = 0;      // more than one: numbered frames; the first is shown
    QString displayPath;      // what the window reads: the result, or its PNG copy
    QString displayProblem;   // why there is nothing to show although the conversion went well
};
Q_DECLARE_METATYPE(PreviewResult)

// One file's preview: the run's conversion of it, written into a private folder, and where
// Qt cannot read that format a PNG copy of it. The folder and everything in it go with it.
// The source is looked at off the window thread before the converter starts.
class PreviewRender : public QObject {
    Q_OBJECT

public:
    // copyResult: where Qt cannot read the result's format, a PNG copy is made for display.
    PreviewRender(const ConversionSettings &settings, const QString &fileName, bool copyResult, int timeoutMs,
                  QObject *parent = nullptr);
    // A converter still running is killed and reaped first; then its files are removed.
    ~PreviewRender() override;

    void start(); // finished() follows, also when nothing could be started
    // SIGTERM now, SIGKILL graceMs later; ended() follows once no converter of it runs.
    void stop(int graceMs);
    bool isRunning() const;
    const PreviewResult &result() const { return m_result; }

signals:
    void timedOut(const QString &line);
    void finished(const PreviewResult &result);
    void ended(); // no converter of it runs any more

private:
    void checked();
    bool launch(const QStringList &arguments, QString *error);
    void fail(const QString &why);
    void converted(const ProcessOutcome &outcome);
    QString asTheRunSays(QString text) const;
    void copyNext();
    void copied(const ProcessOutcome &outcome);
    void done();

    ConversionSettings m_settings;
    bool m_copyResult;
    FileCommand m_target;
    QFutureWatcher<QString> m_check;
    int m_timeoutMs;
    bool m_stopped = false;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<ChildEnvironment> m_environment;
    std::unique_ptr<ConverterJob> m_job;
    ConverterProcess *m_process = nullptr;
    QString m_copyPath;      // of the copy being made
    QString m_privateOutput; // what the converter writes
    QString m_runOutput;     // what the run would write
    PreviewResult m_result;
};

// The preview's renders: one at a time is current; a newer one stops the one before, which
// goes once its converter has ended. The last finished one stays, files and all, until the
// next one has finished or clear() is called.
class PreviewRenderer : public QObject {
    Q_OBJECT

public:
    // qtFormats: the formats the window's image reader takes.
    explicit PreviewRenderer(QList<QByteArray> qtFormats, QObject *parent = nullptr);
    ~PreviewRenderer() override; // kills what still runs; removes every file

    void render(const ConversionSettings &settings, const QString &fileName);
    // Stops the render under way; the finished one stays.
    void stopRendering() { stopCurrent(); }
    // Stops every render and drops the finished one; nothing of the preview stays once the
    // converters have ended.
    void clear();

    bool isRendering() const { return m_current != nullptr; }
    const PreviewResult *shown() const; // the last finished render, while it stays
    int convertersRunning() const;
    void setTimeout(int ms) { m_timeoutMs = ms; }
    void setStopGrace(int ms) { m_graceMs = ms; }

signals:
    void timedOut(const QString &line);
    void rendered(const PreviewResult &result);
    void convertersEnded(); // nothing of the preview runs any more

private:
    void stopCurrent();
    void finished(PreviewRender *render);
    void retire(PreviewRender *render);

    QList<QByteArray> m_qtFormats;
    int m_timeoutMs;
    int m_graceMs = 2000;
    PreviewRender *m_current = nullptr;
    PreviewRender *m_shown = nullptr;
    std::vector<PreviewRender *> m_stopping;
};
