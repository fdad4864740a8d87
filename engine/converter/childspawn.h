#pragma once

#include <QByteArray>

#include <sys/types.h>

// The program that execvp would start for name: name itself when it holds a "/", else the
// first executable file of that name in a folder of PATH. Empty when there is none.
QByteArray findProgram(const QByteArray &name);

// Where a new child's standard output and error go, and the folder it starts in.
struct ChildPlaces {
    int standardOutput = -1;      // -1: the null device
    int standardError = -1;       // -1: the null device
    const char *folder = nullptr; // nullptr: this program's current folder
};

// Starts the program at path (found already) and returns its process id, or -1 with errno
// set. The child starts clean: default signal handling, nothing blocked, none of this
// program's descriptors, standard input on the null device, its outputs where places says;
// it leads a process group of its own and is killed should this program die.
pid_t spawnChild(const QByteArray &path, char *const argv[], char *const envp[], const ChildPlaces &places);
