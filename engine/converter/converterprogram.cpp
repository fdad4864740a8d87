#include "engine/converter/converterprogram.h"

#include <QStandardPaths>

QString converterProgram()
{
    const QString convert = QStringLiteral("convert");
    const QString magick = QStringLiteral("magick");
    // Looked up each time: PATH may change while the program runs, and a lookup costs little.
    if (QStandardPaths::findExecutable(convert).isEmpty()
        && !QStandardPaths::findExecutable(magick).isEmpty())
        return magick;
    return convert;
}
