#pragma once

#include <QDialog>

#include "engine/run/runrecord.h"

class QLabel;
class QPushButton;
class QTableWidget;

// The last run at a glance: a one-line summary, the files that did not convert or were
// converted with warnings, each with the reason, and what can be done with them. exec()
// returns SelectFailed or SelectWarned when the user asked for those files to be selected in
// the file list.
class LastRunDialog : public QDialog {
    Q_OBJECT

public:
    enum Result { Closed = QDialog::Rejected, SelectFailed = QDialog::Accepted, SelectWarned };

    explicit LastRunDialog(RunRecord record, QWidget *parent = nullptr);

    QLabel *summary;
    QTableWidget *table;
    QPushButton *selectFailedButton;
    QPushButton *selectWarnedButton;
    QPushButton *saveButton;
    QPushButton *copyButton;
    QPushButton *closeButton;
    QLabel *note; // what the last action did

private:
    void fillTable();
    void saveAsScript();
    void copy();

    RunRecord m_record;
};

// Asks where to save a script: a file dialog of the program's own (so that it looks the
// same everywhere), proposing proposedPath, asking before it replaces a file. Returns the
// chosen path, or the empty text when the user cancels.
QString askScriptPath(QWidget *owner, const QString &proposedPath);
