#pragma once

#include <QByteArray>
#include <QString>

// Makes a folder that this thread, and the threads it starts meanwhile, cannot read: mode 000,
// and where the tests run as root, root's capabilities to read past permissions are left out of
// the thread's effective set while this lives (they stay permitted, and come back after).
// Afterwards the folder is readable again (mode 700), so that it can be removed.
class UnreadableFolder {
public:
    explicit UnreadableFolder(const QString &path);
    ~UnreadableFolder();
    UnreadableFolder(const UnreadableFolder &) = delete;
    UnreadableFolder &operator=(const UnreadableFolder &) = delete;

    // False where even that left the folder readable: the test has no such folder to use.
    bool isUnreadable() const;

private:
    QByteArray m_path;
    bool m_capabilitiesDropped = false;
};
