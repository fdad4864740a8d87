#include "ui/preview/imageread.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/files/filechecks.h"
#include "engine/files/nativename.h"

namespace {

// Opened without waiting (a FIFO swapped in after the check would hold an open for good),
// and only once it is known to be a regular file.
bool openRegular(const QString &path, QFile &file, QString *problem, qint64 *bytes)
{
    *problem = sourceProblem(path);
    if (!problem->isEmpty())
        return false;
    const int fd = ::open(encodeFileName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        *problem = sourceProblem(path);
        if (problem->isEmpty())
            *problem = QStringLiteral("\"%1\" cannot be read").arg(path);
        return false;
    }
    *bytes = info.st_size;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
}

// By its content first; formats without a signature (TGA) by the name's extension.
bool findReader(QFile &file, const QString &path, QImageReader &reader)
{
    reader.setDevice(&file);
    reader.setAutoTransform(true);
    if (reader.canRead())
        return true;
    file.seek(0);
    reader.setDevice(nullptr);
    reader.setFormat(QFileInfo(path).suffix().toLower().toLatin1());
    reader.setDevice(&file);
    return reader.canRead();
}

QSize turned(QSize stored, QImageIOHandler::Transformations transformation)
{
    return transformation & QImageIOHandler::TransformationRotate90 ? stored.transposed() : stored;
}

} // namespace

QRect storedRect(const QRect &upright, QSize stored, QImageIOHandler::Transformations transformation)
{
    QRect rect = upright;
    if (transformation & QImageIOHandler::TransformationRotate90)
        rect = QRect(upright.top(), stored.height() - upright.left() - upright.width(), upright.height(),
                     upright.width());
    if (transformation & QImageIOHandler::TransformationMirror)
        rect.moveLeft(stored.width() - rect.left() - rect.width());
    if (transformation & QImageIOHandler::TransformationFlip)
        rect.moveTop(stored.height() - rect.top() - rect.height());
    return rect;
}

ImageRead readImage(const ImageReadRequest &request)
{
    ImageRead read;
    QFile file;
    if (!openRegular(request.path, file, &read.problem, &read.bytes))
        return read;
    QImageReader reader;
    const bool known = findReader(file, request.path, reader);
    read.stored = reader.size();
    const QImageIOHandler::Transformations transformation = reader.transformation();
    read.upright = turned(read.stored, transformation);
    if (!known || read.stored.isEmpty()) {
        read.refused = true;
        read.problem = reader.errorString();
        return read;
    }
    read.frames = reader.imageCount();
    if (request.clip.isValid()) {
        read.clip = request.clip.intersected(QRect(QPoint(), read.upright));
        reader.setClipRect(storedRect(read.clip, read.stored, transformation));
    } else {
        const QSize shown = read.upright.scaled(request.fitTo, Qt::KeepAspectRatio).boundedTo(read.upright);
        if (shown != read.upright)
            reader.setScaledSize(turned(shown.expandedTo(QSize(1, 1)), transformation));
    }
    read.image = reader.read();
    if (read.image.isNull()) {
        // Mostly Qt's limit on the memory of one image: the converter's copy can show it.
        read.refused = true;
        read.problem = reader.errorString();
    }
    return read;
}
