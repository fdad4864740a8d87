#pragma once

#include <QByteArray>
#include <QByteArrayView>

// What a JPEG's EXIF block (its APP1 segment) says about showing the photo small: the
// thumbnail the camera embedded (a JPEG of its own, mostly 160x120) and how the photo is to
// be turned to stand upright.
struct JpegExif {
    int orientation = 1;  // 1 to 8 as EXIF counts them; 1 (as stored) when not given
    QByteArray thumbnail; // empty when there is none
};

// How much of a file's beginning holds its EXIF block: the block is at most 64 KB and comes
// right after the start of the file, or after a JFIF segment.
inline constexpr qsizetype ExifHeadBytes = 128 * 1024;

// Whether the bytes begin as a JPEG does.
bool looksLikeJpeg(QByteArrayView head);

// Reads the EXIF block from the beginning of a JPEG file. Every offset comes from the file and
// is checked against what was read: anything malformed or cut short reads as nothing.
JpegExif readJpegExif(QByteArrayView head);
