#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

#include "engine/files/standins.h"
#include "engine/formats/formatprobe.h"
#include "support/environment.h"
#include "support/processes.h"

using namespace Qt::StringLiterals;

namespace {

// Rows as the save-format list shows them: one stands twice, one ends in a blank.
const QStringList Formats{u"PNG"_s, u"PWP"_s, u"RW"_s, u"TIFF "_s, u"RW"_s};

FormatProbeResult resultOf(const QSignalSpy &spy)
{
    return spy.constFirst().constFirst().value<FormatProbeResult>();
}

} // namespace

class tst_FormatProbe : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void refusedFormatIsTheOnlyUnwritableOne();
    void failuresWithoutWords_data();
    void failuresWithoutWords();
    void noConverterOnPath();
    void magickAloneIsProbed();
    void stoppingKillsTheTrials();
    void stuckTrialIsLeftUndecided();
    void moreFormatsThanCores();
    void temporaryFolderReadAsAPatternIsPassedBy();
    void reasonReadsPlainly_data();
    void reasonReadsPlainly();

private:
    // Runs a probe of `formats` to its end.
    FormatProbeResult probe(const QStringList &formats = Formats, int trialTimeoutMs = 0);
    QStringList leftInTemp() const;

    std::unique_ptr<ScopedEnvironment> m_environment;
    std::unique_ptr<QTemporaryDir> m_temp; // the probe's TMPDIR
    QString m_log;
};

void tst_FormatProbe::init()
{
    m_temp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_temp->isValid());
    m_log = m_temp->filePath(u"calls.log"_s);
    m_environment = std::make_unique<ScopedEnvironment>();
    m_environment->putFirstOnPath(QStringLiteral(FAKECONVERT_DIR));
    m_environment->set("FAKECONVERT_LOG", QFile::encodeName(m_log));
    m_environment->set("TMPDIR", QFile::encodeName(m_temp->path()));
}

void tst_FormatProbe::cleanup()
{
    m_environment.reset();
}

FormatProbeResult tst_FormatProbe::probe(const QStringList &formats, int trialTimeoutMs)
{
    FormatProbe probe;
    if (trialTimeoutMs > 0)
        probe.setTrialTimeout(trialTimeoutMs);
    QSignalSpy finished(&probe, &FormatProbe::finished);
    probe.start(formats);
    if (!finished.wait(30000))
        qFatal("the probe did not finish");
    if (probe.isRunning() || finished.size() != 1)
        qFatal("the probe finished more than once, or says it still runs");
    return resultOf(finished);
}

QStringList tst_FormatProbe::leftInTemp() const
{
    return QDir(m_temp->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

void tst_FormatProbe::refusedFormatIsTheOnlyUnwritableOne()
{
    m_environment->set("FAKECONVERT_REFUSE", "PWP");
    const FormatProbeResult result = probe();
    QVERIFY(result.converterFound);
    QCOMPARE(result.unwritable.keys(), QStringList{u"PWP"_s});
    QCOMPARE(result.unwritable.value(u"PWP"_s), u"no encode delegate for this image format `PWP'"_s);

    // One trial a format, composed as a run composes it; the private folder is gone.
    const QList<QStringList> calls = readArgumentLog(m_log);
    QStringList formats;
    for (const QStringList &call : calls) {
        QCOMPARE(call.size(), 3);
        formats << call.last().section(u':', 0, 0);
        QVERIFY(call.last().endsWith(u'.' + formats.last()));
    }
    formats.sort();
    QCOMPARE(formats, (QStringList{u"PNG"_s, u"PWP"_s, u"RW"_s, u"TIFF"_s}));
    QCOMPARE(leftInTemp(), QStringList{u"calls.log"_s});
}

void tst_FormatProbe::failuresWithoutWords_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("reason");
    QTest::newRow("failed in silence") << "FAKECONVERT_EXIT"_ba
                                       << "1"_ba << u"convert exited with status 1 without saying why"_s;
    QTest::newRow("said it worked, wrote nothing")
        << "FAKECONVERT_WRITE"_ba
        << "0"_ba << u"convert exited with status 0 but wrote no file"_s;
    QTest::newRow("crashed") << "FAKECONVERT_SIGNAL"_ba
                             << "11"_ba << u"convert was ended by a signal"_s;
}

// A trial that gives no file counts as a failure even when the converter says nothing.
void tst_FormatProbe::failuresWithoutWords()
{
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, value);
    QFETCH(QString, reason);
    m_environment->set(variable.constData(), value);
    const FormatProbeResult result = probe({u"PNG"_s});
    QCOMPARE(result.unwritable, (QMap<QString, QString>{{u"PNG"_s, reason}}));
    QCOMPARE(leftInTemp(), QStringList{u"calls.log"_s});
}

void tst_FormatProbe::noConverterOnPath()
{
    QVERIFY(QDir(m_temp->path()).mkdir(u"bin"_s));
    m_environment->putFirstOnPath(m_temp->filePath(u"bin"_s), false);
    const FormatProbeResult result = probe();
    QVERIFY(!result.converterFound);
    QVERIFY(result.unwritable.isEmpty());
    QCOMPARE(leftInTemp(), QStringList{u"bin"_s});
}

