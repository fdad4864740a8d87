#pragma once

#include <QStringList>

#include "engine/files/nativename.h"

// File names that a shell would split, expand or run, or that ImageMagick would read as
// patterns or options: every one of them must reach the converter unchanged.
inline QStringList hostileFileNames()
{
    return {
        QStringLiteral("plain.tga"),
        QStringLiteral("with blanks and 'quotes\".bmp"),
        QStringLiteral("100% done %d.png"),
        QString::fromUtf8("ünïcødé ☺.jpg"),
        QStringLiteral("-leading dash.gif"),
        QStringLiteral("frame[0] and [ab].tif"),
        QStringLiteral("$(touch pwned); `x` & *.tga"),
        QStringLiteral("a line\nbreak.png"),
        QStringLiteral("~tilde, back\\slash\tand tab.png"),
        QStringLiteral("\nstarts with a newline.png"),
        QStringLiteral("'quoted'.png"),
    };
}

// Names that are not UTF-8, held as engine/commands/nativename.h holds them: two that show alike, and
// one that ImageMagick would also misread.
inline QStringList nonUtf8FileNames()
{
    return {decodeFileName("\xff.png"), decodeFileName("\xef\xbf\xbd.png"),
            decodeFileName("caf\xe9 100%.TGA")};
}
