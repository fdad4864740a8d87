#include <QTest>

#include "engine/preview/previewplan.h"

using namespace Qt::StringLiterals;

class tst_PreviewPlan : public QObject {
    Q_OBJECT

private slots:
    void renderedCommandIsTheRunsAimedElsewhere_data();
    void renderedCommandIsTheRunsAimedElsewhere();
    void qtReadsFormat_data();
    void qtReadsFormat();
    void displayCopy();
    void sizeTexts_data();
    void sizeTexts();
    void steps();
};

void tst_PreviewPlan::renderedCommandIsTheRunsAimedElsewhere_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<OperationArgument>>("operations");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("nameTemplate");
    QTest::addColumn<QString>("output"); // the run's, shown in the preview's command line
    const OperationArgument flip{u"-flip"_s, {u"-flip"_s}};
    const OperationArgument scale{u"-scale 50%x50%"_s, {u"-scale"_s, u"50%x50%"_s}};
    const QString designed = u"{name}.{FORMAT}"_s;
    QTest::newRow("plain") << u"photo.tga"_s << QList<OperationArgument>{flip} << u"PNG"_s << designed
                           << u"/out/photo.PNG"_s;
    QTest::newRow("pattern characters")
        << u"a%d[1].tga"_s << QList<OperationArgument>{} << u"JPEG"_s << designed << u"/out/a%d[1].JPEG"_s;
    QTest::newRow("several, trailing blank")
        << u"b.tga"_s << QList<OperationArgument>{flip, scale} << u"TIFF "_s << designed << u"/out/b.TIFF"_s;
    QTest::newRow("a chosen name, in a subfolder")
        << u"2023/scan.jpeg"_s << QList<OperationArgument>{flip} << u"JPEG"_s << u"{base}_web.{ext}"_s
        << u"/out/2023/scan_web.jpg"_s;
}

void tst_PreviewPlan::renderedCommandIsTheRunsAimedElsewhere()
{
    QFETCH(QString, name);
    QFETCH(QList<OperationArgument>, operations);
    QFETCH(QString, format);
    QFETCH(QString, nameTemplate);
    QFETCH(QString, output);
    ConversionSettings settings{u"/in"_s, u"/out"_s, format, operations};
    settings.nameTemplate = nameTemplate;
    const FileCommand run = CommandComposer(settings).compose(name);
    const PreviewPlan plan = planPreview(settings, name, u"/tmp/p"_s);
    QCOMPARE(plan.logged.commandLine, run.commandLine);
    QCOMPARE(plan.logged.arguments, run.arguments);
    QCOMPARE(plan.logged.destinationPath, output);
    const QString trimmed = format.trimmed();
    QCOMPARE(plan.resultPath, u"/tmp/p/result."_s + trimmed);
    QCOMPARE(plan.target.arguments.mid(0, run.arguments.size() - 1),
             run.arguments.mid(0, run.arguments.size() - 1));
    QCOMPARE(plan.target.arguments.last(), trimmed + u":/tmp/p/result."_s + trimmed);
}

void tst_PreviewPlan::qtReadsFormat_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("reads");
    QTest::newRow("JPEG") << u"JPEG"_s << true;
    QTest::newRow("PNG") << u"PNG"_s << true;
    QTest::newRow("TIFF with its blank, reader has it") << u"TIFF "_s << true;
    QTest::newRow("TGA, reader lacks it") << u"TGA"_s << false;
    QTest::newRow("AVIF") << u"AVIF"_s << false;
    QTest::newRow("raw RGB") << u"RGB"_s << false;
    QTest::newRow("EPS") << u"EPS"_s << false;
}

void tst_PreviewPlan::qtReadsFormat()
{
    QFETCH(QString, format);
    QFETCH(bool, reads);
    const QList<QByteArray> reader{"png", "jpeg", "bmp", "tiff", "gif"};
    QCOMPARE(::qtReadsFormat(format, reader), reads);
}

void tst_PreviewPlan::displayCopy()
{
    QCOMPARE(displayCopyArguments(u"convert"_s, u"AVIF"_s, u"/t/result.AVIF"_s, u"/t/copy.png"_s),
             (QStringList{u"convert"_s, u"AVIF:/t/result.AVIF[0]"_s, u"PNG:/t/copy.png"_s}));
    QCOMPARE(displayCopyArguments(u"convert"_s, {}, u"/t/in.tga"_s, u"/t/copy.png"_s),
             (QStringList{u"convert"_s, u"/t/in.tga[0]"_s, u"PNG:/t/copy.png"_s}));
}

void tst_PreviewPlan::sizeTexts_data()
{
    QTest::addColumn<qint64>("before");
    QTest::addColumn<qint64>("after");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("change");
    QTest::newRow("smaller") << qint64(4000000) << qint64(1000000) << u"1.0 MB"_s << u"-75.0%"_s;
    QTest::newRow("larger") << qint64(1000) << qint64(1081) << u"1.1 kB"_s << u"+8.1%"_s;
    QTest::newRow("same") << qint64(500) << qint64(500) << u"500 bytes"_s << u"+0.0%"_s;
    QTest::newRow("empty source") << qint64(0) << qint64(1) << u"1 byte"_s << QString();
}

void tst_PreviewPlan::sizeTexts()
{
    QFETCH(qint64, before);
    QFETCH(qint64, after);
    QFETCH(QString, size);
    QFETCH(QString, change);
    QCOMPARE(fileSizeText(after), size);
    QCOMPARE(sizeChangeText(before, after), change);
}

void tst_PreviewPlan::steps()
{
    PreviewSteps steps;
    QVERIFY(steps.isEmpty());
    QCOMPARE(steps.position(), QString());
    steps.setFiles({u"a"_s, u"b"_s, u"c"_s});
    QCOMPARE(steps.current(), u"a"_s);
    QCOMPARE(steps.position(), u"1 of 3"_s);
    steps.previous(); // stays on the first
    QCOMPARE(steps.current(), u"a"_s);
    steps.next();
    steps.next();
    steps.next(); // stays on the last
    QCOMPARE(steps.position(), u"3 of 3"_s);
    QVERIFY(!steps.hasNext() && steps.hasPrevious());
    // The file shown stays while it is selected, wherever it moves to.
    steps.setFiles({u"c"_s, u"d"_s});
    QCOMPARE(steps.current(), u"c"_s);
    QCOMPARE(steps.position(), u"1 of 2"_s);
    steps.next();
    // Gone from the selection: the one at its place, or the last.
    steps.setFiles({u"c"_s});
    QCOMPARE(steps.current(), u"c"_s);
    steps.setFiles({});
    QVERIFY(steps.isEmpty());
}

QTEST_GUILESS_MAIN(tst_PreviewPlan)
#include "tst_previewplan.moc"
