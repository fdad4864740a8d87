#include <QTest>

#include "engine/commands/catalogue.h"
#include "engine/settings/operationanswers.h"
#include "engine/settings/settingsfile.h"

using namespace Qt::StringLiterals;

namespace {

// Every format is writable but "PDF"; "NOPE" is none of the list.
QString formatProblem(const QString &format)
{
    if (format == u"PDF"_s)
        return u"PDF cannot be written"_s;
    return format == u"NOPE"_s ? u"NOPE is no format"_s : QString();
}

SettingsFileRead readText(const QByteArray &text)
{
    return readSettingsFile(text, formatProblem);
}

} // namespace

class tst_SettingsFile : public QObject {
    Q_OBJECT

private slots:
    void answersAreHeldToThePromptRules_data();
    void answersAreHeldToThePromptRules();
    void everySettingSurvivesARoundTrip();
    void refusalsNameTheirProblem_data();
    void refusalsNameTheirProblem();
    void everyProblemIsNamedAtOnce();
};

void tst_SettingsFile::answersAreHeldToThePromptRules_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("arguments"); // empty: refused
    QTest::newRow("flag") << u"-flip"_s << QStringList() << QStringList{u"-flip"_s};
    QTest::newRow("flag with an answer") << u"-flip"_s << QStringList{u"1"_s} << QStringList();
    QTest::newRow("value in range") << u"-blur"_s << QStringList{u"100"_s}
                                    << QStringList{u"-blur"_s, u"100"_s};
    QTest::newRow("value above its slider") << u"-blur"_s << QStringList{u"101"_s} << QStringList();
    QTest::newRow("value below its slider") << u"-blur"_s << QStringList{u"0"_s} << QStringList();
    QTest::newRow("value not whole") << u"-blur"_s << QStringList{u"2.5"_s} << QStringList();
    QTest::newRow("value missing") << u"-blur"_s << QStringList() << QStringList();
    QTest::newRow("texts") << u"-density"_s << QStringList{u"300"_s, u"72.5"_s}
                           << QStringList{u"-units"_s, u"PixelsPerInch"_s, u"-density"_s, u"72.5x300"_s};
    QTest::newRow("text its box refuses") << u"-density"_s << QStringList{u"300"_s, u"0"_s} << QStringList();
    QTest::newRow("one text short") << u"-density"_s << QStringList{u"300"_s} << QStringList();
    QTest::newRow("size text") << u"-scale"_s << QStringList{u"50%"_s, u"50%"_s}
                               << QStringList{u"-scale"_s, u"50%x50%"_s};
    QTest::newRow("size text of no size") << u"-scale"_s << QStringList{u"-5"_s, u"5"_s} << QStringList();
    QTest::newRow("geometry, width only")
        << u"-resize"_s << QStringList{u"1920x>"_s} << QStringList{u"-resize"_s, u"1920x>"_s};
    QTest::newRow("geometry, both") << u"-resize"_s << QStringList{u"640x480"_s}
                                    << QStringList{u"-resize"_s, u"640x480"_s};
    QTest::newRow("geometry, percentage")
        << u"-resize"_s << QStringList{u"50%"_s} << QStringList{u"-resize"_s, u"50%"_s};
    QTest::newRow("geometry of no size") << u"-resize"_s << QStringList{u"0x>"_s} << QStringList();
    QTest::newRow("geometry the prompt never gives")
        << u"-resize"_s << QStringList{u"50%x20%"_s} << QStringList();
    QTest::newRow("geometry empty") << u"-resize"_s << QStringList{QString()} << QStringList();
}

void tst_SettingsFile::answersAreHeldToThePromptRules()
{
    QFETCH(QString, row);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, arguments);
    const AnsweredOperation answered = operationFromAnswers(*findCatalogueRow(row), answers);
    if (arguments.isEmpty()) {
        QVERIFY(!answered.argument);
        QVERIFY2(answered.problem.startsWith(row + u':'), qPrintable(answered.problem));
    } else {
        QVERIFY2(answered.argument, qPrintable(answered.problem));
        QCOMPARE(answered.argument->arguments, arguments);
        QCOMPARE(answered.argument->answers, answers);
    }
}

