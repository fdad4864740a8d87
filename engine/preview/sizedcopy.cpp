#include "engine/preview/sizedcopy.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <unistd.h>

#include "engine/converter/converterprocess.h"
#include "engine/converter/converterprogram.h"
#include "engine/files/nativename.h"
#include "engine/files/privatefolders.h"
#include "engine/files/standins.h"
#include "engine/run/converterjob.h"

QStringList sizedCopyArguments(const QString &program, const QString &path, QSize fitTo, QRect crop,
                               const QString &copyPath)
{
    QStringList arguments{program, path + QStringLiteral("[0]"), QStringLiteral("-auto-orient"),
                          QStringLiteral("-print"), QStringLiteral("%w %h\\n")};
    if (crop.isValid())
        arguments
            << QStringLiteral("-crop")
            << QStringLiteral("%1x%2+%3+%4").arg(crop.width()).arg(crop.height()).arg(crop.x()).arg(crop.y())
            << QStringLiteral("+repage");
    else
        arguments
            << QStringLiteral("-thumbnail")
            << QStringLiteral("%1x%2>").arg(std::max(1, fitTo.width())).arg(std::max(1, fitTo.height()));
    return arguments << QStringLiteral("PNG:") + copyPath;
}

SizedCopy::SizedCopy(const QString &sourcePath, QSize fitTo, QRect crop, QObject *parent)
    : QObject(parent)
    , m_sourcePath(sourcePath)
    , m_fitTo(fitTo)
    , m_crop(crop)
{}

SizedCopy::~SizedCopy()
{
    delete m_process;
}

void SizedCopy::start()
{
    m_folder = std::make_unique<QTemporaryDir>(privateFolderTemplate(QStringLiteral("preview")));
    if (!m_folder->isValid())
        return fail(QStringLiteral("cannot make a temporary folder: ") + m_folder->errorString());
    // Through a link under a plain name that keeps the extension: the converter would read
    // parts of the real name as patterns. Not QFile::link, which would mangle a name that is
    // not UTF-8.
    const QString link = m_folder->filePath(standInInputName(m_sourcePath));
    if (::symlink(encodeFileName(QFileInfo(m_sourcePath).absoluteFilePath()).constData(),
                  encodeFileName(link).constData())
        != 0)
        return fail(QStringLiteral("cannot make a link in ") + m_folder->path());
    m_copyPath = m_folder->filePath(QStringLiteral("copy.png"));
    // ImageMagick's own temporary files (a large image's pixels) go with the copy.
    m_environment = std::make_unique<ChildEnvironment>();
    m_environment->set("MAGICK_TEMPORARY_PATH", encodeFileName(m_folder->path()));
    m_process = new ConverterProcess(this);
    m_process->setKeptOutputBytes(256);
    if (!m_process->start(sizedCopyArguments(converterProgram(), link, m_fitTo, m_crop, m_copyPath),
                          m_environment.get(), WaitTimeoutMs))
        return fail(m_process->outcome().describe());
    connect(m_process, &ConverterProcess::finished, this, &SizedCopy::ended);
}

void SizedCopy::fail(const QString &why)
{
    m_problem = why;
    m_copyPath.clear();
    QMetaObject::invokeMethod(
        this, [this] { emit finished(false); }, Qt::QueuedConnection);
}

void SizedCopy::ended(const ProcessOutcome &outcome)
{
    m_process->deleteLater();
    m_process = nullptr;
    const QStringList size = QString::fromLocal8Bit(outcome.standardOutput).simplified().split(u' ');
    m_imageSize = size.size() == 2 ? QSize(size.at(0).toInt(), size.at(1).toInt()) : QSize();
    if (outcome.exitedWithZero() && QFileInfo(m_copyPath).size() > 0) {
        emit finished(true);
        return;
    }
    QStringList lines = messageLines(outcome, 3);
    if (lines.isEmpty())
        lines += converterProgram() + QLatin1Char(' ') + outcome.describe();
    m_problem = lines.join(QStringLiteral("; "));
    m_copyPath.clear();
    emit finished(false);
}
