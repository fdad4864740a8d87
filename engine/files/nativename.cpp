#include "engine/files/nativename.h"

#include <QFile>
#include <QStringDecoder>

namespace {

constexpr char16_t EscapeBase = 0xDC00; // a stray byte b (0x80 to 0xFF) is held as U+DC00 + b
constexpr char16_t FirstEscape = 0xDC80;
constexpr char16_t LastEscape = 0xDCFF;

// The length of the valid UTF-8 sequence at the start of bytes, or 0 when there is none:
// overlong forms, encoded surrogates, code points above U+10FFFF and cut-off sequences are
// not valid.
qsizetype validSequence(QByteArrayView bytes, char32_t *code)
{
    const auto lead = static_cast<uchar>(bytes.front());
    qsizetype length = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        *code = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        least = 0x10000;
    } else {
        return 0;
    }
    if (bytes.size() < length)
        return 0;
    char32_t c = lead & (0x7F >> length);
    for (qsizetype i = 1; i < length; ++i) {
        const auto next = static_cast<uchar>(bytes[i]);
        if ((next & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (next & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    *code = c;
    return length;
}

// A held byte, as opposed to the second half of a surrogate pair.
bool isEscape(const QString &name, qsizetype i)
{
    const char16_t c = name.at(i).unicode();
    return c >= FirstEscape && c <= LastEscape && (i == 0 || !name.at(i - 1).isHighSurrogate());
}

} // namespace

QString decodeFileName(QByteArrayView bytes)
{
    // Qt's decoder is much faster and agrees wherever it meets nothing it must replace. It
    // would skip a leading byte order mark unless told not to.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString name = utf8.decode(bytes);
    if (!name.contains(QChar::ReplacementCharacter))
        return name;
    name.clear();
    name.reserve(bytes.size());
    while (!bytes.empty()) {
        char32_t code = 0;
        const qsizetype length = validSequence(bytes, &code);
        if (length == 0) {
            name.append(QChar(char16_t(EscapeBase + static_cast<uchar>(bytes.front()))));
            bytes = bytes.sliced(1);
            continue;
        }
        if (QChar::requiresSurrogates(code)) {
            name.append(QChar(QChar::highSurrogate(code)));
            name.append(QChar(QChar::lowSurrogate(code)));
        } else {
            name.append(QChar(char16_t(code)));
        }
        bytes = bytes.sliced(length);
    }
    return name;
}

QByteArray encodeFileName(const QString &name)
{
    QByteArray bytes;
    qsizetype textFrom = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (!isEscape(name, i))
            continue;
        bytes += QFile::encodeName(name.sliced(textFrom, i - textFrom));
        bytes += char(name.at(i).unicode() - EscapeBase);
        textFrom = i + 1;
    }
    if (textFrom == 0)
        return QFile::encodeName(name);
    return bytes + QFile::encodeName(name.sliced(textFrom));
}

QString displayFileName(const QString &name)
{
    QString shown = name;
    for (qsizetype i = 0; i < name.size(); ++i)
        if (isEscape(name, i))
            shown[i] = QChar::ReplacementCharacter;
    return shown;
}
