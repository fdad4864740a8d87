#pragma once

#include <QString>
#include <QStringList>

// A file-name pattern as the file list applies it, with the matching that users of a
// Windows file box expect: names compared without regard to case, "?" one character,
// "*" any run of characters, several patterns separated by ";". A pattern ending in ".*"
// also takes names without a dot (so "*.*" takes every name), and one ending in "." takes
// only names without a dot ("*." lists the names that have no extension). A pattern that
// cannot name a bare file (empty, or with a "/" in it) matches nothing.
class WildcardPattern {
public:
    explicit WildcardPattern(const QString &pattern);

    // name: a bare file name, as found in a folder.
    bool matches(const QString &name) const;
    // The same, for a name already case-folded with QString::toCaseFolded().
    bool matchesFolded(QStringView foldedName) const;

private:
    QStringList m_pieces; // case-folded, blanks around each piece removed
};

// Plain glob over two texts: "*" any run, "?" exactly one character, all else literal.
bool globMatch(QStringView pattern, QStringView text);
