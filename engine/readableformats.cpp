#include "engine/readableformats.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include "engine/converterprogram.h"
#include "engine/imageformats.h"
#include "engine/processgroup.h"

namespace {

// The list comes at once from a working converter; one that takes this long is stuck.
constexpr int AnswerTimeoutMs = 30000;

} // namespace

ReadableFormatsProbe::ReadableFormatsProbe(QObject *parent)
    : QObject(parent)
{}

ReadableFormatsProbe::~ReadableFormatsProbe()
{
    if (m_process) {
        m_process->disconnect(this);
        killConverterGroup(*m_process);
        m_process->waitForFinished(-1);
    }
}

void ReadableFormatsProbe::start()
{
    if (m_asking)
        return;
    m_asking = true;
    const QString converter = QStandardPaths::findExecutable(converterProgram());
    if (converter.isEmpty()) {
        // Delivered from the event loop, as an answer always is.
        QMetaObject::invokeMethod(
            this, [this] { finish({}); }, Qt::QueuedConnection);
        return;
    }
    m_process = new QProcess(this);
    m_process->setStandardInputFile(QProcess::nullDevice());
    m_process->setStandardErrorFile(QProcess::nullDevice());
    connect(m_process, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
        const bool answered = status == QProcess::NormalExit && exitCode == 0;
        finish(answered ? imageExtensions(readableFormats(m_process->readAllStandardOutput()))
                        : QStringList());
    });
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finish({});
    });
    QTimer::singleShot(AnswerTimeoutMs, m_process, [process = m_process] { killConverterGroup(*process); });
    startAsConverter(*m_process);
    m_process->start(converter, {QStringLiteral("-list"), QStringLiteral("format")});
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
