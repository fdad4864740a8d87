#include "engine/commands/catalogue.h"
#include "engine/commands/resizegeometry.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The catalogue's arguments handed to the real ImageMagick, with their effect read back by
// identify.
class tst_OperationsConvert : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void eachOperationSucceeds_data();
    void eachOperationSucceeds();
    void severalOperationsShowInTheFile();
    void resizeGivesTheSizeAsked_data();
    void resizeGivesTheSizeAsked();
    void commentLandsAsTyped_data();
    void commentLandsAsTyped();
    void offeredValuesKeepTheImageViewable_data();
    void offeredValuesKeepTheImageViewable();
    void transparentTakesTheChosenGrey();

private:
    QString run(const QString &program, const QStringList &arguments);
    QString convert(const QStringList &operations, const QString &input = {});
    QString identify(const QString &format, const QString &file, const QStringList &settings = {});

    QTemporaryDir m_dir;
    QString m_input;
    QString m_errors; // what the last program run wrote to its standard error
};

namespace {

QStringList argumentsOf(const char *rowText, const QStringList &answers = {})
{
    const CatalogueRow *row = findCatalogueRow(QString::fromLatin1(rowText));
    if (!row)
        qFatal("no catalogue row %s", rowText);
    return buildOperationArgument(*row, answers).arguments;
}

QStringList argumentsOf(const char *rowText, qint32 value)
{
    return buildOperationArgument(*findCatalogueRow(QString::fromLatin1(rowText)), value).arguments;
}

} // namespace

QString tst_OperationsConvert::run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        qWarning().noquote() << program << arguments.join(u' ') << process.readAllStandardError();
        return u"<failed>"_s;
    }
    m_errors = QString::fromUtf8(process.readAllStandardError());
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString tst_OperationsConvert::convert(const QStringList &operations, const QString &input)
{
    const QString output = m_dir.filePath(u"out.png"_s);
    QFile::remove(output);
    if (run(u"convert"_s,
            QStringList{input.isEmpty() ? m_input : input} + operations + QStringList{u"PNG:"_s + output})
        == u"<failed>"_s)
        return {};
    return QFile::exists(output) ? output : QString();
}

QString tst_OperationsConvert::identify(const QString &format, const QString &file,
                                        const QStringList &settings)
{
    return run(u"identify"_s, settings + QStringList{u"-format"_s, format, file});
}

void tst_OperationsConvert::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_input = m_dir.filePath(u"in.png"_s);
    QCOMPARE(run(u"convert"_s, {u"-size"_s, u"64x48"_s, u"gradient:red-blue"_s, m_input}), QString());
    QCOMPARE(identify(u"%w %h"_s, m_input), u"64 48"_s);
}

// Every row of the catalogue, answered as a user would (a value row with its start value, a
// text row with plain numbers), must give arguments the real converter accepts. The few rows
// whose arguments are known to be odd are checked with other answers too.
void tst_OperationsConvert::eachOperationSucceeds_data()
{
    QTest::addColumn<QStringList>("operations");
    for (const CatalogueRow &row : operationCatalogue()) {
        const QString name = row.text.toString();
        OperationArgument argument;
        // A bevel must be narrower than half the image, which the small test image is not
        // for the start value of -raise.
        if (name == u"-raise"_s)
            argument = buildOperationArgument(row, 10);
        else if (row.rule == OperationRule::Value)
            argument = buildOperationArgument(row, qint32(row.start));
        else if (row.rule == OperationRule::Size)
            argument = buildOperationArgument(row, QStringList{u"32x>"_s});
        else if (row.rule == OperationRule::Fill)
            argument = buildOperationArgument(row, {u"40"_s, u"20"_s, u"NorthEast"_s});
        else if (row.rule == OperationRule::Choice)
            argument = buildChoiceArgument(row, true);
        else
            argument = buildOperationArgument(row, QStringList(row.promptCount, u"32"_s));
        QTest::newRow(qPrintable(name)) << argument.arguments;
    }
    QTest::newRow("-comment empty") << argumentsOf("-comment", {QString()});
    QTest::newRow("-sample percent") << argumentsOf("-sample", {u"50%"_s, u"50%"_s});
    QTest::newRow("-strip unticked") << buildChoiceArgument(*findCatalogueRow(u"-strip"), false).arguments;
}

void tst_OperationsConvert::eachOperationSucceeds()
{
    QFETCH(QStringList, operations);
    QVERIFY2(!convert(operations).isEmpty(), qPrintable(operations.join(u' ')));
}

void tst_OperationsConvert::severalOperationsShowInTheFile()
{
    const QStringList operations = argumentsOf("-rotate", 90) + argumentsOf("-colors", 2)
                                   + argumentsOf("-density", {u"200"_s, u"300"_s})
                                   + argumentsOf("-comment", {u"two words 100%"_s});
    const QString output = convert(operations);
    QVERIFY(!output.isEmpty());
    QCOMPARE(identify(u"%x %y %w %h"_s, output, {u"-units"_s, u"PixelsPerInch"_s}), u"300 200 48 64"_s);
    QVERIFY(identify(u"%k"_s, output).toInt() <= 2);
    QCOMPARE(identify(u"%c"_s, output), u"two words 100%"_s);
}

