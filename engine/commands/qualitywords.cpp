#include "engine/commands/qualitywords.h"

namespace {

struct QualityWords {
    QStringView format;
    QStringView meaning;
    QStringView withoutQuality; // what the converter uses when no quality is asked for
};

// ImageMagick carries a JPEG source's quality over to JPEG and WEBP outputs; without one it
// uses its own default for JPEG (92) and libwebp's for WEBP (75).
constexpr QualityWords qualityWords[] = {
    {u"JPEG", u"For JPEG: lower gives a smaller file and a worse picture; 85 to 92 look like the original",
     u"quality as the source's, else 92"},
    {u"WEBP", u"For WEBP: lower gives a smaller file and a worse picture; 100 is lossless, every pixel kept",
     u"quality as the source's, else 75"},
    {u"AVIF", u"For AVIF: lower gives a smaller file and a worse picture",
     u"the converter's default quality"},
    {u"HEIC", u"For HEIC: lower gives a smaller file and a worse picture",
     u"the converter's default quality"},
    {u"PNG",
     u"For PNG nothing is lost at any number: the tens are the compression level (9 the smallest file), "
     u"the units the filter (5 picks one per row)",
     {}},
};

const QualityWords *wordsFor(QStringView format)
{
    for (const QualityWords &words : qualityWords)
        if (words.format == format.trimmed())
            return &words;
    return nullptr;
}

} // namespace

QString qualityMeaning(QStringView format)
{
    if (const QualityWords *words = wordsFor(format))
        return words->meaning.toString();
    if (!format.trimmed().isEmpty())
        return QStringLiteral("For %1: ImageMagick's compression quality, where the format has one")
            .arg(format.trimmed());
    return QStringLiteral("JPEG, WEBP, AVIF: lower gives a smaller file and a worse picture (100 to WEBP is "
                          "lossless); PNG: the compression level and filter, nothing is lost");
}

QString saveFormatCaption(const QString &qualityNote)
{
    // The note in the list's smaller print, so that the label, widened to it, stays above the list.
    return qualityNote.isEmpty() ? QStringLiteral("Save format")
                                 : QStringLiteral("Save format <small>(%1)</small>").arg(qualityNote);
}

QString converterQualityNote(QStringView format)
{
    const QualityWords *words = wordsFor(format);
    return words ? words->withoutQuality.toString() : QString();
}
