#include "engine/preview/previewplan.h"

#include <QLocale>

namespace {

// Converter formats whose files Qt's readers take as they are, each with the reader's name.
struct ReadableFormat {
    const char16_t *format;
    const char *reader;
};
constexpr ReadableFormat readableFormats[] = {
    {u"BMP", "bmp"}, {u"GIF", "gif"},   {u"JPEG", "jpeg"}, {u"PNG", "png"}, {u"PBM", "pbm"},
    {u"PGM", "pgm"}, {u"PPM", "ppm"},   {u"PNM", "ppm"},   {u"XBM", "xbm"}, {u"XPM", "xpm"},
    {u"TGA", "tga"}, {u"WEBP", "webp"}, {u"TIFF", "tiff"}, {u"ICO", "ico"},
};

} // namespace

PreviewPlan planPreview(const ConversionSettings &settings, const QString &fileName, const QString &folder)
{
    const CommandComposer composer(settings);
    PreviewPlan plan;
    plan.logged = composer.compose(fileName);
    plan.target = plan.logged;
    // A plain name: the converter reads nothing into it, and the display copy can name it as it is.
    plan.resultPath = folder + QStringLiteral("/result.") + composer.format();
    plan.target.destinationPath = plan.resultPath;
    plan.target.arguments.last() = composer.format() + QLatin1Char(':') + plan.resultPath;
    return plan;
}

bool qtReadsFormat(const QString &format, const QList<QByteArray> &qtFormats)
{
    const QString trimmed = trimmedFormat(format);
    for (const ReadableFormat &readable : readableFormats)
        if (trimmed.compare(QString::fromUtf16(readable.format), Qt::CaseInsensitive) == 0)
            return qtFormats.contains(QByteArray(readable.reader));
    return false;
}

QStringList displayCopyArguments(const QString &program, const QString &format, const QString &path,
                                 const QString &copyPath)
{
    const QString trimmed = trimmedFormat(format);
    const QString prefix = trimmed.isEmpty() ? QString() : trimmed + QLatin1Char(':');
    return {program, prefix + path + QStringLiteral("[0]"), QStringLiteral("PNG:") + copyPath};
}

QString fileSizeText(qint64 bytes)
{
    if (bytes < 1000)
        return bytes == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(bytes);
    return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

QString sizeChangeText(qint64 before, qint64 after)
{
    if (before <= 0)
        return {};
    const double percent = 100.0 * static_cast<double>(after - before) / static_cast<double>(before);
    return (percent >= 0 ? QStringLiteral("+") : QString()) + QString::number(percent, 'f', 1) + u'%';
}

void PreviewSteps::setFiles(const QStringList &selected)
{
    const QString shown = current();
    m_files = selected;
    const qsizetype found = m_files.indexOf(shown);
    if (found >= 0)
        m_index = static_cast<int>(found);
    else
        m_index = std::clamp(m_index, 0, std::max(0, static_cast<int>(m_files.size()) - 1));
}

void PreviewSteps::next()
{
    if (m_index + 1 < m_files.size())
        ++m_index;
}

void PreviewSteps::previous()
{
    if (m_index > 0)
        --m_index;
}

QString PreviewSteps::position() const
{
    return m_files.isEmpty() ? QString() : QStringLiteral("%1 of %2").arg(m_index + 1).arg(m_files.size());
}
