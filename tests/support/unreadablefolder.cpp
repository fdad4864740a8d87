/*
 * Makes a folder unreadable by mode and by the thread's capabilities, for as long as the object
 * lives. The constructor remembers whether it dropped any capability, and the destructor raises
 * them again only then.
 */
#include "support/unreadablefolder.h"

#include <QFile>

#include <dirent.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr quint32 ReadPastPermissions = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

// Takes the capabilities out of the calling thread's effective set, or puts them back.
bool setReadPastPermissions(bool effective)
{
    // Process id 0 means the calling thread, so other threads already running keep their
    // capabilities.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    // Raising is masked by the permitted set, since capset refuses more than that. Dropping
    // returns false when neither was effective.
    if (effective)
        data[0].effective |= data[0].permitted & ReadPastPermissions;
    else if ((data[0].effective & ReadPastPermissions) == 0)
        return false;
    else
        data[0].effective &= ~ReadPastPermissions;
    return syscall(SYS_capset, &header, data) == 0;
}

} // namespace

UnreadableFolder::UnreadableFolder(const QString &path)
    : m_path(QFile::encodeName(path))
{
    ::chmod(m_path.constData(), 0);
    m_capabilitiesDropped = setReadPastPermissions(false);
}

UnreadableFolder::~UnreadableFolder()
{
    if (m_capabilitiesDropped)
        setReadPastPermissions(true);
    ::chmod(m_path.constData(), 0700);
}

bool UnreadableFolder::isUnreadable() const
{
    DIR *dir = opendir(m_path.constData());
    if (dir)
        closedir(dir);
    return dir == nullptr;
}
