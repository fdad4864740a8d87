#pragma once

#include <QByteArray>
#include <QFile>
#include <QStringList>

#include <cstdlib>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

// arguments[0] found on PATH and spawned with nothing else around it; aborts when the spawn
// fails.
inline pid_t plainSpawn(const QStringList &arguments)
{
    std::vector<QByteArray> encoded;
    for (const QString &argument : arguments)
        encoded.push_back(QFile::encodeName(argument));
    std::vector<char *> argv;
    for (QByteArray &argument : encoded)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        std::abort();
    return pid;
}

// The yardstick of the launch benchmarks: spawned as above and waited for. Returns the wait
// status.
inline int plainSpawnAndWait(const QStringList &arguments)
{
    int status = 0;
    waitpid(plainSpawn(arguments), &status, 0);
    return status;
}
