#pragma once

#include <QString>
#include <QStringList>

// The operations label keeps the ticked rows in sight: the list may be scrolled past them.

// "Apply these functions", with "(3 ticked)" after it while any row is ticked.
QString operationsCaption(const QStringList &ticked);

// The label's tooltip: what the list is for and, while any row is ticked, the ticked rows in
// the order they are applied.
QString operationsToolTip(const QStringList &ticked);
