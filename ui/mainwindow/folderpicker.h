#pragma once

#include <QString>

class QWidget;

// Lets the user choose a folder of the file system in a modal dialog over owner, titled
// title, opened with initialFolder selected when it names an existing folder. Returns the
// chosen folder's path, or the empty text when the user cancels.
QString BrowseForFolder(QWidget *owner, const QString &title, const QString &initialFolder);
