#pragma once

#include <QString>
#include <QStringList>

// The answer to the question asked when outputs would replace existing files.
enum class ExistingFiles {
    Replace,
    Skip,   // those files are not converted
    Cancel, // nothing happens
};

// The run's view of the window: what it needs the window to do.
class RunView {
public:
    virtual ~RunView() = default;
    // A modal message with an OK button, titled "Pictomill", without icon.
    virtual void showMessage(const QString &text) = 0;
    // Asked once before anything starts, with every existing file that outputs would replace.
    virtual ExistingFiles askAboutExistingFiles(const QStringList &existing) = 0;
    // Makes the file list read its folder again.
    virtual void rereadFileList() = 0;
};
