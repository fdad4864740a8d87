/*
 * Checks the mapping between a file name's bytes and the text that holds them. Valid UTF-8 decodes
 * as usual; a byte that is not part of it is held as the lone surrogate U+DC00 plus its value, so
 * that encodeFileName gives back exactly what decodeFileName was given. displayFileName turns held
 * bytes into U+FFFD, which can't be undone, so its result is no use for opening a file. Text that
 * didn't come from decoding must encode as QFile::encodeName does it.
 */
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>

#include "engine/files/nativename.h"

using namespace Qt::StringLiterals;

class tst_NativeName : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void lookAlikeNamesStayApart();
    void everyShortByteStringRoundTrips();
    void textFromElsewhereEncodesAsQtDoes_data();
    void textFromElsewhereEncodesAsQtDoes();
};

void tst_NativeName::roundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");  // as held
    QTest::addColumn<QString>("shown"); // as the user sees it

    QTest::newRow("ASCII") << "photo 1.tga"_ba << u"photo 1.tga"_s << u"photo 1.tga"_s;
    QTest::newRow("empty") << QByteArray() << QString() << QString();
    QTest::newRow("UTF-8 of two, three and four bytes")
        << "\xc3\xbc\xe2\x98\xba\xf0\x9f\x98\x80.png"_ba << u"ü☺😀.png"_s << u"ü☺😀.png"_s;
    QTest::newRow("UTF-8 of the replacement character")
        << "\xef\xbf\xbd.png"_ba << u"\uFFFD.png"_s << u"\uFFFD.png"_s;
    // The mark is part of the name: a decoder that skipped it would lose three bytes, which
    // encoding could not bring back.
    QTest::newRow("byte order mark first") << "\xef\xbb\xbf.png"_ba << u"\uFEFF.png"_s << u"\uFEFF.png"_s;
    QTest::newRow("one stray byte") << "\xff.png"_ba << u"\xdcff.png"_s << u"\uFFFD.png"_s;
    QTest::newRow("two stray bytes") << "\xff\xfe.png"_ba << u"\xdcff\xdcfe.png"_s << u"\uFFFD\uFFFD.png"_s;
    QTest::newRow("Latin-1, capital extension")
        << "caf\xe9.JPG"_ba << u"caf\xdce9.JPG"_s << u"caf\uFFFD.JPG"_s;
    QTest::newRow("lone continuation byte") << "a\x80"_ba << u"a\xdc80"_s << u"a\uFFFD"_s;
    // Decoded as a code point, ED B3 BF would be U+DCFF, the very unit that holds a stray FF.
    // Holding the three bytes one by one keeps the two names apart.
    QTest::newRow("encoded surrogate")
        << "\xed\xb3\xbf"_ba << u"\xdced\xdcb3\xdcbf"_s << u"\uFFFD\uFFFD\uFFFD"_s;
    // Decoded leniently, C0 AF would become a slash, which would split the name within a path and
    // encode back as the single byte 2F.
    QTest::newRow("overlong slash, two bytes") << "\xc0\xaf"_ba << u"\xdcc0\xdcaf"_s << u"\uFFFD\uFFFD"_s;
    QTest::newRow("overlong slash, three bytes")
        << "\xe0\x80\xaf"_ba << u"\xdce0\xdc80\xdcaf"_s << u"\uFFFD\uFFFD\uFFFD"_s;
    QTest::newRow("overlong euro sign, four bytes")
        << "\xf0\x82\x82\xac"_ba << u"\xdcf0\xdc82\xdc82\xdcac"_s << u"\uFFFD\uFFFD\uFFFD\uFFFD"_s;
    QTest::newRow("above U+10FFFF") << "\xf4\x90\x80\x80"_ba << u"\xdcf4\xdc90\xdc80\xdc80"_s
                                    << u"\uFFFD\uFFFD\uFFFD\uFFFD"_s;
    QTest::newRow("cut off at the end")
        << "a\xf0\x9f\x98"_ba << u"a\xdcf0\xdc9f\xdc98"_s << u"a\uFFFD\uFFFD\uFFFD"_s;
    QTest::newRow("cut off by ASCII") << "\xe2\x82.png"_ba << u"\xdce2\xdc82.png"_s << u"\uFFFD\uFFFD.png"_s;
    // U+1F4FF ends in the surrogate U+DCFF, which a stray 0xFF is held as too.
    QTest::newRow("stray byte after a pair ending alike")
        << "\xf0\x9f\x93\xbf\xff"_ba << u"\U0001F4FF\xdcff"_s << u"\U0001F4FF\uFFFD"_s;
}

