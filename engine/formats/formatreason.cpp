#include "engine/formats/formatreason.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

namespace {

// The formats ImageMagick writes through another program.
struct Delegate {
    QStringList formats;
    QString program;
    QString name;
};

const QList<Delegate> &delegates()
{
    static const QList<Delegate> table = {
        {{QStringLiteral("M2V"), QStringLiteral("MPEG"), QStringLiteral("MPG"), QStringLiteral("MP4")},
         QStringLiteral("ffmpeg"),
         QStringLiteral("ffmpeg")},
        {{QStringLiteral("PS"), QStringLiteral("PS2"), QStringLiteral("PS3"), QStringLiteral("EPS"),
          QStringLiteral("EPS2"), QStringLiteral("EPS3"), QStringLiteral("EPSF"), QStringLiteral("EPSI"),
          QStringLiteral("EPI"), QStringLiteral("EPT"), QStringLiteral("EPDF"), QStringLiteral("PDF")},
         QStringLiteral("gs"),
         QStringLiteral("Ghostscript (gs)")},
    };
    return table;
}

const Delegate *delegateOf(const QString &format)
{
    for (const Delegate &delegate : delegates())
        if (delegate.formats.contains(format))
            return &delegate;
    return nullptr;
}

bool onPath(const QString &program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

QString plainWords(const QString &format, const QString &reason, const ProgramCheck &installed)
{
    if (reason.contains(QStringLiteral("security policy"))
        || reason.contains(QStringLiteral("not authorized")))
        return QStringLiteral("Turned off by ImageMagick's security policy, in %1.")
            .arg(imageMagickPolicyFile());
    if (const Delegate *delegate = delegateOf(format); delegate && !installed(delegate->program))
        return QStringLiteral("ImageMagick needs %1 for this format, which is not installed.")
            .arg(delegate->name);
    if (reason.contains(QStringLiteral("no encode delegate"))
        || reason.contains(QStringLiteral("unable to open image `%1:").arg(format)))
        return QStringLiteral("This ImageMagick has no encoder for this format.");
    return QStringLiteral("ImageMagick cannot write this format here.");
}

} // namespace

QString plainFormatReason(const QString &format, const QString &converterReason,
                          const ProgramCheck &installed)
{
    const QString plain = plainWords(format, converterReason, installed ? installed : ProgramCheck(onPath));
    return plain + QStringLiteral("\nImageMagick: ") + converterReason;
}

QString imageMagickPolicyFile()
{
    for (const QString &path :
         {QStringLiteral("/etc/ImageMagick-7/policy.xml"), QStringLiteral("/etc/ImageMagick-6/policy.xml")})
        if (QFileInfo::exists(path))
            return path;
    return QStringLiteral("ImageMagick's policy.xml");
}
