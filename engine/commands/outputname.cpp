/*
 * Parses an output name template once into pieces and then builds a name from them for each source
 * file. The constructor cuts the text into literal runs and tokens, parseToken turns each token
 * into a piece or a problem, and outputName joins the pieces with one file's values. Check
 * problem() before using outputName: after an unknown token the pieces found before it remain, and
 * outputName does not look at the problem. A good template can still give an unusable name for one
 * file, which isUnusableName tells.
 */
#include "engine/commands/outputname.h"

#include "engine/commands/commandline.h"
#include "engine/commands/usualextension.h"

namespace {

constexpr int MaxCounterWidth = 9;

// {counter:3}: the width after the colon, 1 to MaxCounterWidth; 0 when it is none of them.
int counterWidth(QStringView token)
{
    const QStringView prefix = u"counter:";
    if (!token.startsWith(prefix))
        return 0;
    bool number = false;
    const int width = token.mid(prefix.size()).toInt(&number);
    // "counter:3" gives 3; "counter:", "counter:0", "counter:10" and "counter:x" give 0, which
    // parseToken then reports as no token.
    return number && width >= 1 && width <= MaxCounterWidth ? width : 0;
}

} // namespace

QString nameTokensHelp()
{
    // The tokens are also spelled out in parseToken's table and in its message: a new one has to
    // be added in all three places and given a case in outputName.
    return QStringLiteral("How the converted files are named:\n"
                          "{name}\tthe name less a three-letter extension\n"
                          "{base}\tthe name without its extension\n"
                          "{FORMAT}\tthe save format as listed (PNG)\n"
                          "{format}\tthe save format in lower case (png)\n"
                          "{ext}\tthe format's usual extension (jpg for JPEG, tif for TIFF)\n"
                          "{counter}\tthe file's place in the selection, from 1; {counter:3} gives 001\n"
                          "{folder}\tthe name of the file's own folder");
}

QStringView withoutExtension(QStringView name)
{
    // The result is a view into the same characters, so it must not outlive the name it was cut
    // from.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.first(dot) : name;
}

bool isUnusableName(const QString &name)
{
    // Meant for the finished name: "{folder}" is a good template, yet it gives an empty name when
    // the folder is empty.
    return name.isEmpty() || name == u"." || name == u"..";
}

NameTemplate::NameTemplate(const QString &text)
    : m_text(text)
{
    if (text.isEmpty())
        m_problem = QStringLiteral("The name is empty: pick a row of the Name box or type a name such as "
                                   "{base}.{ext}.");
    else if (text.contains(QLatin1Char('/')))
        m_problem = QStringLiteral("The name \"%1\" holds a \"/\": an output is always written in its "
                                   "destination folder, so a name cannot hold a folder.")
                        .arg(text);
    QString literal;
    // Stops at the first problem, so one message is given per template. "{base}_web.{ext}" becomes
    // three pieces: Base, the text "_web." and Extension.
    for (qsizetype i = 0; i < text.size() && m_problem.isEmpty(); ++i) {
        const qsizetype close = text.indexOf(QLatin1Char('}'), i);
        // A "{" with no "}" after it is plain text, and so is a "}" that closes nothing.
        if (text.at(i) != QLatin1Char('{') || close < 0) {
            literal += text.at(i);
            continue;
        }
        // The text before a token goes in first to keep the order; the exchange empties the run
        // for the text that follows.
        if (!literal.isEmpty())
            m_pieces += Piece{Token::Text, std::exchange(literal, {}), 0};
        m_problem = parseToken(QStringView(text).mid(i + 1, close - i - 1));
        // Moves to the closing brace; the loop's own step then passes it.
        i = close;
    }
    // Text after the last token, such as the "_web" of "{base}_web", has no token to push it in.
    if (!literal.isEmpty())
        m_pieces += Piece{Token::Text, literal, 0};
}

// Adds the token's piece; the problem when it is no token.
QString NameTemplate::parseToken(QStringView token)
{
    // Case matters: "FORMAT" and "format" are two tokens, and "Name" is none.
    static const struct {
        QStringView text;
        Token token;
    } tokens[] = {{u"name", Token::Name},          {u"base", Token::Base},     {u"FORMAT", Token::Format},
                  {u"format", Token::LowerFormat}, {u"ext", Token::Extension}, {u"counter", Token::Counter},
                  {u"folder", Token::Folder}};
    for (const auto &known : tokens)
        if (token == known.text) {
            m_pieces += Piece{known.token, {}, 0};
            return {};
        }
    // The bare "{counter}" was matched above with width 0, which means no padding.
    if (const int width = counterWidth(token)) {
        m_pieces += Piece{Token::Counter, {}, width};
        return {};
    }
    // Both values go into one arg call, so a "%2" typed in the template is shown as typed and not
    // replaced.
    return QStringLiteral("The name \"%1\" holds \"{%2}\", which is no token. The tokens are {name}, "
                          "{base}, {FORMAT}, {format}, {ext}, {counter} (or {counter:3} for 001) and "
                          "{folder}.")
        .arg(m_text, token);
}

bool NameTemplate::usesCounter() const
{
    for (const Piece &piece : m_pieces)
        if (piece.token == Token::Counter)
            return true;
    return false;
}

QString NameTemplate::outputName(const NameSource &source) const
{
    QString name;
    for (const Piece &piece : m_pieces) {
        switch (piece.token) {
        case Token::Text:
            name += piece.text;
            break;
        case Token::Name:
            name += strippedExtension(source.fileName);
            break;
        case Token::Base:
            name += withoutExtension(source.fileName);
            break;
        case Token::Format:
            name += source.format;
            break;
        case Token::LowerFormat:
            name += source.format.toString().toLower();
            break;
        case Token::Extension:
            name += usualExtension(source.format.toString());
            break;
        case Token::Counter:
            // The width is a minimum: with width 3, 7 gives "007" and 1234 stays "1234"; with
            // width 0, 7 stays "7".
            name += QStringLiteral("%1").arg(source.counter, piece.width, 10, QLatin1Char('0'));
            break;
        case Token::Folder:
            name += source.folder;
            break;
        }
    }
    return name;
}
