/*
 * Checks the rules that tie operations for web output to the save format, to an installed colour
 * profile and to a size cap, and the limits on the answers typed for them. The operations come
 * from the real catalogue through row() and stripKeepingProfile(), so the tests also depend on its
 * rows and on the arguments built from them. The cap is followed from the answer in kilobytes to
 * bytes, and on to the words said about a finished file.
 */
#include "engine/commands/webchecks.h"

#include <QTemporaryDir>
#include <QTest>

#include "engine/commands/answerrule.h"
#include "engine/commands/catalogue.h"

using namespace Qt::StringLiterals;

// What the rows for web output need of the other settings before a run starts, and the cap
// a command carries.
class tst_WebChecks : public QObject {
    Q_OBJECT

private slots:
    void problems_data();
    void problems();
    void capFromArguments_data();
    void capFromArguments();
    void overCapLine();
    void answers_data();
    void answers();
};

namespace {

// The text has to name a row of the catalogue: the result of the search is used without a check.
OperationArgument row(const char *text, const QStringList &answers = {})
{
    return buildOperationArgument(*findCatalogueRow(QString::fromLatin1(text)), answers);
}

OperationArgument stripKeepingProfile()
{
    return buildChoiceArgument(*findCatalogueRow(u"-strip"), true);
}

} // namespace

void tst_WebChecks::problems_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QList<OperationArgument>>("operations");
    QTest::addColumn<bool>("profileInstalled");
    QTest::addColumn<QString>("said"); // in the one problem; empty: none
    const QList<OperationArgument> cap{row("-define", {u"200"_s})};
    QTest::newRow("cap to JPEG") << u"JPEG"_s << cap << true << QString();
    QTest::newRow("cap to WEBP") << u"WEBP"_s << cap << true << QString();
    QTest::newRow("cap to PNG") << u"PNG"_s << cap << true << u"the save format is PNG"_s;
    // The blank after the format must not hide it or reach the message, which says "TIFF:" with
    // nothing between.
    QTest::newRow("cap to TIFF with its blank") << u"TIFF "_s << cap << true << u"format is TIFF:"_s;
    QTest::newRow("sRGB installed") << u"PNG"_s << QList{row("-profile")} << true << QString();
    QTest::newRow("sRGB missing") << u"PNG"_s << QList{row("-profile")} << false
                                  << u"install Debian's package icc-profiles-free"_s;
    QTest::newRow("profile kept in JPEG") << u"JPEG"_s << QList{stripKeepingProfile()} << true << QString();
    QTest::newRow("profile kept in PNG") << u"PNG"_s << QList{stripKeepingProfile()} << true
                                         << u"writes PNG files with the photo's EXIF data"_s;
    QTest::newRow("profile kept in MIFF") << u"MIFF"_s << QList{stripKeepingProfile()} << true << u"MIFF"_s;
    QTest::newRow("all stripped in PNG")
        << u"PNG"_s << QList{buildChoiceArgument(*findCatalogueRow(u"-strip"), false)} << true << QString();
}

void tst_WebChecks::problems()
{
    QFETCH(QString, format);
    QFETCH(QList<OperationArgument>, operations);
    QFETCH(bool, profileInstalled);
    QFETCH(QString, said);
    QTemporaryDir dir;
    const QString profile = dir.filePath(u"sRGB.icc"_s);
    if (profileInstalled) {
        // The file is closed at the end of this block, before the check looks for it. Its three
        // bytes are no real profile; that it exists is enough for these rows.
        QFile file(profile);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("icc") == 3);
    }
    const QStringList problems = webRowProblems({u"in"_s, u"out"_s, format, operations}, profile);
    // The count is exact, so a row that expects one problem also fails when a second one is
    // reported.
    QCOMPARE(problems.size(), said.isEmpty() ? 0 : 1);
    if (!said.isEmpty())
        QVERIFY2(problems.first().contains(said), qPrintable(problems.first()));
}

void tst_WebChecks::capFromArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<qint64>("cap"); // -1: none
    // A kilobyte is 1000 bytes here, not 1024: the answer 200 becomes a cap of 200000.
    QTest::newRow("the row's") << row("-define", {u"200"_s}).arguments << qint64(200000);
    QTest::newRow("in a whole command")
        << (QStringList{u"convert"_s, u"a.jpg"_s} + row("-define", {u"1"_s}).arguments
            + QStringList{u"JPEG:b.JPEG"_s})
        << qint64(1000);
    QTest::newRow("none") << QStringList{u"convert"_s, u"-strip"_s} << qint64(-1);
    QTest::newRow("a define without a number")
        << QStringList{u"-define"_s, u"jpeg:extent=big"_s} << qint64(-1);
    // The text counts only as the value of a -define before it; alone it may be a file's name.
    QTest::newRow("a file named like it") << QStringList{u"jpeg:extent=100"_s} << qint64(-1);
}

void tst_WebChecks::capFromArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(qint64, cap);
    QCOMPARE(sizeCapBytes(arguments).value_or(-1), cap);
}

void tst_WebChecks::overCapLine()
{
    // The cap itself is still allowed: 200000 bytes are within 200 KB, and one byte more is over.
    QCOMPARE(sizeCapNote({row("-define", {u"200"_s})}, 200000), u"within the cap of 200 KB"_s);
    // The row with the cap comes second here, so it has to be found wherever it stands among the
    // operations.
    QCOMPARE(sizeCapNote({row("-flip"), row("-define", {u"200"_s})}, 200001), u"over the cap of 200 KB"_s);
    QCOMPARE(sizeCapNote({row("-flip")}, 200001), QString());
    QCOMPARE(::overCapLine(u"a.JPEG"_s, 200000, 200000), QString());
    // The size is given in whole kilobytes and then exactly: 312345 bytes read as 312 KB.
    QCOMPARE(
        ::overCapLine(u"a.JPEG"_s, 312345, 200000),
        u"a.JPEG is 312 KB (312345 bytes), over the cap of 200 KB: ImageMagick could not make it smaller"_s);
}

void tst_WebChecks::answers_data()
{
    QTest::addColumn<int>("rule");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("usable");
    // The rule travels through the table as an int and is turned back into an AnswerRule in
    // answers().
    const int pixels = int(AnswerRule::Pixels), kilobytes = int(AnswerRule::Kilobytes);
    QTest::newRow("pixels") << pixels << u"1200"_s << true;
    QTest::newRow("no pixels") << pixels << u"0"_s << false;
    QTest::newRow("too many pixels") << pixels << u"65536"_s << false;
    QTest::newRow("a percentage is no size to fill") << pixels << u"50%"_s << false;
    QTest::newRow("blank") << pixels << u" 12"_s << false;
    QTest::newRow("empty") << pixels << QString() << false;
    QTest::newRow("kilobytes") << kilobytes << u"200"_s << true;
    // The largest cap accepted, in kilobytes; the next row is one above it. For pixels, 65536 is
    // already too many.
    QTest::newRow("a gigabyte") << kilobytes << u"1000000"_s << true;
    QTest::newRow("beyond") << kilobytes << u"1000001"_s << false;
    QTest::newRow("signed") << kilobytes << u"+200"_s << false;
    QTest::newRow("with a unit") << kilobytes << u"200KB"_s << false;
}

void tst_WebChecks::answers()
{
    QFETCH(int, rule);
    QFETCH(QString, answer);
    QTEST(isValidAnswer(AnswerRule(rule), answer), "usable");
}

// No application object is made, so nothing tested here may need an event loop.
QTEST_APPLESS_MAIN(tst_WebChecks)
#include "tst_webchecks.moc"
