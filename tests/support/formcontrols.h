#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeView>
#include <QWidget>

#include "ui/controls/band.h"
#include "ui/controls/zqbutton3.h"
#include "ui/mainwindow/filelistbox.h"
#include "ui/mainwindow/form1controls.h"
#include "ui/preview/previewwindow.h"
#include "ui/run/runcontroller.h"

// The main window's controls, which it keeps to itself, found as a user's script finds them:
// by their object names, which are their design names. ui(window).Text1 reads as
// window->Text1 once did. With them, the two objects of the window's own that tests watch,
// found by their class.
struct Form1Parts : Form1Controls {
    RunController *runController; // starts and stops the runs, keeps the last one's record
    PreviewWindow *previewWindow; // once opened, else null
};

namespace FormControlsDetail {

// A control the window lacks is a test that no longer matches the window: stop at once, naming
// it, rather than fail later on a null pointer.
template <typename Control> void find(const QWidget &window, Control *&control, const char *name)
{
    control = window.findChild<Control *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
    if (!control)
        qFatal("%s has no %s named %s", qPrintable(window.objectName()),
               Control::staticMetaObject.className(), name);
}

} // namespace FormControlsDetail

inline Form1Parts ui(const QWidget &window)
{
    using FormControlsDetail::find;
    Form1Parts parts;
    find(window, parts.Dir1, "Dir1");
    find(window, parts.file1, "file1");
    find(window, parts.Label3, "Label3");
    find(window, parts.List1, "List1");
    find(window, parts.Label4, "Label4");
    find(window, parts.List2, "List2");
    find(window, parts.Label2, "Label2");
    find(window, parts.Text1, "Text1");
    find(window, parts.Label1, "Label1");
    find(window, parts.Pattern1, "Pattern1");
    find(window, parts.Label6, "Label6");
    find(window, parts.Check1, "Check1");
    find(window, parts.Label5, "Label5");
    find(window, parts.Text2, "Text2");
    find(window, parts.zq_button3, "zq_button3");
    find(window, parts.Shape1, "Shape1");
    find(window, parts.zq_button1, "zq_button1");
    find(window, parts.Image1, "Image1");
    find(window, parts.zq_button2, "zq_button2");
    find(window, parts.zq_button4, "zq_button4");
    find(window, parts.Check2, "Check2");
    find(window, parts.zq_button5, "zq_button5");
    find(window, parts.zq_button6, "zq_button6");
    find(window, parts.Check3, "Check3");
    find(window, parts.zq_button7, "zq_button7");
    find(window, parts.zq_button8, "zq_button8");
    find(window, parts.Check4, "Check4");
    find(window, parts.Label7, "Label7");
    find(window, parts.Combo1, "Combo1");
    find(window, parts.Label8, "Label8");
    find(window, parts.Check5, "Check5");
    parts.Dir1Folders = qobject_cast<QFileSystemModel *>(parts.Dir1->model());
    parts.runController = window.findChild<RunController *>(QString(), Qt::FindDirectChildrenOnly);
    if (!parts.Dir1Folders || !parts.runController)
        qFatal("%s shows no folder model or has no run controller", qPrintable(window.objectName()));
    parts.previewWindow = window.findChild<PreviewWindow *>(QString(), Qt::FindDirectChildrenOnly);
    return parts;
}

inline Form1Parts ui(const QWidget *window)
{
    return ui(*window);
}
