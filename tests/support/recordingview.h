#pragma once

#include <QList>
#include <QStringList>

#include "engine/run/conversionrun.h"

// The window's side of a run, recorded: its messages, the questions about existing files
// (answered with answer) and how often the file list was to be read again.
class RecordingView : public RunView {
public:
    QStringList messages;
    int rereads = 0;
    QList<QStringList> asked; // the existing files of each question
    ExistingFiles answer = ExistingFiles::Replace;

    void showMessage(const QString &text) override;
    ExistingFiles askAboutExistingFiles(const ExistingOutputFiles &found) override;
    void rereadFileList() override;
};
