#include "engine/preview/previewrenderer.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>

#include <unistd.h>

#include "engine/converter/converterprocess.h"
#include "engine/converter/converterprogram.h"
#include "engine/files/filechecks.h"
#include "engine/files/nativename.h"
#include "engine/files/standins.h"
#include "engine/preview/previewplan.h"
#include "engine/run/converterjob.h"
#include "engine/run/runrecord.h"

PreviewRender::PreviewRender(const ConversionSettings &settings, const QString &fileName, Copies copies,
                             int timeoutMs, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_copies(copies)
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
    m_folder =
        std::make_unique<QTemporaryDir>(privateFolderBase() + QStringLiteral("/pictomill-preview-XXXXXX"));
    const PreviewPlan plan = planPreview(m_settings, m_result.fileName, m_folder->path());
    m_result.commandLine = plan.logged.commandLine;
    m_result.sourcePath = plan.logged.sourcePath;
    if (!m_folder->isValid())
        return fail(QStringLiteral("cannot make a temporary folder: ") + m_folder->errorString());
    // A FIFO or a device would hold the converter for good.
    if (const QString problem = sourceProblem(plan.logged.sourcePath); !problem.isEmpty())
        return fail(problem);
    try {
        m_job = std::make_unique<ConverterJob>(plan.target, trimmedFormat(m_settings.format));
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
    if (!process->start(arguments, nullptr, m_timeoutMs)) {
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
    m_result.reason = report.failed ? notConvertedLine(m_result.fileName, report.reason) : QString();
    m_result.messageLines = report.errorLines;
    for (const QString &output : report.outputs)
        m_result.resultBytes += QFileInfo(output).size();
    m_result.resultFiles = static_cast<int>(report.outputs.size());
    m_result.resultPath = report.outputs.value(0);
    m_result.originalDisplayPath = m_result.sourcePath;
    if (m_result.failed || m_result.resultPath.isEmpty())
        m_copies.result = false;
    else
        m_result.displayPath = m_result.resultPath;
    copyNext();
}

// The result's copy, then the original's, one after the other.
void PreviewRender::copyNext()
{
    QStringList arguments;
    if (std::exchange(m_copies.result, false)) {
        m_copyPath = m_folder->filePath(QStringLiteral("result-display.png"));
        m_result.displayPath.clear();
        arguments =
            displayCopyArguments(converterProgram(), m_settings.format, m_result.resultPath, m_copyPath);
    } else if (std::exchange(m_copies.original, false)) {
        // Through a link under a plain name that keeps the extension: the converter would read
        // parts of the real name as patterns.
        const QString link = m_folder->filePath(standInInputName(m_result.sourcePath));
        // Not QFile::link, which would mangle a name that is not UTF-8.
        m_result.originalDisplayPath.clear();
        if (::symlink(encodeFileName(QFileInfo(m_result.sourcePath).absoluteFilePath()).constData(),
                      encodeFileName(link).constData())
            != 0)
            return copyNext(); // the original says it cannot be shown
        m_copyPath = m_folder->filePath(QStringLiteral("original-display.png"));
        arguments = displayCopyArguments(converterProgram(), QString(), link, m_copyPath);
    } else {
        return done();
    }
    QString error;
    if (launch(arguments, &error)) {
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
    const bool original = m_copyPath.endsWith(u"original-display.png");
    if (outcome.exitedWithZero() && QFileInfo(m_copyPath).size() > 0) {
        (original ? m_result.originalDisplayPath : m_result.displayPath) = m_copyPath;
    } else if (!original) {
        QStringList lines = messageLines(outcome, 3);
        if (lines.isEmpty())
            lines += converterProgram() + QLatin1Char(' ') + outcome.describe();
        m_result.displayProblem =
            QStringLiteral("The result cannot be shown: ImageMagick cannot read it back (%1)")
                .arg(lines.join(QStringLiteral("; ")));
    }
    copyNext();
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

void PreviewRenderer::render(const ConversionSettings &settings, const QString &fileName, bool sourceReadable)
{
    stopCurrent();
    const PreviewRender::Copies copies{!qtReadsFormat(settings.format, m_qtFormats), !sourceReadable};
    auto *render = new PreviewRender(settings, fileName, copies, m_timeoutMs, this);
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
