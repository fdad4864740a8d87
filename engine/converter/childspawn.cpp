#include "engine/converter/childspawn.h"

#include <QByteArrayList>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/converter/processgroup.h"

namespace {

// Opened once, by the parent: dup2 in the child is cheaper than opening the device there at
// every launch. Opened again at the next launch when it could not be (no descriptor was free).
int nullDevice(int flags)
{
    static int reading = -1;
    static int writing = -1;
    int &device = flags == O_RDONLY ? reading : writing;
    if (device < 0)
        device = ::open("/dev/null", flags | O_CLOEXEC);
    return device;
}

bool isExecutableFile(const QByteArray &path)
{
    struct stat info {};
    return ::stat(path.constData(), &info) == 0 && S_ISREG(info.st_mode)
           && ::access(path.constData(), X_OK) == 0;
}

void closeFrom(int first)
{
    if (::syscall(SYS_close_range, first, ~0U, 0) == 0)
        return;
    for (int fd = first; fd < 65536; ++fd)
        ::close(fd);
}

// Puts descriptor (or the null device, opened for flags, when it is -1) at target.
bool placeOutput(int descriptor, int target, int flags)
{
    return ::dup2(descriptor < 0 ? nullDevice(flags) : descriptor, target) >= 0;
}

// In the child, sharing the parent's memory until it execs (vfork): system calls only, no
// allocation, nothing written but the error.
[[noreturn]] void becomeProgram(const char *path, char *const argv[], char *const envp[],
                                const ChildPlaces &places, pid_t parent, volatile int *error)
{
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal)
        ::sigaction(signal, &fallback, nullptr); // glibc's own two refuse: they stay as set
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (!leadGroupAndDieWithParent(parent))
        ::_exit(127);
    if (!placeOutput(-1, 0, O_RDONLY) || !placeOutput(places.standardOutput, 1, O_WRONLY)
        || !placeOutput(places.standardError, 2, O_WRONLY)
        || (places.folder && ::chdir(places.folder) != 0)) {
        *error = errno;
        ::_exit(127);
    }
    closeFrom(3);
    ::execve(path, argv, envp);
    *error = errno;
    ::_exit(127);
}

} // namespace

QByteArray findProgram(const QByteArray &name)
{
    if (name.isEmpty())
        return {};
    if (name.contains('/'))
        return name;
    const char *path = ::getenv("PATH");
    const QByteArray folders = path ? QByteArray(path) : QByteArray("/usr/local/bin:/usr/bin:/bin");
    for (const QByteArray &folder : folders.split(':')) {
        const QByteArray candidate = (folder.isEmpty() ? QByteArray(".") : folder) + '/' + name;
        if (isExecutableFile(candidate))
            return candidate;
    }
    return {};
}

pid_t spawnChild(const QByteArray &path, char *const argv[], char *const envp[], const ChildPlaces &places)
{
    if (nullDevice(O_RDONLY) < 0 || nullDevice(O_WRONLY) < 0)
        return -1; // opened here, never in the child; errno says why not
    const pid_t parent = ::getpid();
    volatile int error = 0;
    // No handler of this program may run in the child while it shares this memory.
    sigset_t all, previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    const pid_t pid = ::vfork();
    if (pid == 0)
        becomeProgram(path.constData(), argv, envp, places, parent, &error);
    const int forkError = errno;
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (pid < 0) {
        errno = forkError;
        return -1;
    }
    if (error != 0) { // it never became the program: reap it here
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        errno = error;
        return -1;
    }
    return pid;
}
