#include "ui/preview/imageread.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <optional>

#include "engine/files/filechecks.h"
#include "engine/thumbnails/imagefile.h"

namespace {

// Opened without waiting, and only once it is known to be a regular file: a FIFO swapped in
// since the listing would hold the open for good. Refused in the run's words.
std::optional<ImageFile> openRegular(const QString &path, QString *problem)
{
    ImageFile file = ImageFile::open(path);
    if (file.isOpen())
        return file;
    *problem = sourceProblem(path);
    if (problem->isEmpty())
        *problem = file.problem();
    return std::nullopt;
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
    const std::optional<ImageFile> opened = openRegular(request.path, &read.problem);
    QFile file;
    if (!opened || !file.open(opened->descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return read;
    read.bytes = opened->size();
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
