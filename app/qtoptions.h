#pragma once

#include <QByteArray>
#include <QStringList>

#include <vector>

// The program's arguments around Qt's own option parsing. Qt takes its options (-style,
// -platform, ...) and their values wherever they stand; those after "--" it never sees, so
// that "--" ends options for Qt too.
class QtOptions {
public:
    QtOptions(int argc, char **argv);

    // What to hand the application object: the program's name and the arguments before "--".
    int &argc() { return m_argc; }
    char **argv() { return m_argv.data(); }

    // After the application object took its options: the arguments left, "--" and those
    // after it, decoded, without the program's name.
    QStringList remaining() const;
    // One line for each argument that Qt took as an option's value but names a file or
    // folder: the user most likely meant to open it.
    QStringList takenPaths() const;

private:
    QList<QByteArray> m_afterEnd; // after "--"
    bool m_hasEnd = false;
    std::vector<QByteArray> m_storage; // the program's name and the arguments before "--"
    std::vector<char *> m_argv;
    int m_argc = 0;
};
