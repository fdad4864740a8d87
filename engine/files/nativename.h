#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// File names on Linux are bytes, not text: a name need not be valid UTF-8. These keep such
// a name whole inside a QString, so that it can be shown, joined into paths and handed back
// to the system unchanged. Each byte that is not part of a valid UTF-8 sequence is held as
// the lone low surrogate U+DC80 + (byte - 0x80); valid UTF-8 never decodes to one, so two
// different names never give the same text. (QFile::decodeName turns every such byte into
// U+FFFD, which makes different names alike and cannot be undone.)

// The name (or path) as text; the same as QString::fromUtf8 for valid UTF-8.
QString decodeFileName(QByteArrayView bytes);

// The exact bytes decodeFileName was given; for any other text the same as QFile::encodeName.
QByteArray encodeFileName(const QString &name);

// The name as the user sees it: each byte that is not UTF-8 shown as U+FFFD.
QString displayFileName(const QString &name);
