#pragma once

#include <QAbstractFileIconProvider>

// The folder tree's icons: one for a folder, one for anything else, and no type. The tree
// shows folders only, yet its model asks for the icon and type of every entry of a folder it
// reads, on the window thread, each a look into the MIME database: a folder of 20,000 files
// held the window some tens of milliseconds each time it changed. The provider lives as long
// as the program, since the model's reader thread may still ask while the model goes away.
class FolderTreeIcons : public QAbstractFileIconProvider {
public:
    static FolderTreeIcons *instance();

    using QAbstractFileIconProvider::icon;
    QIcon icon(const QFileInfo &info) const override;
    QString type(const QFileInfo &info) const override;
};
