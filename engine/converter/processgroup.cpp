#include "engine/converter/processgroup.h"

#include <cerrno>
#include <csignal>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

bool leadGroupAndDieWithParent(pid_t parentPid)
{
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    return ::getppid() == parentPid;
}

void signalConverterGroup(pid_t leader, int signal)
{
    if (leader <= 0)
        return;
    // A leader that could not make its group (it is gone already, or it exec'd elsewhere)
    // is still signalled itself.
    if (::kill(-leader, signal) != 0 && errno == ESRCH)
        ::kill(leader, signal);
}

bool hasEnded(pid_t child)
{
    siginfo_t info{};
    return ::waitid(P_PID, child, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == child;
}
