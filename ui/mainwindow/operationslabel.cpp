/*
 * Builds the label's caption and tooltip from the same list of ticked rows; an empty list gives
 * the fixed text alone.
 */
#include "ui/mainwindow/operationslabel.h"

#include "ui/mainwindow/form1design.h"

namespace {

const QString DesignedCaption = QStringLiteral("Apply these functions");

} // namespace

QString operationsCaption(const QStringList &ticked)
{
    if (ticked.isEmpty())
        return DesignedCaption;
    return QStringLiteral("%1 (%2 ticked)").arg(DesignedCaption).arg(ticked.size());
}

QString operationsToolTip(const QStringList &ticked)
{
    const QString tip = QString::fromUtf16(Form1Design::OperationsTip);
    if (ticked.isEmpty())
        return tip;
    // Nothing is sorted here: the caller must pass the rows in the order they are applied.
    return tip + QStringLiteral("\nTicked, in the order they are applied: ")
           + ticked.join(QStringLiteral(", "));
}
