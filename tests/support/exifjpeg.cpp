/*
 * Builds an EXIF APP1 segment in memory and splices it into a JPEG. TiffWriter appends numbers in
 * the chosen byte order, and bytes() gives direct access for the raw parts. The fields must be
 * written in exactly the order that the precomputed offsets assume.
 */
#include "support/exifjpeg.h"

#include <QtEndian>

namespace {

class TiffWriter {
public:
    explicit TiffWriter(bool bigEndian)
        : m_bigEndian(bigEndian)
    {}

    void u16(quint32 value)
    {
        char bytes[2];
        m_bigEndian ? qToBigEndian(quint16(value), bytes) : qToLittleEndian(quint16(value), bytes);
        m_bytes.append(bytes, 2);
    }
    void u32(quint32 value)
    {
        char bytes[4];
        m_bigEndian ? qToBigEndian(value, bytes) : qToLittleEndian(value, bytes);
        m_bytes.append(bytes, 4);
    }
    // One directory entry: a SHORT is left-justified in the four bytes of its value.
    void entry(quint16 tag, quint16 type, quint32 value)
    {
        u16(tag);
        u16(type);
        u32(1);
        if (type == 3) {
            u16(value);
            u16(0);
        } else {
            u32(value);
        }
    }
    QByteArray &bytes() { return m_bytes; }

private:
    bool m_bigEndian;
    QByteArray m_bytes;
};

} // namespace

QByteArray withExifThumbnail(const QByteArray &jpeg, const QByteArray &thumbnailJpeg, int orientation,
                             bool bigEndian)
{
    // Offsets count from the "MM" or "II" mark: the second directory starts at 8 + 18 = 26 and the
    // thumbnail at 26 + 42 = 68.
    constexpr quint32 ifd0 = 8, ifd0Size = 2 + 12 + 4, ifd1 = ifd0 + ifd0Size, ifd1Size = 2 + 3 * 12 + 4;
    TiffWriter tiff(bigEndian);
    tiff.bytes() = bigEndian ? "MM" : "II";
    tiff.u16(42);
    tiff.u32(ifd0);
    tiff.u16(1);
    tiff.entry(0x0112, 3, quint32(orientation)); // Orientation
    tiff.u32(ifd1);
    tiff.u16(3);
    tiff.entry(0x0103, 3, 6);                             // Compression: JPEG
    tiff.entry(0x0201, 4, ifd1 + ifd1Size);               // JPEGInterchangeFormat
    tiff.entry(0x0202, 4, quint32(thumbnailJpeg.size())); // JPEGInterchangeFormatLength
    tiff.u32(0);
    tiff.bytes() += thumbnailJpeg;

    // The explicit length keeps both NULs, which would otherwise end the string early.
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff.bytes();
    QByteArray app1("\xFF\xE1", 2);
    char length[2];
    // Big-endian whatever the TIFF order is, as JPEG requires. It counts its own two bytes but not
    // the marker, so the payload can take at most 65533.
    qToBigEndian(quint16(payload.size() + 2), length);
    app1.append(length, 2);
    app1 += payload;
    return jpeg.left(2) + app1 + jpeg.mid(2);
}
