#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "engine/run/sourcesurvey.h"

class tst_SourceSurvey : public QObject {
    Q_OBJECT

private slots:
    void everyFileIsWeighedOnce_data();
    void everyFileIsWeighedOnce();
};

void tst_SourceSurvey::everyFileIsWeighedOnce_data()
{
    QTest::addColumn<int>("files");
    QTest::newRow("fewer files than threads") << 3;
    QTest::newRow("many files, not a multiple of the threads") << 403;
}

// Files of other sizes each, every 7th too large to read and every 5th not converted: what is
// known at any time is every size of the files before it, and in the end every file's.
void tst_SourceSurvey::everyFileIsWeighedOnce()
{
    QFETCH(int, files);
    QTemporaryDir folder;
    // A 1x1 TGA, and as many bytes again as the file's number after it.
    static constexpr char Tga[] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 24, 0, 0, 0, 0};
    const auto path = [&](qsizetype file) { return folder.filePath(QStringLiteral("%1.tga").arg(file)); };
    const auto bytes = [](qsizetype file) { return qint64(sizeof Tga) + (file % 7 == 6 ? 4096 : file); };
    for (int file = 0; file < files; ++file) {
        QFile out(path(file));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(Tga, sizeof Tga);
        out.write(QByteArray(bytes(file) - qint64(sizeof Tga), 'x'));
    }
    SourceSurvey survey(
        files, [&](qsizetype file) { return file % 5 == 4 ? QString() : path(file); }, 1024);
    QSignalSpy told(&survey, &SourceSurvey::surveyed);
    const auto checkKnown = [&] {
        for (qsizetype file = 0; file < survey.known(); ++file) {
            const SourceSize size = survey.size(file);
            const bool converted = file % 5 != 4;
            QCOMPARE(size.bytes, converted ? bytes(file) : 0);
            QCOMPARE(size.pixels, converted && bytes(file) <= 1024 ? 1 : 0);
        }
    };
    connect(&survey, &SourceSurvey::surveyed, this, checkKnown);
    survey.start();
    QTRY_COMPARE(survey.known(), qsizetype(files));
    checkKnown();
}

QTEST_GUILESS_MAIN(tst_SourceSurvey)
#include "tst_sourcesurvey.moc"
