#pragma once

#include <QObject>
#include <QStringList>

class ConverterProcess;
struct ProcessOutcome;

// Asks the converter on PATH (converterProgram()) once which formats it reads ("-list
// format") without waiting for it: finished() comes from the event loop with the extensions
// of the image formats among them (imageformats.h), or with none when no converter answered.
class ReadableFormatsProbe : public QObject {
    Q_OBJECT

public:
    explicit ReadableFormatsProbe(QObject *parent = nullptr);
    // A converter still running is killed: nothing of it outlives the probe.
    ~ReadableFormatsProbe() override;

    // Does nothing while a question is open.
    void start();

signals:
    void finished(const QStringList &imageExtensions);

private:
    void answered(const ProcessOutcome &outcome);
    void finish(const QStringList &imageExtensions);

    ConverterProcess *m_process = nullptr;
    bool m_asking = false;
};
