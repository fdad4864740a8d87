#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// The designed naming: the name less a three-letter extension, a dot and the format as the
// save-format list writes it.
inline constexpr QStringView DesignedNameTemplate = u"{name}.{FORMAT}";

// The rows of the Name box, the designed naming first.
inline constexpr const char16_t *nameTemplateRows[] = {
    u"{name}.{FORMAT}",
    u"{base}.{ext}",
    u"{base}_web.{ext}",
    u"{base}-{counter}.{ext}",
};

// The tokens a name template may hold, one per line, for the Name box's tooltip.
QString nameTokensHelp();

// What one output's name is made from.
struct NameSource {
    QStringView fileName; // the bare name of the source, no folder
    QStringView folder;   // the name of the source's own folder
    QStringView format;   // as listed, without surrounding blanks
    int counter = 1;      // the file's place in the selection, from 1
};

// An output name template such as "{base}_web.{ext}", checked as it is parsed: problem()
// says why it cannot name files (an unknown token, a "/", nothing at all).
class NameTemplate {
public:
    explicit NameTemplate(const QString &text = DesignedNameTemplate.toString());

    const QString &text() const { return m_text; }
    const QString &problem() const { return m_problem; }
    bool isDesigned() const { return m_text == DesignedNameTemplate; }
    bool usesCounter() const;

    // The output's file name. Empty, "." or ".." when the template names nothing for this
    // file; never holds a "/".
    QString outputName(const NameSource &source) const;

private:
    enum class Token { Text, Name, Base, Format, LowerFormat, Extension, Counter, Folder };
    struct Piece {
        Token token = Token::Text;
        QString text;  // for Text
        int width = 0; // for Counter: at least this many digits
    };
    QString parseToken(QStringView token);

    QString m_text;
    QList<Piece> m_pieces;
    QString m_problem;
};

// The name without its extension, whatever its length ("a.b.c.png" gives "a.b.c"); a leading
// dot starts no extension.
QStringView withoutExtension(QStringView name);

// True when a template's name for a file cannot be used: nothing, or a folder's name.
bool isUnusableName(const QString &name);
