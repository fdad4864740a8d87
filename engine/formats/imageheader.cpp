#include "engine/formats/imageheader.h"

#include <QFile>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

quint32 big16(const QByteArray &d, qsizetype at)
{
    return (quint32(quint8(d[at])) << 8) | quint8(d[at + 1]);
}

quint32 big32(const QByteArray &d, qsizetype at)
{
    return (big16(d, at) << 16) | big16(d, at + 2);
}

quint32 little16(const QByteArray &d, qsizetype at)
{
    return quint8(d[at]) | (quint32(quint8(d[at + 1])) << 8);
}

quint32 little32(const QByteArray &d, qsizetype at)
{
    return little16(d, at) | (little16(d, at + 2) << 16);
}

quint32 little24(const QByteArray &d, qsizetype at)
{
    return little16(d, at) | (quint32(quint8(d[at + 2])) << 16);
}

qint64 area(qint64 width, qint64 height, qint64 frames = 1)
{
    return width > 0 && height > 0 && frames > 0 ? width * height * frames : 0;
}

// The frame count of an animated PNG (acTL before the first IDAT), or 1.
qint64 pngFrames(const QByteArray &d)
{
    qint64 frames = 1;
    for (qsizetype at = 8; at + 8 <= d.size();) {
        const QByteArray type = d.mid(at + 4, 4);
        if (type == "IDAT")
            break;
        if (type == "acTL" && at + 12 <= d.size())
            frames = big32(d, at + 8);
        at += 12 + qsizetype(big32(d, at));
    }
    return frames;
}

qint64 png(const QByteArray &d)
{
    if (d.size() < 24 || d.mid(12, 4) != "IHDR")
        return 0;
    return area(big32(d, 16), big32(d, 20), pngFrames(d));
}

// The first start-of-frame marker's size.
qint64 jpeg(const QByteArray &d)
{
    for (qsizetype at = 2; at + 9 < d.size();) {
        if (quint8(d[at]) != 0xFF)
            return 0;
        const quint8 marker = quint8(d[at + 1]);
        if (marker == 0xFF) {
            ++at; // fill byte
            continue;
        }
        const bool startOfFrame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame)
            return area(big16(d, at + 7), big16(d, at + 5));
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        at += 2 + qsizetype(big16(d, at + 2));
    }
    return 0;
}

// The logical screen times its image descriptors, walked through every block; frames, when
// given, takes their count.
qint64 gif(const QByteArray &d, qint64 *framesFound = nullptr)
{
    if (d.size() < 13)
        return 0;
    qsizetype at = 13;
    if (quint8(d[10]) & 0x80)
        at += 3 * (qsizetype(2) << (quint8(d[10]) & 7));
    const auto skipSubBlocks = [&d](qsizetype from) {
        while (from < d.size() && quint8(d[from]) != 0)
            from += 1 + quint8(d[from]);
        return from + 1;
    };
    qint64 frames = 0;
    while (at < d.size()) {
        const quint8 introducer = quint8(d[at]);
        if (introducer == 0x3B) {
            if (framesFound)
                *framesFound = frames;
            return area(little16(d, 6), little16(d, 8), frames);
        }
        if (introducer == 0x21 && at + 1 < d.size()) {
            at = skipSubBlocks(at + 2);
        } else if (introducer == 0x2C && at + 10 < d.size()) {
            ++frames;
            const quint8 flags = quint8(d[at + 9]);
            at += 10;
            if (flags & 0x80)
                at += 3 * (qsizetype(2) << (flags & 7));
            at = skipSubBlocks(at + 1); // past the LZW code size
        } else {
            return 0;
        }
    }
    return 0; // cut short: its frames are not known
}

qint64 bmp(const QByteArray &d)
{
    if (d.size() < 26)
        return 0;
    if (little32(d, 14) == 12) // the old core header: 16-bit sizes
        return area(little16(d, 18), little16(d, 20));
    const auto height = static_cast<qint32>(little32(d, 22));
    return area(static_cast<qint32>(little32(d, 18)), height < 0 ? -qint64(height) : height);
}

// TGA has no signature: its header must make sense as one.
qint64 tga(const QByteArray &d)
{
    if (d.size() < 18)
        return 0;
    const quint8 colourMap = quint8(d[1]);
    const quint8 type = quint8(d[2]);
    const quint8 depth = quint8(d[16]);
    const bool knownType = type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11;
    const bool knownDepth = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
    if (colourMap > 1 || !knownType || !knownDepth)
        return 0;
    return area(little16(d, 12), little16(d, 14));
}

// P1 to P6: width and height as text, comments between.
qint64 pnm(const QByteArray &d)
{
    qint64 numbers[2] = {0, 0};
    qsizetype at = 2;
    for (qint64 &number : numbers) {
        while (at < d.size() && (std::isspace(quint8(d[at])) || d[at] == '#')) {
            if (d[at] == '#')
                while (at < d.size() && d[at] != '\n')
                    ++at;
            else
                ++at;
        }
        const qsizetype start = at;
        while (at < d.size() && std::isdigit(quint8(d[at])) && at - start < 9)
            number = number * 10 + (d[at++] - '0');
        if (at == start || at >= d.size())
            return 0;
    }
    return area(numbers[0], numbers[1]);
}

