#include <QTest>

#include "engine/listing/wildcard.h"

class tst_Wildcard : public QObject {
    Q_OBJECT

private slots:
    void matches_data();
    void matches();
};

void tst_Wildcard::matches_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("expected");

    const auto row = [](const char *tag, const char *pattern, const char *name, bool expected) {
        QTest::newRow(tag) << QString::fromUtf8(pattern) << QString::fromUtf8(name) << expected;
    };
    row("extension", "*.tga", "photo.tga", true);
    row("blank-separated, first", "*.jpg *.jpeg", "a.jpg", true);
    row("blank-separated, second", "*.jpg  *.jpeg", "b.jpeg", true);
    row("blank-separated, neither", "*.jpg *.jpeg", "c.png", false);
    row("name with a blank through ?", "my?photo.png", "my photo.png", true);
    row("other extension", "*.tga", "photo.png", false);
    row("case of name", "*.tga", "PHOTO.TGA", true);
    row("case of pattern", "*.PNG", "scan.png", true);
    row("non-ASCII case", "*.ÄÖ", "bild.äö", true);
    row("extension is the end", "*.tga", "photo.tga.bak", false);
    row("two dots", "*.gz", "archive.tar.gz", true);
    row("all, with dot", "*.*", "photo.tga", true);
    row("all, without dot", "*.*", "README", true);
    row("star alone", "*", "README", true);
    row("name with any extension", "photo.*", "photo.tga", true);
    row("name with no extension", "photo.*", "photo", true);
    row("other name", "photo.*", "photos", false);
    row("trailing dot takes no-dot names", "*.", "README", true);
    row("trailing dot refuses extensions", "*.", "photo.tga", false);
    row("exact name with trailing dot", "readme.", "README", true);
    row("question mark is one character", "img?.png", "img1.png", true);
    row("question mark needs a character", "img?.png", "img.png", false);
    row("question mark is only one", "img?.png", "img12.png", false);
    row("star in the middle", "a*z.txt", "abcz.txt", true);
    row("star backtracks", "*ab*ab", "xabyabab", true);
    row("literal pattern", "photo.tga", "photo.tga", true);
    row("literal prefix only", "photo", "photo.tga", false);
    row("list, first", "*.bmp;*.png", "a.bmp", true);
    row("list, second", "*.bmp;*.png", "a.png", true);
    row("list, neither", "*.bmp;*.png", "a.tga", false);
    row("list with blanks", "*.bmp; *.png ", "a.png", true);
    row("empty pattern", "", "a.png", false);
    row("only separators", ";;", "a.png", false);
    row("only blanks", "  ", "a.png", false);
    row("path in pattern", "sub/*.png", "a.png", false);
    row("lone dot", ".", "a", false);
    row("empty piece ignored", ";*.png", "a.png", true);
}

void tst_Wildcard::matches()
{
    QFETCH(QString, pattern);
    QFETCH(QString, name);
    QFETCH(bool, expected);
    QCOMPARE(WildcardPattern(pattern).matches(name), expected);
}

QTEST_GUILESS_MAIN(tst_Wildcard)
#include "tst_wildcard.moc"
