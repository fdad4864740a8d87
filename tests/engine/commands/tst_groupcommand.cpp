#include <QTest>

#include "engine/commands/groupcommand.h"
#include "engine/run/filegroups.h"

using namespace Qt::StringLiterals;

class tst_GroupCommand : public QObject {
    Q_OBJECT

private slots:
    void composition_data();
    void composition();
    void refused_data();
    void refused();
    void operationsGroup();
};

namespace {

QList<QStringList> vectors(std::initializer_list<const char *> lines)
{
    QList<QStringList> list;
    for (const char *line : lines)
        list += QString::fromUtf8(line).split(u' ', Qt::SkipEmptyParts);
    return list;
}

} // namespace

void tst_GroupCommand::composition_data()
{
    QTest::addColumn<QList<QStringList>>("files");
    QTest::addColumn<QString>("group");
    const QString end = u"xc:none null:"_s;
    QTest::newRow("one file, no operations")
        << vectors({"convert /in/a.tga PNG:/out/.p-1.PNG"})
        << u"convert -respect-parentheses ( /in/a.tga -write PNG:/out/.p-1.PNG -delete 0--1 ) "_s + end;
    QTest::newRow("each file its own operations and output, in order")
        << vectors({"convert /in/a.tga -blur 2 -flip PNG:/out/.p-1.PNG",
                    "convert /t/x/in.tga -units PixelsPerInch -density 300x200 JPEG:/t/o/out.JPEG"})
        << u"convert -respect-parentheses ( /in/a.tga -blur 2 -flip -write PNG:/out/.p-1.PNG -delete 0--1 ) "
           "( /t/x/in.tga -units PixelsPerInch -density 300x200 -write JPEG:/t/o/out.JPEG -delete 0--1 ) "_s
               + end;
}

void tst_GroupCommand::composition()
{
    QFETCH(QList<QStringList>, files);
    QVERIFY(canGroup(files));
    QTEST(groupArguments(files).join(u' '), "group");
}

void tst_GroupCommand::refused_data()
{
    QTest::addColumn<QList<QStringList>>("files");
    QTest::newRow("no files") << QList<QStringList>{};
    QTest::newRow("no output") << vectors({"convert /in/a.tga"});
    QTest::newRow("another program") << vectors({"convert /a PNG:/b", "magick /c PNG:/d"});
    QTest::newRow("a lone parenthesis") << vectors({"convert /a PNG:/b", "convert /c -set comment ) PNG:/d"});
}

void tst_GroupCommand::refused()
{
    QFETCH(QList<QStringList>, files);
    QVERIFY(!canGroup(files));
    QVERIFY(groupArguments(files).isEmpty());
}

// An argument of its own, not a part of one (a comment's text may say "-enhance").
void tst_GroupCommand::operationsGroup()
{
    QVERIFY(::operationsGroup({u"-blur"_s, u"2"_s, u"-flip"_s}));
    QVERIFY(::operationsGroup({}));
    QVERIFY(!::operationsGroup({u"-flip"_s, u"-enhance"_s}));
    QVERIFY(::operationsGroup({u"-set"_s, u"comment"_s, u"-enhance it"_s}));
    QVERIFY(formatGroups(u"PNG"_s));
    QVERIFY(!formatGroups(u"UYVY"_s) && !formatGroups(u"pal"_s));
}

QTEST_GUILESS_MAIN(tst_GroupCommand)
#include "tst_groupcommand.moc"
