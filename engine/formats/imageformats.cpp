#include "engine/formats/imageformats.h"

#include <QRegularExpression>

#include <array>

namespace {

// An image format by ImageMagick's name, the extensions its files carry, and whether it is
// one of the common formats.
struct ImageFormat {
    QStringView format;
    std::array<QStringView, 4> extensions; // unused entries are empty
    bool common = false;
};

// Camera raw formats are left out: ImageMagick lists them as readable, but reads them only
// through a delegate program that is rarely installed.
constexpr ImageFormat imageFormats[] = {
    {u"JPEG", {u"jpg", u"jpeg", u"jpe", u"jfif"}, true},
    {u"PNG", {u"png"}, true},
    {u"GIF", {u"gif"}, true},
    {u"TIFF", {u"tif", u"tiff"}, true},
    {u"WEBP", {u"webp"}, true},
    {u"HEIC", {u"heic", u"heif"}, true},
    {u"AVIF", {u"avif"}, true},
    {u"BMP", {u"bmp", u"dib"}, true},
    {u"TGA", {u"tga"}, true},
    {u"PSD", {u"psd"}, true},
    {u"JP2", {u"jp2", u"jpf", u"jpx"}},
    {u"J2K", {u"j2k", u"j2c"}},
    {u"JXL", {u"jxl"}},
    {u"ICO", {u"ico"}},
    {u"PCX", {u"pcx"}},
    {u"PNM", {u"pnm"}},
    {u"PPM", {u"ppm"}},
    {u"PGM", {u"pgm"}},
    {u"PBM", {u"pbm"}},
    {u"QOI", {u"qoi"}},
    {u"SGI", {u"sgi"}},
    {u"SUN", {u"ras", u"sun"}},
    {u"SVG", {u"svg"}},
    {u"XCF", {u"xcf"}},
    {u"XPM", {u"xpm"}},
    {u"DDS", {u"dds"}},
    {u"EXR", {u"exr"}},
    {u"HDR", {u"hdr"}},
    {u"MIFF", {u"miff"}},
};

// The extensions of the formats that `keep` takes, in the table's order.
template <typename Keep> QStringList extensionsWhere(Keep keep)
{
    QStringList extensions;
    for (const ImageFormat &format : imageFormats)
        if (keep(format))
            for (QStringView extension : format.extensions)
                if (!extension.isEmpty())
                    extensions << extension.toString();
    return extensions;
}

} // namespace

QStringList commonImageExtensions()
{
    return extensionsWhere([](const ImageFormat &format) { return format.common; });
}

QStringList knownImageExtensions()
{
    return extensionsWhere([](const ImageFormat &) { return true; });
}

// A format's row: its name (a "*" behind it marks a native blob), its module, and its mode,
// whose first letter is "r" when ImageMagick reads it. Lines that go on a description have
// no mode.
QStringList readableFormats(const QByteArray &listOutput)
{
    static const QRegularExpression row(QStringLiteral("^\\s*([A-Za-z0-9_-]+)\\*?\\s+\\S+\\s+r[w-][+-]\\s"));
    QStringList formats;
    for (const QByteArray &line : listOutput.split('\n')) {
        const QRegularExpressionMatch match = row.match(QString::fromLatin1(line));
        if (match.hasMatch())
            formats << match.captured(1).toUpper();
    }
    return formats;
}

QStringList imageExtensions(const QStringList &formats)
{
    return extensionsWhere([&formats](const ImageFormat &format) { return formats.contains(format.format); });
}

QString extensionsWildcard(const QStringList &extensions)
{
    QStringList patterns;
    for (const QString &extension : extensions)
        patterns << QStringLiteral("*.") + extension;
    return patterns.join(u';');
}

bool hasExtensionAmong(QStringView fileName, const QStringList &extensions)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0)
        return false;
    const QStringView extension = fileName.sliced(dot + 1);
    for (const QString &known : extensions)
        if (extension.compare(known, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
