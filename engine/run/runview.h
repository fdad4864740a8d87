#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The answer to the question asked when outputs would replace existing files.
enum class ExistingFiles {
    Replace,
    Skip,   // those files are not converted
    Cancel, // nothing happens
};

// The files that exist already where a run's outputs go, each once, in the files' order.
struct ExistingOutputFiles {
    // Names that an output takes or not by how many frames its source holds, which is not
    // known before it is converted: one frame writes the output's own name, several numbered
    // ones.
    struct Maybe {
        QString pattern;   // what the output may be written as: "/out/a.PNG or a-*.PNG"
        QStringList names; // those of its names that exist
    };
    QStringList replaced; // paths that outputs are written to
    QList<Maybe> mayReplace;
    QStringList all; // every existing path of both
};

// The run's view of the window: what it needs the window to do.
class RunView {
public:
    virtual ~RunView() = default;
    // A modal message with an OK button, titled "Pictomill", without icon.
    virtual void showMessage(const QString &text) = 0;
    // Asked once before anything starts, with every existing file that outputs would or may
    // replace.
    virtual ExistingFiles askAboutExistingFiles(const ExistingOutputFiles &found) = 0;
    // Makes the file list read its folder again.
    virtual void rereadFileList() = 0;
};
