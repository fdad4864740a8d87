#include <QTest>

#include <algorithm>
#include <vector>

#include "engine/run/filegroups.h"

using namespace Qt::StringLiterals;

class tst_FileGroups : public QObject {
    Q_OBJECT

private slots:
    void plan_data();
    void plan();
    void manyFilesAreReadAsTheirTasksCome();
    void pixelsKeepLargePicturesApart_data();
    void pixelsKeepLargePicturesApart();
    void tasksWaitForTheSizesTheyNeed();
    void roundsOfTinyFiles_data();
    void roundsOfTinyFiles();
};

// With limits of the test's own: 256 KiB a small file, 40 files and 4 MiB a group.
void tst_FileGroups::plan_data()
{
    QTest::addColumn<QList<qint64>>("sizes");
    QTest::addColumn<bool>("grouping");
    QTest::addColumn<int>("converters");
    QTest::addColumn<QString>("tasks"); // first+count of each task
    const qint64 k = 1024;
    QTest::newRow("grouping off: one file a task")
        << QList<qint64>(3, 10 * k) << false << 4 << u"0+1 1+1 2+1"_s;
    QTest::newRow("shared evenly among the converters")
        << QList<qint64>(12, 10 * k) << true << 4 << u"0+3 3+3 6+3 9+3"_s;
    QTest::newRow("the last group takes the rest")
        << QList<qint64>(10, 10 * k) << true << 4 << u"0+3 3+3 6+3 9+1"_s;
    QTest::newRow("no more files than converters: alone")
        << QList<qint64>(4, 10 * k) << true << 4 << u"0+1 1+1 2+1 3+1"_s;
    QTest::newRow("more than maxFiles a converter: even rounds")
        << QList<qint64>(100, 10 * k) << true << 2 << u"0+25 25+25 50+25 75+25"_s;
    QTest::newRow("more than maxGroupBytes a converter: even rounds")
        << QList<qint64>(20, 250 * k) << true << 1 << u"0+10 10+10"_s;
    QList<qint64> uneven(17, 250 * k);
    uneven += QList<qint64>(23, 10 * k);
    QTest::newRow("a group ends before maxGroupBytes") << uneven << true << 1 << u"0+16 16+20 36+4"_s;
    QTest::newRow("a large file alone, between groups")
        << QList<qint64>{10 * k, 10 * k, 10 * k, 300 * k, 10 * k, 10 * k} << true << 2 << u"0+3 3+1 4+2"_s;
    QTest::newRow("at the size limit groups, past it alone")
        << QList<qint64>{256 * k, 256 * k, 256 * k + 1, 256 * k} << true << 1 << u"0+2 2+1 3+1"_s;
    QTest::newRow("unknown and empty sources alone")
        << QList<qint64>{10 * k, -1, 10 * k, 10 * k, 0, 10 * k} << true << 1 << u"0+1 1+1 2+2 4+1 5+1"_s;
}

void tst_FileGroups::plan()
{
    QFETCH(QList<qint64>, sizes);
    QFETCH(bool, grouping);
    QFETCH(int, converters);
    QStringList tasks;
    qsizetype next = 0;
    for (const FileTask &task :
         planFileTasks(sizes, grouping, converters, {256 * 1024, 40, 4 * 1024 * 1024})) {
        QCOMPARE(task.first, next); // every file once, in order
        next += task.count;
        tasks += u"%1+%2"_s.arg(task.first).arg(task.count);
    }
    QCOMPARE(next, sizes.size());
    QTEST(tasks.join(u' '), "tasks");
}

