#include "ui/thumbnails/thumbnailmaker.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTransform>

#include "engine/formats/imageformats.h"
#include "engine/thumbnails/exifthumbnail.h"
#include "engine/thumbnails/imagefile.h"
#include "engine/thumbnails/sharedthumbnails.h"

namespace {

QImage fitted(const QImage &image, int edge)
{
    if (image.width() <= edge && image.height() <= edge)
        return image;
    return image.scaled(edge, edge, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// The file manager's thumbnail of the file as it is now, if the shared cache has one.
QImage sharedThumbnail(const QString &path, const ImageFile &file, int edge)
{
    if (edge > SharedThumbnailEdge)
        return {};
    const ImageFile cached = ImageFile::open(sharedThumbnailPath(cacheHome(), path));
    if (!cached.isOpen() || cached.size() > 4 * 1024 * 1024)
        return {};
    QImage image;
    if (!image.loadFromData(cached.head(cached.size()), "PNG"))
        return {};
    if (!isSharedThumbnailOf(image.text(QStringLiteral("Thumb::URI")),
                             image.text(QStringLiteral("Thumb::MTime")), path, file.modifiedSeconds()))
        return {};
    return fitted(image, edge);
}

QImage exifThumbnail(const ImageFile &file, int edge)
{
    const JpegExif exif = readJpegExif(file.head(ExifHeadBytes));
    QImage image;
    if (exif.thumbnail.isEmpty() || !image.loadFromData(exif.thumbnail, "JPEG"))
        return {};
    return turnedUpright(fitted(image, edge), exif.orientation);
}

// The format Qt is to read the file as: formats without a signature (TGA) are known only by
// their extension, which a reader on an open descriptor does not see.
QByteArray formatHint(const QString &path)
{
    const QByteArray suffix = path.section(QLatin1Char('.'), -1).toLower().toLatin1();
    return path.contains(QLatin1Char('.')) && QImageReader::supportedImageFormats().contains(suffix)
               ? suffix
               : QByteArray();
}

// What Qt could not read goes to the converter when its name says it is an image.
ThumbnailResult notReadByQt(const QString &path, const QString &problem)
{
    if (hasExtensionAmong(path, knownImageExtensions()))
        return {{}, {}, true};
    return {{}, problem, false};
}

ThumbnailResult readScaled(const QString &path, const ImageFile &file, int edge)
{
    QFile device;
    if (!device.open(file.descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return {{}, QStringLiteral("Cannot be read: %1.").arg(device.errorString()), false};
    QImageReader reader(&device, formatHint(path));
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return notReadByQt(
            path, QStringLiteral("Not an image: neither Qt nor the converter reads files like this."));
    const QSize declared = reader.size();
    if (const QString problem = declaredSizeProblem(declared); !problem.isEmpty())
        return {{}, problem, false};
    if (declared.isValid())
        reader.setScaledSize(declared.scaled(edge, edge, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    const QImage image = reader.read();
    if (image.isNull()) // a reader may take a file by mistake: TGA has no signature to tell it by
        return notReadByQt(path, QStringLiteral("Cannot be read: %1.").arg(reader.errorString()));
    return {fitted(image, edge), {}, false};
}

} // namespace

ThumbnailResult makeThumbnail(const QString &path, int edge)
{
    const ImageFile file = ImageFile::open(path);
    if (!file.isOpen())
        return {{}, file.problem(), false};
    if (QImage shared = sharedThumbnail(path, file, edge); !shared.isNull())
        return {std::move(shared), {}, false};
    if (looksLikeJpeg(file.head(3)))
        if (QImage embedded = exifThumbnail(file, edge); !embedded.isNull())
            return {std::move(embedded), {}, false};
    return readScaled(path, file, edge);
}

QImage turnedUpright(const QImage &image, int orientation)
{
    // EXIF 2, 4, 5 and 7 are mirrored; 3 is upside down; 5 to 8 lie on their side. Mirror
    // first, then turn a quarter clockwise.
    const bool mirror = orientation == 2 || orientation == 3 || orientation == 7 || orientation == 8;
    const bool flip = orientation == 3 || orientation == 4 || orientation == 5 || orientation == 8;
    const bool quarter = orientation >= 5 && orientation <= 8;
    QImage upright = mirror || flip ? image.mirrored(mirror, flip) : image;
    if (quarter)
        upright = upright.transformed(QTransform().rotate(90));
    return upright;
}

QString declaredSizeProblem(QSize declared)
{
    if (qint64(declared.width()) * declared.height() <= MaxThumbnailPixels)
        return {};
    return QStringLiteral("Too big: it declares %1 × %2 pixels, and only images up to %3 megapixels get a "
                          "thumbnail.")
        .arg(declared.width())
        .arg(declared.height())
        .arg(MaxThumbnailPixels / 1'000'000);
}