// Every image file directory's width and length, in either byte order; directories, when
// given, takes their count.
qint64 tiff(const QByteArray &d, qint64 *directories = nullptr)
{
    const bool little = d.startsWith("II");
    const auto u16 = [&](qsizetype at) { return little ? little16(d, at) : big16(d, at); };
    const auto u32 = [&](qsizetype at) { return little ? little32(d, at) : big32(d, at); };
    qint64 pixels = 0;
    qsizetype directory = u32(4);
    for (int count = 0; directory > 0 && count < 1000; ++count) {
        if (directory + 2 > d.size())
            return 0;
        const quint32 entries = u16(directory);
        if (directory + 2 + qsizetype(entries) * 12 + 4 > d.size())
            return 0;
        qint64 width = 0;
        qint64 length = 0;
        for (quint32 i = 0; i < entries; ++i) {
            const qsizetype entry = directory + 2 + qsizetype(i) * 12;
            const quint32 tag = u16(entry);
            const quint32 value = u16(entry + 2) == 3 ? u16(entry + 8) : u32(entry + 8); // SHORT or LONG
            if (tag == 256)
                width = value;
            else if (tag == 257)
                length = value;
        }
        if (area(width, length) == 0)
            return 0;
        pixels += area(width, length);
        directory = u32(directory + 2 + qsizetype(entries) * 12);
        if (directories)
            *directories = count + 1;
    }
    return pixels;
}

// One still picture: VP8, VP8L, or VP8X without animation.
qint64 webp(const QByteArray &d)
{
    if (d.size() < 30)
        return 0;
    const QByteArray chunk = d.mid(12, 4);
    if (chunk == "VP8X")
        return (quint8(d[20]) & 0x02) ? 0 : area(little24(d, 24) + 1, little24(d, 27) + 1);
    if (chunk == "VP8L")
        return area((little16(d, 21) & 0x3FFF) + 1, ((little32(d, 21) >> 14) & 0x3FFF) + 1);
    if (chunk == "VP8 ")
        return area(little16(d, 26) & 0x3FFF, little16(d, 28) & 0x3FFF);
    return 0;
}

} // namespace

qint64 headerPixels(const QByteArray &d)
{
    if (d.startsWith("\x89PNG\r\n\x1a\n"))
        return png(d);
    if (d.startsWith("\xFF\xD8"))
        return jpeg(d);
    if (d.startsWith("GIF87a") || d.startsWith("GIF89a"))
        return gif(d);
    if (d.startsWith("BM"))
        return bmp(d);
    if (d.size() >= 8 && (d.startsWith("II*") || d.startsWith("MM\0*")))
        return tiff(d);
    if (d.startsWith("RIFF") && d.mid(8, 4) == "WEBP")
        return webp(d);
    if (d.size() > 2 && d[0] == 'P' && d[1] >= '1' && d[1] <= '6' && std::isspace(quint8(d[2])))
        return pnm(d);
    return tga(d);
}

namespace {

// The first maxBytes of a regular file; empty when it cannot be read or is no regular file (a
// FIFO or a device is not opened for reading: nothing here waits for a writer).
QByteArray readHead(const QString &path, qint64 maxBytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return 0;
    struct stat status {};
    QByteArray head;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        head.resize(static_cast<qsizetype>(std::min<qint64>(maxBytes, status.st_size)));
        qsizetype got = 0;
        while (got < head.size()) {
            const ssize_t n = ::read(fd, head.data() + got, static_cast<size_t>(head.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += n;
        }
        head.truncate(got);
    }
    ::close(fd);
    return head;
}

} // namespace

int headerFrames(const QByteArray &d)
{
    qint64 frames = 0;
    if (d.startsWith("\x89PNG\r\n\x1a\n"))
        frames = png(d) > 0 && pngFrames(d) == 1 ? 1 : 0; // an animation's frames, as read, vary
    else if (d.startsWith("\xFF\xD8") || d.startsWith("BM"))
        frames = headerPixels(d) > 0 ? 1 : 0;
    else if (d.startsWith("GIF87a") || d.startsWith("GIF89a"))
        gif(d, &frames);
    else if (d.size() >= 8 && (d.startsWith("II*") || d.startsWith("MM\0*")))
        frames = tiff(d, &frames) > 0 ? frames : 0;
    else if (d.startsWith("RIFF") && d.mid(8, 4) == "WEBP")
        frames = webp(d) > 0 ? 1 : 0; // an animation gives no size
    else
        frames = tga(d) > 0 ? 1 : 0; // a PNM file may hold several images: not known
    return static_cast<int>(std::min<qint64>(frames, std::numeric_limits<int>::max()));
}

qint64 readHeaderPixels(const QString &path, qint64 maxBytes)
{
    return headerPixels(readHead(path, maxBytes));
}

int readHeaderFrames(const QString &path, qint64 maxBytes)
{
    return headerFrames(readHead(path, maxBytes));
}
