#pragma once

#include <QString>

class QWidget;

// The file dialogs of Open settings... and Save settings...: settings files (*.pictomill)
// first, the shipped ones offered as a place of their own.

QString askSettingsToOpen(QWidget *owner);

struct SettingsSaveChoice {
    QString path; // empty when cancelled
    bool withDestinationFolder = false;
};
// With a box "Save the destination folder too", off at first.
SettingsSaveChoice askSettingsToSave(QWidget *owner);