void tst_FormatProbe::magickAloneIsProbed()
{
    QVERIFY(QDir(m_temp->path()).mkdir(u"bin"_s));
    QVERIFY(QFile::link(QStringLiteral(FAKECONVERT_DIR "/convert"), m_temp->filePath(u"bin/magick"_s)));
    m_environment->putFirstOnPath(m_temp->filePath(u"bin"_s), false);
    m_environment->set("FAKECONVERT_REFUSE", "PWP");
    const FormatProbeResult result = probe();
    QVERIFY(result.converterFound);
    QCOMPARE(result.unwritable.keys(), QStringList{u"PWP"_s});
    for (const QStringList &call : readArgumentLog(m_log))
        QVERIFY2(call.value(0).endsWith(u"/magick"_s), qPrintable(call.value(0)));
}

// A probe that goes away while its converters hang kills them, leaves nothing decided and
// nothing behind.
void tst_FormatProbe::stoppingKillsTheTrials()
{
    m_environment->set("FAKECONVERT_WAIT_FOR", QFile::encodeName(m_temp->filePath(u"never"_s)));
    // Each trial starts a child of its own, as ImageMagick starts a delegate: it goes too.
    const QString children = m_temp->filePath(u"children"_s);
    m_environment->set("FAKECONVERT_CHILD", QFile::encodeName(children));
    auto probe = std::make_unique<FormatProbe>();
    QSignalSpy finished(probe.get(), &FormatProbe::finished);
    probe->start(Formats);
    QVERIFY(probe->isRunning());
    QTRY_VERIFY(!readArgumentLog(m_log).isEmpty()); // trials have started
    QTRY_VERIFY(QFileInfo(children).size() > 0);
    probe.reset();
    QVERIFY(finished.isEmpty());
    QCOMPARE(leftInTemp(), (QStringList{u"calls.log"_s, u"children"_s}));
    for (const StartedChild &started : startedChildren(children))
        QTRY_VERIFY(processGone(started.child));
}

// A trial past its wait is ended with what it started; its format is neither refused nor
// held up by it.
void tst_FormatProbe::stuckTrialIsLeftUndecided()
{
    m_environment->set("FAKECONVERT_WAIT_FOR", QFile::encodeName(m_temp->filePath(u"never"_s)));
    const QString children = m_temp->filePath(u"children"_s);
    m_environment->set("FAKECONVERT_CHILD", QFile::encodeName(children));
    const FormatProbeResult result = probe({u"PNG"_s, u"PWP"_s}, 100);
    QVERIFY(result.converterFound);
    QVERIFY(result.unwritable.isEmpty());
    QCOMPARE(leftInTemp(), (QStringList{u"calls.log"_s, u"children"_s}));
    for (const StartedChild &started : startedChildren(children))
        QTRY_VERIFY(processGone(started.child));
}

// A temporary folder whose name the converter would read as a pattern is not where the trials
// go: their paths would name other files than the ones written.
void tst_FormatProbe::temporaryFolderReadAsAPatternIsPassedBy()
{
    const QString patterned = m_temp->filePath(u"tmp%d[1]"_s);
    QVERIFY(QDir().mkdir(patterned));
    m_environment->set("TMPDIR", QFile::encodeName(patterned));
    QVERIFY(probe({u"PNG"_s}).converterFound);
    const QList<QStringList> calls = readArgumentLog(m_log);
    QCOMPARE(calls.size(), 1);
    for (const QString &argument : calls.first().mid(1))
        QVERIFY2(!holdsInterpretedCharacters(argument), qPrintable(argument));
}

// Only so many trials run at once; every format still gets its one.
void tst_FormatProbe::moreFormatsThanCores()
{
    QStringList formats;
    for (int i = 0; i < 3 * QThread::idealThreadCount() + 1; ++i)
        formats << u"F%1"_s.arg(i);
    m_environment->set("FAKECONVERT_REFUSE", "F7");
    const FormatProbeResult result = probe(formats);
    QCOMPARE(result.unwritable.keys(), QStringList{u"F7"_s});
    QCOMPARE(readArgumentLog(m_log).size(), formats.size());
    QCOMPARE(leftInTemp(), QStringList{u"calls.log"_s});
}

void tst_FormatProbe::reasonReadsPlainly_data()
{
    QTest::addColumn<QByteArray>("standardError");
    QTest::addColumn<QString>("reason");
    QTest::newRow("policy") << "convert: attempt to perform an operation not allowed by the security policy "
                               "`PS' @ error/constitute.c/IsCoderAuthorized/426.\n"_ba
                            << u"attempt to perform an operation not allowed by the security policy `PS'"_s;
    QTest::newRow("two lines, a path in the trial folder, Debian's program name")
        << "convert-im6.q16: no encode delegate for this image format `WMF' @ "
           "warning/constitute.c/WriteImage/1319.\r\n"
           "convert-im6.q16: unable to open image `WMF:/tmp/trials/3/image.WMF': No such file or directory @ "
           "error/blob.c/OpenBlob/3014.\n\n"_ba
        << u"no encode delegate for this image format `WMF'\n"
           u"unable to open image `WMF:image.WMF': No such file or directory"_s;
    QTest::newRow("ImageMagick 7: magick's name, convert's deprecation warning")
        << "WARNING: The convert command is deprecated in IMv7, use \"magick\" instead of \"convert\" or "
           "\"magick convert\"\n\n"
           "magick: no encode delegate for this image format `PWP' @ error/constitute.c/WriteImage/1402.\n"_ba
        << u"no encode delegate for this image format `PWP'"_s;
    QTest::newRow("nothing said") << ""_ba << QString();
}

void tst_FormatProbe::reasonReadsPlainly()
{
    QFETCH(QByteArray, standardError);
    QFETCH(QString, reason);
    QCOMPARE(converterReason(standardError, u"/tmp/trials/3"_s), reason);
}

QTEST_GUILESS_MAIN(tst_FormatProbe)
#include "tst_formatprobe.moc"
