/*
 * Takes the orientation and the embedded preview out of the first bytes of a JPEG without decoding
 * the image. readJpegExif checks the signature, exifSegment walks the segments to the EXIF block,
 * and readTiff follows its directories through a TiffReader. The views point into the caller's
 * bytes until the thumbnail is copied out. Broken or cut-off data ends the search and returns what
 * was found so far.
 */
#include "engine/thumbnails/exifthumbnail.h"

#include <cstring>
#include <optional>

namespace {

constexpr quint16 OrientationTag = 0x0112;
constexpr quint16 ThumbnailOffsetTag = 0x0201;
constexpr quint16 ThumbnailLengthTag = 0x0202;
// Tag 2 bytes, type 2, count 4, value 4.
constexpr qsizetype IfdEntryBytes = 12;

// Plain char may be signed, and 0xFF would then compare as -1. The caller has checked the index.
quint8 byteAt(QByteArrayView bytes, qsizetype at)
{
    return quint8(bytes[at]);
}

// The TIFF structure inside the EXIF block, read in the byte order it declares.
class TiffReader {
public:
    explicit TiffReader(QByteArrayView tiff)
        : m_tiff(tiff)
    {}

    // Must succeed before any other read: it sets the byte order, in which the 42 is already read.
    bool readHeader()
    {
        if (m_tiff.size() < 8)
            return false;
        if (m_tiff.startsWith("II"))
            m_bigEndian = false;
        else if (m_tiff.startsWith("MM"))
            m_bigEndian = true;
        else
            return false;
        return u16(2) == 42;
    }

    // Bounds are checked here, so offsets from the file may be passed on untested. The bytes 01 12
    // give 0x0112 under "MM" and 0x1201 under "II".
    std::optional<quint32> u16(qsizetype at) const
    {
        if (at < 0 || at + 2 > m_tiff.size())
            return std::nullopt;
        const quint32 a = byteAt(m_tiff, at), b = byteAt(m_tiff, at + 1);
        return m_bigEndian ? (a << 8) | b : (b << 8) | a;
    }

    std::optional<quint32> u32(qsizetype at) const
    {
        const auto high = u16(m_bigEndian ? at : at + 2), low = u16(m_bigEndian ? at + 2 : at);
        if (!high || !low)
            return std::nullopt;
        return (*high << 16) | *low;
    }

    // The value of a SHORT or LONG entry of the directory at `ifd`, or nothing.
    std::optional<quint32> entry(quint32 ifd, quint16 tag) const
    {
        const auto count = u16(ifd);
        for (quint32 i = 0; count && i < *count; ++i) {
            const qsizetype at = qsizetype(ifd) + 2 + qsizetype(i) * IfdEntryBytes;
            const auto entryTag = u16(at), type = u16(at + 2);
            // A count larger than the data holds ends here.
            if (!entryTag || !type)
                return std::nullopt;
            // The value field starts 8 bytes into the entry; a SHORT fills its first two bytes in
            // either byte order.
            if (*entryTag == tag)
                return *type == 3 ? u16(at + 8) : *type == 4 ? u32(at + 8) : std::nullopt;
        }
        return std::nullopt;
    }

    // Where the directory after the one at `ifd` starts; 0 when there is none.
    quint32 nextDirectory(quint32 ifd) const
    {
        const auto count = u16(ifd);
        // The link follows the last entry: a directory at 8 with 2 entries has it at 8 + 2 + 24 =
        // 34.
        return count ? u32(qsizetype(ifd) + 2 + qsizetype(*count) * IfdEntryBytes).value_or(0) : 0;
    }

    QByteArrayView bytes() const { return m_tiff; }

private:
    QByteArrayView m_tiff;
    bool m_bigEndian = false;
};

JpegExif readTiff(QByteArrayView tiff)
{
    JpegExif exif;
    TiffReader reader(tiff);
    if (!reader.readHeader())
        return exif;
    const quint32 ifd0 = reader.u32(4).value_or(0);
    if (ifd0 == 0)
        return exif;
    const quint32 orientation = reader.entry(ifd0, OrientationTag).value_or(1);
    // Values outside 1 to 8 count as 1, upright.
    exif.orientation = orientation >= 1 && orientation <= 8 ? int(orientation) : 1;
    const quint32 ifd1 = reader.nextDirectory(ifd0);
    if (ifd1 == 0 || ifd1 == ifd0)
        return exif;
    const auto offset = reader.entry(ifd1, ThumbnailOffsetTag),
               length = reader.entry(ifd1, ThumbnailLengthTag);
    // Added in 64 bits, as two 32-bit values could wrap around and pass. Offsets count from the
    // TIFF header, not from the file's start.
    if (!offset || !length || qint64(*offset) + qint64(*length) > tiff.size())
        return exif;
    const QByteArrayView thumbnail = tiff.sliced(*offset, *length);
    if (looksLikeJpeg(thumbnail))
        exif.thumbnail = thumbnail.toByteArray();
    return exif;
}

// The EXIF block's TIFF structure: the APP1 segment that begins "Exif\0\0", before the scan.
QByteArrayView exifSegment(QByteArrayView head)
{
    // Past the two bytes of the start marker, FF D8.
    qsizetype at = 2;
    while (at + 4 <= head.size() && byteAt(head, at) == 0xFF) {
        const quint8 marker = byteAt(head, at + 1);
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) // the scan, or the end: no EXIF comes after
            break;
        // The length counts its own two bytes: 16 means 14 bytes of content, and the next marker
        // lies 18 further. Below 2 the slice would be negative.
        const qsizetype length = (qsizetype(byteAt(head, at + 2)) << 8) | byteAt(head, at + 3);
        if (length < 2 || at + 2 + length > head.size())
            break;
        const QByteArrayView segment = head.sliced(at + 4, length - 2);
        // APP1 also carries other data, such as XMP, so the signature decides and the walk goes
        // on.
        if (marker == 0xE1 && segment.size() >= 6 && std::memcmp(segment.data(), "Exif\0\0", 6) == 0)
            return segment.sliced(6);
        at += 2 + length;
    }
    return {};
}

} // namespace

bool looksLikeJpeg(QByteArrayView head)
{
    return head.size() >= 3 && byteAt(head, 0) == 0xFF && byteAt(head, 1) == 0xD8 && byteAt(head, 2) == 0xFF;
}

JpegExif readJpegExif(QByteArrayView head)
{
    if (!looksLikeJpeg(head))
        return {};
    // Without an EXIF block the view is empty, readHeader fails and the default JpegExif comes
    // back.
    return readTiff(exifSegment(head));
}