void tst_OperationsConvert::resizeGivesTheSizeAsked_data()
{
    QTest::addColumn<QStringList>("operations");
    QTest::addColumn<QString>("size");
    QTest::newRow("-scale percent") << argumentsOf("-scale", {u"50%"_s, u"50%"_s}) << u"150 100"_s;
    QTest::newRow("-sample percent") << argumentsOf("-sample", {u"50%"_s, u"50%"_s}) << u"150 100"_s;
    QTest::newRow("-scale pixels") << argumentsOf("-scale", {u"60"_s, u"40"_s}) << u"60 40"_s;
    QTest::newRow("-sample pixels, aspect kept")
        << argumentsOf("-sample", {u"150"_s, u"200"_s}) << u"150 100"_s;

    // The resize prompt's answers (width, height, only shrink) on an image of 300 x 200.
    const auto resize = [](const char *tag, const char *width, const char *height, bool onlyShrink,
                           const char *size) {
        const ResizeGeometry geometry =
            composeResizeGeometry(QString::fromLatin1(width), QString::fromLatin1(height), onlyShrink);
        QVERIFY2(geometry.isValid(), tag);
        QTest::newRow(tag) << argumentsOf("-resize", {geometry.geometry}) << QString::fromLatin1(size);
    };
    resize("-resize width only", "150", "", true, "150 100");
    resize("-resize height only", "", "50", true, "75 50");
    resize("-resize both: fits within", "150", "50", true, "75 50");
    resize("-resize percentage", "50%", "", true, "150 100");
    resize("-resize height percentage", "", "50%", false, "150 100");
    resize("-resize only shrink, smaller image", "600", "", true, "300 200");
    resize("-resize only shrink, larger image", "100", "100", true, "100 67");
    resize("-resize any size, smaller image", "600", "", false, "600 400");
}

void tst_OperationsConvert::resizeGivesTheSizeAsked()
{
    QFETCH(QStringList, operations);
    const QString input = m_dir.filePath(u"wide.png"_s);
    if (!QFile::exists(input))
        QCOMPARE(run(u"convert"_s, {u"-size"_s, u"300x200"_s, u"gradient:red-blue"_s, input}), QString());
    const QString output = convert(operations, input);
    QVERIFY(!output.isEmpty());
    QTEST(identify(u"%w %h"_s, output), "size");
}

void tst_OperationsConvert::commentLandsAsTyped_data()
{
    QTest::addColumn<QString>("comment");
    QTest::newRow("percent escapes") << u"%w x %h %[w] %%"_s;
    QTest::newRow("backslashes") << u"a\\nb \\\\ end\\"_s;
    // A leading "@" would otherwise name a file whose contents become the comment.
    const QString named = m_dir.filePath(u"named.txt"_s);
    QFile file(named);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("not the comment") > 0);
    file.close();
    QTest::newRow("leading at") << u"@"_s + named;
    QTest::newRow("leading blanks") << u"  indented"_s;
    QTest::newRow("non-ASCII") << u"Grüße ☺"_s;
}

void tst_OperationsConvert::commentLandsAsTyped()
{
    QFETCH(QString, comment);
    const QString output = convert(argumentsOf("-comment", {comment}));
    QVERIFY(!output.isEmpty());
    QCOMPARE(identify(u"%c"_s, output), comment);
}

// Accepting the value a row offers must not ruin the image: it changes it (or leaves it) and
// keeps it viewable, neither all black nor all white.
void tst_OperationsConvert::offeredValuesKeepTheImageViewable_data()
{
    QTest::addColumn<QString>("row");
    for (const char *row : {"-modulate", "-gamma", "-transparent"})
        QTest::newRow(row) << QString::fromLatin1(row);
}

void tst_OperationsConvert::offeredValuesKeepTheImageViewable()
{
    QFETCH(QString, row);
    const CatalogueRow *found = findCatalogueRow(row);
    const QString output = convert(buildOperationArgument(*found, qint32(found->start)).arguments);
    QVERIFY(!output.isEmpty());
    QCOMPARE(m_errors, QString());
    const double mean = identify(u"%[fx:mean]"_s, output).toDouble();
    QVERIFY2(mean > 0.05 && mean < 0.95, qPrintable(QString::number(mean)));
}

// The slider's grey level is the colour made transparent: that grey goes, black stays opaque, and
// the converter has nothing to complain about.
void tst_OperationsConvert::transparentTakesTheChosenGrey()
{
    const QString input = m_dir.filePath(u"greys.png"_s);
    QCOMPARE(run(u"convert"_s, {u"-size"_s, u"2x1"_s, u"xc:black"_s, u"-fill"_s, u"rgb(128,128,128)"_s,
                                u"-draw"_s, u"point 1,0"_s, input}),
             QString());
    const QString output = convert(argumentsOf("-transparent", 128), input);
    QVERIFY(!output.isEmpty());
    QCOMPARE(m_errors, QString());
    QCOMPARE(identify(u"%[fx:p{0,0}.a] %[fx:p{1,0}.a]"_s, output), u"1 0"_s);
}

QTEST_GUILESS_MAIN(tst_OperationsConvert)
#include "tst_operationsconvert.moc"
