#pragma once

#include <QMap>
#include <QString>

class FormatProbe;
class QListWidget;

// Greys the rows of the save-format list whose format the converter cannot write (keyed by
// the trimmed format, as composed): they can no longer be picked, a row already picked is
// let go, and each row's tooltip says why in plain words, with the converter's reason below.
void markUnwritableFormats(QListWidget *list, const QMap<QString, QString> &unwritable);

// Tries every format of the list in the background and marks its rows when the trials end;
// the rows stay as they are when no converter is found. The probe belongs to the list.
FormatProbe *checkFormatsInBackground(QListWidget *list);
