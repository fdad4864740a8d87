#include <QTest>

#include "engine/run/runchecks.h"

using namespace Qt::StringLiterals;

// The refusal of selected files that would share an output: it names them and the way out.
class tst_RunChecks : public QObject {
    Q_OBJECT

private slots:
    void sharedOutputsNameTheWayOut_data();
    void sharedOutputsNameTheWayOut();
};

void tst_RunChecks::sharedOutputsNameTheWayOut_data()
{
    QTest::addColumn<QStringList>("names"); // each written to its name without its extension
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("absent");
    const QString selectOne = u"Select only one file of each name."_s;
    const QString allImages = u"pick \"All images\" in the Wildcard box"_s;
    QTest::newRow("two images") << QStringList{u"photo.tga"_s, u"photo.bmp"_s}
                                << QStringList{u"/out/photo.JPEG: photo.tga, photo.bmp"_s, selectOne}
                                << QStringList{allImages};
    QTest::newRow("a photo and its sidecar")
        << QStringList{u"IMG_0001.JPG"_s, u"IMG_0001.xmp"_s, u"IMG_0002.jpg"_s}
        << QStringList{u"/out/IMG_0001.JPEG: IMG_0001.JPG, IMG_0001.xmp"_s, selectOne,
                       u"no images (IMG_0001.xmp)"_s, allImages}
        << QStringList{u"IMG_0002"_s};
    QTest::newRow("many sidecars, a few named")
        << QStringList{u"a.jpg"_s, u"a.xmp"_s, u"b.jpg"_s, u"b.xmp"_s,
                       u"c.jpg"_s, u"c.xmp"_s, u"d.jpg"_s, u"d.thm"_s}
        << QStringList{u"(a.xmp, b.xmp, c.xmp...)"_s, allImages} << QStringList{u"d.thm"_s + u')'};
}

void tst_RunChecks::sharedOutputsNameTheWayOut()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, absent);
    QList<PlannedOutput> outputs;
    for (const QString &name : names)
        outputs += {name, u"/out/"_s + name.chopped(4) + u".JPEG"_s};
    const QString message = duplicateOutputsMessage(outputs);
    for (const QString &text : expected)
        QVERIFY2(message.contains(text), qPrintable(message));
    for (const QString &text : absent)
        QVERIFY2(!message.contains(text), qPrintable(message));
    QCOMPARE(duplicateOutputsMessage({{u"a.jpg"_s, u"/out/a.JPEG"_s}, {u"b.xmp"_s, u"/out/b.JPEG"_s}}),
             QString());
}

QTEST_APPLESS_MAIN(tst_RunChecks)
#include "tst_runchecks.moc"
