#include "engine/formats/readableformats.h"

#include "engine/converter/converterprocess.h"
#include "engine/converter/converterprogram.h"
#include "engine/formats/imageformats.h"

namespace {

// The list comes at once from a working converter; one that takes this long is stuck.
constexpr int AnswerTimeoutMs = 30000;
// Some 300 formats take 20 kB; a list cut short would still be read.
constexpr qsizetype KeptListBytes = 1024 * 1024;

} // namespace

ReadableFormatsProbe::ReadableFormatsProbe(QObject *parent)
    : QObject(parent)
{}

ReadableFormatsProbe::~ReadableFormatsProbe()
{
    delete m_process;
}

void ReadableFormatsProbe::start()
{
    if (m_asking)
        return;
    m_asking = true;
    m_process = new ConverterProcess(this);
    m_process->setKeptOutputBytes(KeptListBytes);
    connect(m_process, &ConverterProcess::finished, this, &ReadableFormatsProbe::answered);
    connect(m_process, &ConverterProcess::timedOut, m_process,
            [process = m_process] { process->terminate(0); });
    if (!m_process->start({converterProgram(), QStringLiteral("-list"), QStringLiteral("format")}, nullptr,
                          AnswerTimeoutMs))
        // Delivered from the event loop, as an answer always is.
        QMetaObject::invokeMethod(
            this, [this] { finish({}); }, Qt::QueuedConnection);
}

void ReadableFormatsProbe::answered(const ProcessOutcome &outcome)
{
    finish(outcome.exitedWithZero() && !m_process->wasTerminated()
               ? imageExtensions(readableFormats(outcome.standardOutput))
               : QStringList());
}

void ReadableFormatsProbe::finish(const QStringList &imageExtensions)
{
    if (m_process) {
        m_process->disconnect(this);
        m_process->deleteLater();
        m_process = nullptr;
    }
    m_asking = false;
    emit finished(imageExtensions);
}