void tst_NativeName::roundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(decodeFileName(bytes), text);
    QCOMPARE(encodeFileName(text), bytes);
    QCOMPARE(displayFileName(text), shown);
    QCOMPARE(encodeFileName(u"/in/"_s + text + u"/x"_s), "/in/"_ba + bytes + "/x"_ba); // within a path
}

void tst_NativeName::lookAlikeNamesStayApart()
{
    const QString stray = decodeFileName("\xff.png");
    const QString replacement = decodeFileName("\xef\xbf\xbd.png");
    QCOMPARE(displayFileName(stray), displayFileName(replacement));
    QVERIFY(stray != replacement);
    QCOMPARE(encodeFileName(stray), "\xff.png"_ba);
    QCOMPARE(encodeFileName(replacement), "\xef\xbf\xbd.png"_ba);
}

// Every string of one or two bytes, and many longer ones near the edges of UTF-8: each comes
// back unchanged, and no two give the same text.
void tst_NativeName::everyShortByteStringRoundTrips()
{
    QList<QByteArray> samples;
    // Counting starts at 1 because a file name can't contain a zero byte. The loops give 255 + 255
    // * 255 = 65280 samples.
    for (int first = 1; first < 256; ++first) {
        samples += QByteArray(1, char(first));
        for (int second = 1; second < 256; ++second)
            samples += QByteArray{char(first), char(second)};
    }
    // These bytes lie at the borders of the UTF-8 rules: 80 and BF bound the continuation bytes,
    // 8F/90 and 9F/A0 are second-byte limits after F4, F0, ED and E0, and C0, C1, F5 and FF never
    // occur in valid text.
    const QByteArray alphabet =
        "a\x7f\x80\x8f\x90\x9f\xa0\xbf\xc0\xc1\xc2\xdf\xe0\xed\xee\xef\xf0\xf4\xf5\xff"_ba;
    // The fixed seed makes each run test the same strings, which are 3 to 6 bytes long.
    QRandomGenerator random(12);
    for (int i = 0; i < 50000; ++i) {
        QByteArray bytes;
        for (int length = 3 + random.bounded(4); length > 0; --length)
            bytes += alphabet.at(random.bounded(int(alphabet.size())));
        samples += bytes;
    }
    // Random samples can repeat; with duplicates left in, the count of texts would fall short even
    // if no two names collided.
    QSet<QByteArray> distinct(samples.cbegin(), samples.cend());
    QSet<QString> texts;
    for (const QByteArray &bytes : distinct) {
        const QString text = decodeFileName(bytes);
        QCOMPARE(encodeFileName(text), bytes);
        texts.insert(text);
    }
    QCOMPARE(texts.size(), distinct.size());
}

void tst_NativeName::textFromElsewhereEncodesAsQtDoes_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("ASCII") << u"/tmp/a b.png"_s;
    QTest::newRow("non-ASCII") << u"/tmp/ünï ☺ 😀.png"_s;
    QTest::newRow("lone high surrogate") << u"a\xd800"_s;
    // Held bytes begin at 0x80 and so take U+DC80 to U+DCFF; U+DC7F lies just outside and counts
    // as ordinary text.
    QTest::newRow("lone low surrogate below the held bytes") << u"a\xdc7f"_s;
}

// Text that was never a listed name (typed, or from Qt) goes to the system as Qt would send it.
void tst_NativeName::textFromElsewhereEncodesAsQtDoes()
{
    QFETCH(QString, text);
    QCOMPARE(encodeFileName(text), QFile::encodeName(text));
}

QTEST_GUILESS_MAIN(tst_NativeName)
#include "tst_nativename.moc"
