#pragma once

#include <QByteArray>

#include <sys/types.h>

// The program that execvp would start for name: name itself when it holds a "/", else the
// first executable file of that name in a folder of PATH. Empty when there is none.
QByteArray findProgram(const QByteArray &name);

// Starts the program at path (found already) and returns its process id, or -1 with errno
// set. The child starts clean: default signal handling, nothing blocked, none of this
// program's descriptors, standard input and output on the null device, standard error into
// standardError; it leads a process group of its own and is killed should this program die.
pid_t spawnChild(const QByteArray &path, char *const argv[], char *const envp[], int standardError);
