/*
 * Picks icons by isDir() alone; instance() makes one provider on first use and never deletes it.
 */
#include "ui/mainwindow/foldertreeicons.h"

#include <QFileInfo>

FolderTreeIcons *FolderTreeIcons::instance()
{
    static auto *icons = new FolderTreeIcons;
    return icons;
}

QIcon FolderTreeIcons::icon(const QFileInfo &info) const
{
    return icon(info.isDir() ? Folder : File);
}

QString FolderTreeIcons::type(const QFileInfo &) const
{
    return {};
}
