#include "recordinghost.h"

#include <stdexcept>

void RecordingHost::throwOn(const QString &name, int occurrence, const QString &message)
{
    m_failures.removeIf([&](const Failure &failure) { return failure.name == name; });
    m_failures +=
        Failure{name, occurrence,
                message.isEmpty() ? QStringLiteral("%1 failed (as the test asked)").arg(name) : message};
}

void RecordingHost::setPen(const QString &penName, qint32 colour)
{
    m_pens.removeIf([&](const auto &pen) { return pen.first == penName; });
    m_pens += {penName, colour};
}

QStringList RecordingHost::callNames() const
{
    QStringList names;
    for (const HostCall &call : m_calls)
        names += call.name;
    return names;
}

QList<HostCall> RecordingHost::callsNamed(const QString &name) const
{
    QList<HostCall> found;
    for (const HostCall &call : m_calls)
        if (call.name == name)
            found += call;
    return found;
}

QVariantList RecordingHost::firstArguments(const QString &name) const
{
    QVariantList values;
    for (const HostCall &call : callsNamed(name))
        values += call.arguments.value(0);
    return values;
}

void RecordingHost::record(const QString &name, QVariantList arguments)
{
    m_calls += HostCall{name, std::move(arguments)};
    if (onCall)
        onCall(m_calls.last());
    // Counted as they come: a run of many files makes tens of thousands of calls.
    const qsizetype made = ++m_counts[name];
    for (const Failure &failure : m_failures)
        if (failure.name == name && failure.occurrence == made)
            throw std::runtime_error(failure.message.toStdString());
}

void RecordingHost::Crv_SendFormObject(QWidget *form, qint16 &flag)
{
    record(QStringLiteral("Crv_SendFormObject"),
           {QVariant::fromValue(reinterpret_cast<quintptr>(form)), QVariant::fromValue(flag)});
    if (onSendFormObject)
        onSendFormObject(form, flag);
}

qint32 RecordingHost::Crv_GetInterfacePen(const QString &penName)
{
    record(QStringLiteral("Crv_GetInterfacePen"), {penName});
    for (const auto &pen : m_pens)
        if (pen.first == penName)
            return pen.second;
    return m_otherPens;
}

void RecordingHost::Crv_StatusOpen(const QString &caption)
{
    record(QStringLiteral("Crv_StatusOpen"), {caption});
}

void RecordingHost::crv_printerror(const QString &text)
{
    record(QStringLiteral("crv_printerror"), {text});
}

void RecordingHost::Crv_status(double figure)
{
    record(QStringLiteral("Crv_status"), {figure});
}

void RecordingHost::crv_StatusClose()
{
    record(QStringLiteral("crv_StatusClose"), {});
}
