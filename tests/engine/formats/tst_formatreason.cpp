#include <QTest>

#include "engine/formats/formatreason.h"

// Why a format is greyed, as the format check's reasons read on a real ImageMagick.
class tst_FormatReason : public QObject {
    Q_OBJECT

private slots:
    void plainWords_data();
    void plainWords();
};

void tst_FormatReason::plainWords_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("plain");

    const QString policy =
        QStringLiteral("Turned off by ImageMagick's security policy, in %1.").arg(imageMagickPolicyFile());
    const QString noEncoder = QStringLiteral("This ImageMagick has no encoder for this format.");
    const QStringList everything{QStringLiteral("ffmpeg"), QStringLiteral("gs")};
    QTest::newRow("no coder: read as a file name")
        << QStringLiteral("RW")
        << QStringLiteral("unable to open image `RW:image.RW': No such file or directory") << everything
        << noEncoder;
    QTest::newRow("no encode delegate")
        << QStringLiteral("WMF") << QStringLiteral("no encode delegate for this image format `WMF'")
        << everything << noEncoder;
    QTest::newRow("security policy") << QStringLiteral(
        "PS") << QStringLiteral("attempt to perform an operation not allowed by the security policy `PS'")
                                     << everything << policy;
    QTest::newRow("policy before a missing program")
        << QStringLiteral("EPS")
        << QStringLiteral("attempt to perform an operation not allowed by the security policy `EPS'")
        << QStringList() << policy;
    QTest::newRow("M2V without ffmpeg")
        << QStringLiteral("M2V") << QStringLiteral("convert exited with status 1 without saying why")
        << QStringList{QStringLiteral("gs")}
        << QStringLiteral("ImageMagick needs ffmpeg for this format, which is not installed.");
    QTest::newRow("EPI without Ghostscript")
        << QStringLiteral("EPI") << QStringLiteral("convert exited with status 1 without saying why")
        << QStringList{QStringLiteral("ffmpeg")}
        << QStringLiteral("ImageMagick needs Ghostscript (gs) for this format, which is not installed.");
    QTest::newRow("M2V with ffmpeg: something else")
        << QStringLiteral("M2V") << QStringLiteral("convert exited with status 1 without saying why")
        << everything << QStringLiteral("ImageMagick cannot write this format here.");
}

void tst_FormatReason::plainWords()
{
    QFETCH(QString, format);
    QFETCH(QString, reason);
    QFETCH(QStringList, installed);
    QFETCH(QString, plain);
    const auto check = [&installed](const QString &program) { return installed.contains(program); };
    QCOMPARE(plainFormatReason(format, reason, check), plain + QStringLiteral("\nImageMagick: ") + reason);
}

QTEST_APPLESS_MAIN(tst_FormatReason)
#include "tst_formatreason.moc"