void tst_SettingsFile::everySettingSurvivesARoundTrip()
{
    SettingsFile settings;
    settings.operations = {{u"-auto-orient"_s, {}},
                           {u"-blur"_s, {u"7"_s}},
                           {u"-comment"_s, {u"\"quoted\" 100% \\ é"_s}},
                           {u"-density"_s, {u"300"_s, u"72.5"_s}},
                           {u"-extent"_s, {u"1200"_s, u"630"_s, u"North"_s}},
                           {u"-resize"_s, {u"1920x>"_s}},
                           {u"-strip"_s, {u"yes"_s}}};
    settings.saveFormat = u"JPEG"_s;
    settings.wildcard = u"*.jpg;*.jpeg"_s;
    settings.useDestinationFolder = true;
    settings.destinationFolder = u"/srv/web out"_s;
    settings.useAllCores = true;
    settings.nameTemplate = u"{base}_web.{ext}"_s;
    settings.includeSubfolders = true;
    settings.keepFileDates = true;
    const SettingsFileRead read = readText(writeSettingsFile(settings));
    QVERIFY2(read.isGood(), qPrintable(read.problems.join(u'\n')));
    QCOMPARE(read.settings, settings);
    QCOMPARE(read.arguments.size(), settings.operations.size());
    QCOMPARE(read.arguments.at(1).arguments, (QStringList{u"-blur"_s, u"7"_s}));

    SettingsFile bare; // what was not saved stays unset: the window keeps its own
    QCOMPARE(readText(writeSettingsFile(bare)).settings, bare);
}

void tst_SettingsFile::refusalsNameTheirProblem_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("named");
    QTest::newRow("no JSON") << "a picture, not settings"_ba << u"no settings file"_s;
    QTest::newRow("JSON of something else") << R"({"name": "x"})"_ba << u"no settings file"_s;
    QTest::newRow("a newer version") << R"({"pictomill settings": 2})"_ba << u"version 2"_s;
    QTest::newRow("unknown row") << R"({"pictomill settings": 1, "operations": [{"row": "-sparkle"}]})"_ba
                                 << u"-sparkle"_s;
    QTest::newRow("answer out of range")
        << R"({"pictomill settings": 1, "operations": [{"row": "-blur", "answers": [500]}]})"_ba
        << u"-blur"_s;
    QTest::newRow("answer neither text nor number")
        << R"({"pictomill settings": 1, "operations": [{"row": "-blur", "answers": [true]}]})"_ba
        << u"-blur"_s;
    QTest::newRow("row twice")
        << R"({"pictomill settings": 1, "operations": [{"row": "-flip"}, {"row": "-flip"}]})"_ba
        << u"twice"_s;
    QTest::newRow("format not writable")
        << R"({"pictomill settings": 1, "save format": "PDF"})"_ba << u"PDF cannot be written"_s;
    QTest::newRow("format unknown") << R"({"pictomill settings": 1, "save format": "NOPE"})"_ba << u"NOPE"_s;
    QTest::newRow("misspelt key") << R"({"pictomill settings": 1, "wildcrad": "*.png"})"_ba << u"wildcrad"_s;
    QTest::newRow("name template naming nothing")
        << R"({"pictomill settings": 1, "name template": "{nosuch}"})"_ba << u"name template"_s;
    QTest::newRow("box not true or false")
        << R"({"pictomill settings": 1, "use all cores": "yes"})"_ba << u"use all cores"_s;
}

void tst_SettingsFile::refusalsNameTheirProblem()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, named);
    const SettingsFileRead read = readText(text);
    QCOMPARE(read.problems.size(), 1);
    QVERIFY2(read.problems.first().contains(named), qPrintable(read.problems.first()));
}

void tst_SettingsFile::everyProblemIsNamedAtOnce()
{
    const SettingsFileRead read = readText(R"({"pictomill settings": 1,
        "operations": [{"row": "-sparkle"}, {"row": "-flip"}, {"row": "-resize", "answers": ["0x0"]}],
        "save format": "PDF"})"_ba);
    QCOMPARE(read.problems.size(), 3);
}

QTEST_APPLESS_MAIN(tst_SettingsFile)
#include "tst_settingsfile.moc"