// A run of 100,000 files has its first task after reading the sizes of that task's files only,
// and every size once by its end; a run of few files has every size read at once.
void tst_FileGroups::manyFilesAreReadAsTheirTasksCome()
{
    for (const qsizetype files : {qsizetype(100000), qsizetype(1000)}) {
        std::vector<int> reads(static_cast<std::size_t>(files));
        FileTasks tasks(
            files,
            [&reads](qsizetype file) {
                ++reads[static_cast<std::size_t>(file)];
                return qint64(1024);
            },
            true, 15);
        const FileTask first = tasks.taskAt(0);
        const auto read = std::count_if(reads.cbegin(), reads.cend(), [](int n) { return n > 0; });
        QCOMPARE(read, files == 1000 ? files : qsizetype(first.count));
        // 100,000 files in 27 rounds of 15 groups (at most 250 files a group); 1,000 in one
        // round, as 3 would leave groups too small to pay for their starts.
        QCOMPARE(first.count, files == 1000 ? 67 : 247);
        for (qsizetype file = first.count; file < files; file += tasks.taskAt(file).count) {
        }
        QVERIFY(std::all_of(reads.cbegin(), reads.cend(), [](int n) { return n == 1; }));
    }
}

void tst_FileGroups::pixelsKeepLargePicturesApart_data()
{
    QTest::addColumn<QList<qint64>>("pixels"); // of sources of 10 KiB each
    QTest::addColumn<int>("converters");
    QTest::addColumn<QString>("tasks");
    const qint64 m = 1000 * 1000;
    QTest::newRow("small pictures group") << QList<qint64>(4, m) << 2 << u"0+2 2+2"_s;
    QTest::newRow("a 6000x6000 scan of 48 KB alone")
        << QList<qint64>{m, m, 36 * m, m, m} << 2 << u"0+2 2+1 3+2"_s;
    QTest::newRow("a header not known: alone") << QList<qint64>{m, 0, m, m} << 2 << u"0+1 1+1 2+2"_s;
    QTest::newRow("more than maxGroupPixels a converter: even rounds")
        << QList<qint64>(20, 2 * m) << 1 << u"0+7 7+7 14+6"_s;
}

// With the run's limits: 2 megapixels a small source and 16 a group.
void tst_FileGroups::pixelsKeepLargePicturesApart()
{
    QFETCH(QList<qint64>, pixels);
    QFETCH(int, converters);
    FileTasks tasks(
        pixels.size(), [&pixels](qsizetype file) { return SourceSize(10 * 1024, pixels[file]); }, true,
        converters);
    QStringList planned;
    for (qsizetype file = 0; file < pixels.size(); file += tasks.taskAt(file).count)
        planned += u"%1+%2"_s.arg(file).arg(tasks.taskAt(file).count);
    QTEST(planned.join(u' '), "tasks");
}

// A caller that learns the sizes as it goes: a few files need every size before the first
// task, many need only the first task's.
void tst_FileGroups::tasksWaitForTheSizesTheyNeed()
{
    const auto sized = [](qsizetype files) {
        return FileTasks(
            files, [](qsizetype) { return SourceSize(10 * 1024); }, true, 15);
    };
    QCOMPARE(sized(1000).sizesNeeded(0), 1000);
    FileTasks many = sized(100000);
    QCOMPARE(many.sizesNeeded(0), 247);
    QCOMPARE(many.taskAt(0).count, 204); // 2 MiB of 10 KiB files
    QCOMPARE(many.sizesNeeded(99990), 100000);
    QCOMPARE(FileTasks(10, {}, false, 15).sizesNeeded(0), 0);
}

void tst_FileGroups::roundsOfTinyFiles_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("firstGroup"); // on 15 converters
    QTest::newRow("a few: one round") << 200 << 14;
    QTest::newRow("2,000: one round still") << 2000 << 134;
    QTest::newRow("10,000: three rounds") << 10000 << 223;
    QTest::newRow("50,000: as many rounds as 250 a group needs") << 50000 << 239;
}

// The run's limits: a round more for many tiny files only where the wait of the first round's
// last group, for the turns before it, costs more than a start of each converter.
void tst_FileGroups::roundsOfTinyFiles()
{
    QFETCH(int, files);
    FileTasks tasks(
        files, [](qsizetype) { return SourceSize(1024, 32 * 32); }, true, 15);
    QTEST(static_cast<int>(tasks.taskAt(0).count), "firstGroup");
}

QTEST_GUILESS_MAIN(tst_FileGroups)
#include "tst_filegroups.moc"
