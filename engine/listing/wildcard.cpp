#include "engine/listing/wildcard.h"

#include <QRegularExpression>

WildcardPattern::WildcardPattern(const QString &pattern)
{
    // A blank separates patterns as ";" does; a name with blanks matches through "?" or "*".
    for (const QString &piece :
         pattern.split(QRegularExpression(QStringLiteral("[;\\s]")), Qt::SkipEmptyParts)) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            m_pieces.append(trimmed.toCaseFolded());
    }
}

bool WildcardPattern::matches(const QString &name) const
{
    return matchesFolded(name.toCaseFolded());
}

namespace {

bool pieceMatches(QStringView piece, QStringView name)
{
    if (piece.endsWith(u'.')) {
        // A trailing dot asks for names without an extension: "*." or "readme.".
        while (piece.endsWith(u'.'))
            piece.chop(1);
        return !name.contains(u'.') && globMatch(piece, name);
    }
    if (globMatch(piece, name))
        return true;
    // ".*" at the end stands for "any extension, or none".
    return piece.endsWith(u".*") && globMatch(piece.chopped(2), name);
}

} // namespace

bool WildcardPattern::matchesFolded(QStringView foldedName) const
{
    for (const QString &piece : m_pieces) {
        if (pieceMatches(piece, foldedName))
            return true;
    }
    return false;
}

bool globMatch(QStringView pattern, QStringView text)
{
    // Greedy walk that backtracks only to the most recent "*": linear for the usual
    // patterns, never exponential.
    qsizetype p = 0, t = 0;
    qsizetype starP = -1, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starT = t;
        } else if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (starP >= 0) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}
