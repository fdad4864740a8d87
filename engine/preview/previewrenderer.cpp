#include "engine/preview/previewrenderer.h"

#include <QFileInfo>
#include <QPromise>
#include <QTemporaryDir>
#include <QThreadPool>

#include <algorithm>

#include <unistd.h>

#include "engine/converter/converterprocess.h"
#include "engine/converter/converterprogram.h"
#include "engine/files/filechecks.h"
#include "engine/files/nativename.h"
#include "engine/files/privatefolders.h"
#include "engine/files/standins.h"
#include "engine/preview/previewplan.h"
#include "engine/run/converterjob.h"
#include "engine/run/runrecord.h"

namespace {

// Never waited for at the end of the program: a look held by a slow disk must not hold it.
QThreadPool &checkPool()
{
    static auto *pool = new QThreadPool;
    return *pool;
}

template <typename Work> QFuture<QString> inBackground(Work work)
{
    auto promise = std::make_shared<QPromise<QString>>();
    QFuture<QString> future = promise->future();
    promise->start();
    checkPool().start([promise, work] {
        promise->addResult(work());
        promise->finish();
    });
    return future;
}

} // namespace

PreviewRender::PreviewRender(const ConversionSettings &settings, const QString &fileName, bool copyResult,
                             int timeoutMs, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_copyResult(copyResult)
    , m_timeoutMs(timeoutMs)
{
    m_result.fileName = fileName;
}

PreviewRender::~PreviewRender()
{
    // The converter goes before the folder it writes into.
    delete m_process;
    m_job.reset();
    m_folder.reset();
}

void PreviewRender::start()
{
    m_folder = std::make_unique<QTemporaryDir>(privateFolderTemplate(QStringLiteral("preview")));
    const PreviewPlan plan = planPreview(m_settings, m_result.fileName, m_folder->path());
    m_result.commandLine = plan.logged.commandLine;
    m_result.sourcePath = plan.logged.sourcePath;
    m_privateOutput = plan.resultPath;
    m_runOutput = plan.logged.destinationPath;
    if (!m_folder->isValid())
        return fail(QStringLiteral("cannot make a temporary folder: ") + m_folder->errorString());
    // ImageMagick's own temporary files (a large image's pixels) go where the preview's go.
    m_environment = std::make_unique<ChildEnvironment>();
    m_environment->set("MAGICK_TEMPORARY_PATH", encodeFileName(m_folder->path()));
    m_target = plan.target;
    // A FIFO or a device would hold the converter for good; a slow disk would hold the window
    // on the way, so the source is looked at off its thread.
    connect(&m_check, &QFutureWatcher<QString>::finished, this, &PreviewRender::checked);
    m_check.setFuture(inBackground([source = plan.logged.sourcePath] { return sourceProblem(source); }));
}

void PreviewRender::checked()
{
    if (m_stopped) {
        emit ended();
        return;
    }
    if (const QString problem = m_check.result(); !problem.isEmpty())
        return fail(problem);
    try {
        m_job = std::make_unique<ConverterJob>(m_target, trimmedFormat(m_settings.format));
    } catch (const std::exception &error) { // no stand-in names could be made
        return fail(QString::fromLocal8Bit(error.what()));
    }
    QString error;
    if (launch(m_job->arguments(), &error))
        connect(m_process, &ConverterProcess::finished, this, &PreviewRender::converted);
    else
        fail(error);
}

bool PreviewRender::launch(const QStringList &arguments, QString *error)
{
    auto *process = new ConverterProcess(this);
    if (!process->start(arguments, m_environment.get(), m_timeoutMs)) {
        *error = process->outcome().describe();
        delete process;
        return false;
    }
    m_process = process;
    connect(process, &ConverterProcess::timedOut, this,
            [this] { emit timedOut(ConverterJob::stillRunningLine(m_result.fileName, m_timeoutMs)); });
    return true;
}

void PreviewRender::stop(int graceMs)
{
    m_stopped = true;
    if (m_process)
        m_process->terminate(graceMs);
}

bool PreviewRender::isRunning() const
{
    return m_process && m_process->isRunning();
}

void PreviewRender::fail(const QString &why)
{
    m_result.failed = true;
    m_result.reason = notConvertedLine(m_result.fileName, why);
    // After start() has returned, as every other end.
    QMetaObject::invokeMethod(this, &PreviewRender::done, Qt::QueuedConnection);
}

// The converter's words and ours name the output the run would write, not the private one.
QString PreviewRender::asTheRunSays(QString text) const
{
    return text.replace(m_privateOutput, m_runOutput);
}

void PreviewRender::converted(const ProcessOutcome &outcome)
{
    m_process->deleteLater();
    m_process = nullptr;
    if (m_stopped) {
        m_job.reset();
        emit ended();
        return;
    }
    const JobReport report = m_job->finish(outcome, {});
    m_job.reset();
    m_result.failed = report.failed;
    m_result.reason =
        report.failed ? notConvertedLine(m_result.fileName, asTheRunSays(report.reason)) : QString();
    for (const QString &line : report.errorLines)
        m_result.messageLines += asTheRunSays(line);
    for (const QString &output : report.outputs)
        m_result.resultBytes += QFileInfo(output).size();
    m_result.resultFiles = static_cast<int>(report.outputs.size());
    m_result.resultPath = report.outputs.value(0);
    if (m_result.failed || m_result.resultPath.isEmpty())
        m_copyResult = false;
    else
        m_result.displayPath = m_result.resultPath;
    copyNext();
}

// Where Qt cannot read the result's format: a PNG copy of its first frame.
void PreviewRender::copyNext()
{
    if (!std::exchange(m_copyResult, false))
        return done();
    m_copyPath = m_folder->filePath(QStringLiteral("result-display.png"));
    m_result.displayPath.clear();
    QString error;
    if (launch(displayCopyArguments(converterProgram(), m_settings.format, m_result.resultPath, m_copyPath),
               &error)) {
        connect(m_process, &ConverterProcess::finished, this, &PreviewRender::copied);
        return;
    }
    m_result.displayProblem = QStringLiteral("The result cannot be shown: ") + error;
    done();
}

void PreviewRender::copied(const ProcessOutcome &outcome)
{
    m_process->deleteLater();
    m_process = nullptr;
    if (m_stopped) {
        emit ended();
        return;
    }
    if (outcome.exitedWithZero() && QFileInfo(m_copyPath).size() > 0) {
        m_result.displayPath = m_copyPath;
    } else {
        QStringList lines = messageLines(outcome, 3);
        if (lines.isEmpty())
            lines += converterProgram() + QLatin1Char(' ') + outcome.describe();
        m_result.displayProblem =
            QStringLiteral("The result cannot be shown: ImageMagick cannot read it back (%1)")
                .arg(lines.join(QStringLiteral("; ")));
    }
    done();
}

void PreviewRender::done()
{
    if (m_stopped) {
        emit ended();
        return;
    }
    emit finished(m_result);
    emit ended();
}

PreviewRenderer::PreviewRenderer(QList<QByteArray> qtFormats, QObject *parent)
    : QObject(parent)
    , m_qtFormats(std::move(qtFormats))
    , m_timeoutMs(WaitTimeoutMs)
{}

PreviewRenderer::~PreviewRenderer()
{
    // Each kills and reaps its converter, then removes its files.
    delete m_current;
    delete m_shown;
    for (PreviewRender *render : m_stopping)
        delete render;
}

void PreviewRenderer::render(const ConversionSettings &settings, const QString &fileName)
{
    stopCurrent();
    auto *render = new PreviewRender(settings, fileName, !qtReadsFormat(settings.format, m_qtFormats),
                                     m_timeoutMs, this);
    m_current = render;
    connect(render, &PreviewRender::finished, this, [this, render] { finished(render); });
    connect(render, &PreviewRender::timedOut, this, &PreviewRenderer::timedOut);
    render->start();
}

void PreviewRenderer::clear()
{
    stopCurrent();
    if (m_shown)
        m_shown->deleteLater();
    m_shown = nullptr;
}

const PreviewResult *PreviewRenderer::shown() const
{
    return m_shown ? &m_shown->result() : nullptr;
}

int PreviewRenderer::convertersRunning() const
{
    return (m_current && m_current->isRunning() ? 1 : 0) + static_cast<int>(m_stopping.size());
}

void PreviewRenderer::stopCurrent()
{
    if (m_current)
        retire(std::exchange(m_current, nullptr));
}

// Its signals may be on their way out of it: it goes by deleteLater() alone.
void PreviewRenderer::retire(PreviewRender *render)
{
    disconnect(render, &PreviewRender::finished, this, nullptr);
    if (!render->isRunning()) {
        render->deleteLater();
        return;
    }
    m_stopping.push_back(render);
    connect(render, &PreviewRender::ended, this, [this, render] {
        std::erase(m_stopping, render);
        render->deleteLater();
        if (convertersRunning() == 0)
            emit convertersEnded();
    });
    render->stop(m_graceMs);
}

void PreviewRenderer::finished(PreviewRender *render)
{
    if (render != m_current)
        return;
    m_current = nullptr;
    if (m_shown)
        m_shown->deleteLater();
    m_shown = render;
    emit rendered(render->result());
    if (convertersRunning() == 0)
        emit convertersEnded();
}
