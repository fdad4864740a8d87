#include "support/runcompare.h"

#include <QRegularExpression>

QString withoutRandomNames(QString text)
{
    static const QRegularExpression random(QStringLiteral("pictomill-[0-9A-Za-z_-]+"));
    return text.replace(random, QStringLiteral("pictomill-*"));
}

QStringList comparableCalls(const QList<HostCall> &calls)
{
    QStringList texts;
    for (const HostCall &call : calls)
        texts += call.name + QLatin1Char(' ') + withoutRandomNames(call.arguments.value(0).toString());
    return texts;
}

bool launchedInAGroup(const FileRecord &file)
{
    return file.groupSize > 1;
}
