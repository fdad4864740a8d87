// The check of the save formats against the real ImageMagick on PATH, over the window's rows.
#include <QDir>
#include <QListWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "engine/formatprobe.h"
#include "ui/form1.h"

using namespace Qt::StringLiterals;

class tst_FormatCheck : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void verdicts_data();
    void verdicts();
    void nothingIsLeftBehind();

private:
    FormatProbeResult m_result;
    QTemporaryDir m_current; // the program's current folder while the probe ran
    QTemporaryDir m_temp;    // its TMPDIR
    QStringList m_left;
};

void tst_FormatCheck::initTestCase()
{
    QStringList rows;
    QListWidget *list = Form1::instance().List2;
    for (int row = 0; row < list->count(); ++row)
        rows << list->item(row)->text();
    Form1::unload();
    const QString saved = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_current.path()));
    const QByteArray savedTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
    FormatProbe probe;
    QSignalSpy finished(&probe, &FormatProbe::finished);
    probe.start(rows);
    const bool ended = finished.wait(60000);
    qputenv("TMPDIR", savedTemp);
    QDir::setCurrent(saved);
    QVERIFY(ended);
    for (const QTemporaryDir *folder : {&m_current, &m_temp})
        m_left << QDir(folder->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    m_result = finished.constFirst().constFirst().value<FormatProbeResult>();
    QVERIFY(m_result.converterFound);
    qInfo("unwritable here: %s", qPrintable(m_result.unwritable.keys().join(u' ')));
}

void tst_FormatCheck::verdicts_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("reason"); // empty: writable
    QTest::newRow("PNG") << u"PNG"_s << QString();
    QTest::newRow("TIFF, trimmed") << u"TIFF"_s << QString();
    for (const QString &modern : {u"AVIF"_s, u"HEIC"_s, u"WEBP"_s})
        QTest::newRow(qPrintable(modern)) << modern << QString();
    // The trial image must not be too small for a format that shrinks it.
    QTest::newRow("PCD") << u"PCD"_s << QString();
    QTest::newRow("PDF, refused by policy")
        << u"PDF"_s << u"attempt to perform an operation not allowed by the security policy `PDF'"_s;
    QTest::newRow("FPX, no encoder") << u"FPX"_s
                                     << u"unable to open image `FPX:image.FPX': No such file or directory"_s;
}

void tst_FormatCheck::verdicts()
{
    QFETCH(QString, format);
    QFETCH(QString, reason);
    QCOMPARE(m_result.unwritable.value(format), reason);
}

// Some writers put a file of their own in the current folder (SHTML its image map); the
// trials leave nothing there, nor in the temporary folder.
void tst_FormatCheck::nothingIsLeftBehind()
{
    QCOMPARE(m_left, QStringList());
}

QTEST_MAIN(tst_FormatCheck)
#include "tst_formatcheck.moc"
