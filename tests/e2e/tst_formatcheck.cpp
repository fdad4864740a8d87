// The check of the save formats against the real ImageMagick on PATH, over the window's rows.
// What differs between ImageMagick 6 and 7 (their policies, their coders, the quotes in their
// messages) is asked of the converter here or accepted in either form.
#include <QDir>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "engine/converter/converterprogram.h"
#include "engine/formats/formatprobe.h"
#include "support/environment.h"
#include "support/formcontrols.h"
#include "ui/mainwindow/form1.h"

using namespace Qt::StringLiterals;

namespace {

// A policy of the test's own, read beside the system's: refusing PDF here shows a refusal
// by policy whatever the installed ImageMagick's own policy allows.
constexpr char RefusingPolicy[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                  "<policymap>\n"
                                  "  <policy domain=\"coder\" rights=\"none\" pattern=\"PDF\" />\n"
                                  "</policymap>\n";

// The mode column ("rw-") that `-list format` gives the format; empty where it has no coder.
QString listedMode(const QString &format)
{
    QProcess list;
    list.start(converterProgram(), {u"-list"_s, u"format"_s});
    if (!list.waitForFinished(30000))
        return {};
    static const QRegularExpression row(u"^\\s*(\\S+?)\\*?\\s+\\S+\\s+([r-][w-][+-])\\s"_s);
    for (const QString &line : QString::fromLocal8Bit(list.readAllStandardOutput()).split(u'\n')) {
        const QRegularExpressionMatch match = row.match(line);
        if (match.hasMatch() && match.captured(1) == format)
            return match.captured(2);
    }
    return {};
}

} // namespace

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
    QTemporaryDir m_policy;  // MAGICK_CONFIGURE_PATH
    QStringList m_left;
};

void tst_FormatCheck::initTestCase()
{
    QStringList rows;
    QListWidget *list = ui(Form1::instance()).List2;
    for (int row = 0; row < list->count(); ++row)
        rows << list->item(row)->text();
    Form1::unload();
    const QString saved = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_current.path()));
    QFile policy(m_policy.filePath(u"policy.xml"_s));
    QVERIFY(policy.open(QIODevice::WriteOnly) && policy.write(RefusingPolicy) > 0);
    policy.close();
    FormatProbe probe;
    QSignalSpy finished(&probe, &FormatProbe::finished);
    {
        ScopedEnvironment environment;
        environment.set("TMPDIR", QFile::encodeName(m_temp.path()));
        environment.set("MAGICK_CONFIGURE_PATH", QFile::encodeName(m_policy.path()));
        probe.start(rows);
    }
    const bool ended = finished.wait(60000);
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
    QTest::addColumn<QString>("reason");      // a pattern of the whole reason; empty: writable
    QTest::addColumn<bool>("withoutEncoder"); // the row holds where the converter has no encoder
    QTest::newRow("PNG") << u"PNG"_s << QString() << false;
    QTest::newRow("TIFF, trimmed") << u"TIFF"_s << QString() << false;
    for (const QString &modern : {u"AVIF"_s, u"HEIC"_s, u"WEBP"_s})
        QTest::newRow(qPrintable(modern)) << modern << QString() << false;
    // The trial image must not be too small for a format that shrinks it.
    QTest::newRow("PCD") << u"PCD"_s << QString() << false;
    // ImageMagick 6 quotes a name `so', 7 'so' in some of its messages.
    QTest::newRow("PDF, refused by policy")
        << u"PDF"_s << u"attempt to perform an operation not allowed by the security policy [`']PDF'"_s
        << false;
    QTest::newRow("FPX, no encoder")
        << u"FPX"_s
        << u"unable to open image [`']FPX:image\\.FPX': No such file or directory|"
           u"no encode delegate for this image format [`']FPX'"_s
        << true;
}

void tst_FormatCheck::verdicts()
{
    QFETCH(QString, format);
    QFETCH(QString, reason);
    QFETCH(bool, withoutEncoder);
    if (withoutEncoder && listedMode(format).contains(u'w'))
        QSKIP(qPrintable(u"this ImageMagick has an encoder for "_s + format));
    const QString verdict = m_result.unwritable.value(format);
    if (reason.isEmpty()) {
        QCOMPARE(verdict, QString());
        return;
    }
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(reason));
    QVERIFY2(pattern.match(verdict).hasMatch(), qPrintable(verdict));
}

// Some writers put a file of their own in the current folder (SHTML its image map); the
// trials leave nothing there, nor in the temporary folder.
void tst_FormatCheck::nothingIsLeftBehind()
{
    QCOMPARE(m_left, QStringList());
}

QTEST_MAIN(tst_FormatCheck)
#include "tst_formatcheck.moc"
