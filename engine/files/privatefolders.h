#pragma once

#include <QString>

// Private temporary folders (the preview's, the format probe's, the stand-in names') carry
// the machine and the process that made them ("pictomill-preview-HOST-PID-XXXXXX"), so that
// a later start can remove those of a program that ended without removing them (killed, or
// the machine lost power), and never those of a program still running.

// Where private temporary folders go: the temporary folder, or /tmp where its path is not
// absolute or holds a character the converter would read as a pattern.
QString privateFolderBase();

// The template for QTemporaryDir of a private folder of this process; kind ("preview",
// "formats") tells the folders apart, empty for the stand-in names'.
QString privateFolderTemplate(const QString &kind = QString());

// Removes, from privateFolderBase(), the private folders of this user's processes of this
// machine that no longer exist, with all they hold (links are removed, never followed).
// Returns how many it removed.
int removeStalePrivateFolders();
