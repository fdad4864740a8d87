#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

#include "app/programarguments.h"
#include "app/qtoptions.h"

using namespace Qt::StringLiterals;

class tst_ProgramArguments : public QObject {
    Q_OBJECT

private slots:
    void argumentsAreRead_data();
    void argumentsAreRead();
    void onlyRunNeedsNoWindow();
    void qtSeesNothingAfterTheEnd();
};

void tst_ProgramArguments::argumentsAreRead_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("jobs");
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<int>("errors");
    QTest::newRow("paths only") << QStringList{u"a.png"_s, u"-b.png"_s} << QString() << 0
                                << QStringList{u"a.png"_s, u"-b.png"_s} << 0;
    QTest::newRow("settings then paths") << QStringList{u"--settings"_s, u"web.pictomill"_s, u"a.png"_s}
                                         << u"web.pictomill"_s << 0 << QStringList{u"a.png"_s} << 0;
    QTest::newRow("a settings file handed over") << QStringList{u"a.png"_s, u"Web.Pictomill"_s}
                                                 << u"Web.Pictomill"_s << 0 << QStringList{u"a.png"_s} << 0;
    QTest::newRow("joined values") << QStringList{u"--settings=w"_s, u"--run"_s, u"--jobs=3"_s, u"d"_s}
                                   << u"w"_s << 3 << QStringList{u"d"_s} << 0;
    QTest::newRow("after the end, options are paths")
        << QStringList{u"--"_s, u"--settings"_s, u"--run"_s} << QString() << 0
        << QStringList{u"--settings"_s, u"--run"_s} << 0;
    QTest::newRow("settings without a value")
        << QStringList{u"--settings"_s, u"--"_s, u"a"_s} << QString() << 0 << QStringList{u"a"_s} << 1;
    QTest::newRow("jobs not a number")
        << QStringList{u"--settings"_s, u"s"_s, u"--run"_s, u"--jobs"_s, u"x"_s} << u"s"_s << 0
        << QStringList() << 1;
    QTest::newRow("jobs zero") << QStringList{u"--settings"_s, u"s"_s, u"--run"_s, u"--jobs=0"_s} << u"s"_s
                               << 0 << QStringList() << 1;
    QTest::newRow("run without settings")
        << QStringList{u"--run"_s, u"d"_s} << QString() << 0 << QStringList{u"d"_s} << 1;
    QTest::newRow("replace without run")
        << QStringList{u"--replace"_s, u"d"_s} << QString() << 0 << QStringList{u"d"_s} << 1;
}

void tst_ProgramArguments::argumentsAreRead()
{
    QFETCH(QStringList, arguments);
    const ProgramArguments line = readProgramArguments(arguments);
    QTEST(line.settingsFile, "settings");
    QTEST(line.jobs, "jobs");
    QTEST(line.paths, "paths");
    QTEST(int(line.errors.size()), "errors");
}

void tst_ProgramArguments::onlyRunNeedsNoWindow()
{
    QVERIFY(asksForRun({u"--settings"_s, u"s"_s, u"--run"_s, u"d"_s}));
    QVERIFY(!asksForRun({u"--settings"_s, u"s"_s, u"--"_s, u"--run"_s}));
    QVERIFY(!asksForRun({u"a.png"_s}));
}

// Qt takes "-style VALUE" wherever it stands: a file taken so is named; after "--" Qt sees
// nothing, so an argument there that looks like one of its options stays a path. The test's
// application object is made from these arguments (see main below).
namespace {
std::unique_ptr<QTemporaryDir> theDir;
std::unique_ptr<QtOptions> theOptions;
QString takenPath()
{
    return theDir->filePath(u"x.png"_s);
}
} // namespace

void tst_ProgramArguments::qtSeesNothingAfterTheEnd()
{
    QCOMPARE(theOptions->remaining(),
             (QStringList{u"--settings"_s, u"s"_s, u"--"_s, u"-style"_s, u"y.png"_s}));
    const QStringList taken = theOptions->takenPaths();
    QCOMPARE(taken.size(), 1);
    QVERIFY(taken.first().contains(takenPath()));
    QVERIFY(taken.first().contains(u"-style"_s));
}

int main(int argc, char *argv[])
{
    theDir = std::make_unique<QTemporaryDir>();
    QFile(takenPath()).open(QIODevice::WriteOnly);
    QByteArray given[] = {argv[0],  "-style", QFile::encodeName(takenPath()), "--settings", "s", "--",
                          "-style", "y.png"};
    std::vector<char *> pointers;
    for (QByteArray &argument : given)
        pointers.push_back(argument.data());
    theOptions = std::make_unique<QtOptions>(int(pointers.size()), pointers.data());
    int status = 0;
    {
        QApplication app(theOptions->argc(), theOptions->argv());
        tst_ProgramArguments test;
        // The test's own arguments (a test function's name, -v2...) still reach Qt Test.
        status = QTest::qExec(&test, argc, argv);
    }
    theOptions.reset();
    theDir.reset();
    return status;
}

#include "tst_programarguments.moc"
