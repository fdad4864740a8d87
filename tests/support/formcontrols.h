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
#include "ui/preview/previewwindow.h"
#include "ui/run/runcontroller.h"

// The main window's controls under their design names, found by their object names (which are
// the same): the window keeps them to itself, and a test, a benchmark or a tool reaches them
// as a user's script would, by name. ui(window).Text1 reads as window->Text1 once did. With
// them, the two objects of its own that tests watch, found by their class.
struct Form1Controls {
    QTreeView *Dir1;
    QFileSystemModel *Dir1Folders; // the tree's model
    FileListBox *file1;
    QLabel *Label3;
    QListWidget *List1;
    QLabel *Label4;
    QListWidget *List2;
    QLabel *Label2;
    QLineEdit *Text1;
    QLabel *Label1;
    QComboBox *Pattern1;
    QLabel *Label6;
    QCheckBox *Check1;
    QLabel *Label5;
    QLineEdit *Text2;
    ZQButton3 *zq_button3;
    Band *Shape1;
    ZQButton3 *zq_button1;
    QWidget *Image1;
    ZQButton3 *zq_button2;
    ZQButton3 *zq_button4;
    QCheckBox *Check2;
    ZQButton3 *zq_button5;
    ZQButton3 *zq_button6;
    QCheckBox *Check3;
    ZQButton3 *zq_button7;
    ZQButton3 *zq_button8;
    QCheckBox *Check4;
    QLabel *Label7;
    QComboBox *Combo1;
    QLabel *Label8;
    QCheckBox *Check5;

    RunController *runController; // starts and stops the runs, keeps the last one's record
    PreviewWindow *previewWindow; // once opened, else null
};

namespace FormControlsDetail {

// A control the window lacks is a test that no longer matches the window: stop at once, naming
// it, rather than fail later on a null pointer.
template <typename Control> Control *named(const QWidget &window, const char *name)
{
    auto *control = window.findChild<Control *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
    if (!control)
        qFatal("%s has no %s named %s", qPrintable(window.objectName()),
               Control::staticMetaObject.className(), name);
    return control;
}

} // namespace FormControlsDetail

inline Form1Controls ui(const QWidget &window)
{
    using FormControlsDetail::named;
    Form1Controls controls{
        .Dir1 = named<QTreeView>(window, "Dir1"),
        .Dir1Folders = nullptr,
        .file1 = named<FileListBox>(window, "file1"),
        .Label3 = named<QLabel>(window, "Label3"),
        .List1 = named<QListWidget>(window, "List1"),
        .Label4 = named<QLabel>(window, "Label4"),
        .List2 = named<QListWidget>(window, "List2"),
        .Label2 = named<QLabel>(window, "Label2"),
        .Text1 = named<QLineEdit>(window, "Text1"),
        .Label1 = named<QLabel>(window, "Label1"),
        .Pattern1 = named<QComboBox>(window, "Pattern1"),
        .Label6 = named<QLabel>(window, "Label6"),
        .Check1 = named<QCheckBox>(window, "Check1"),
        .Label5 = named<QLabel>(window, "Label5"),
        .Text2 = named<QLineEdit>(window, "Text2"),
        .zq_button3 = named<ZQButton3>(window, "zq_button3"),
        .Shape1 = named<Band>(window, "Shape1"),
        .zq_button1 = named<ZQButton3>(window, "zq_button1"),
        .Image1 = named<QWidget>(window, "Image1"),
        .zq_button2 = named<ZQButton3>(window, "zq_button2"),
        .zq_button4 = named<ZQButton3>(window, "zq_button4"),
        .Check2 = named<QCheckBox>(window, "Check2"),
        .zq_button5 = named<ZQButton3>(window, "zq_button5"),
        .zq_button6 = named<ZQButton3>(window, "zq_button6"),
        .Check3 = named<QCheckBox>(window, "Check3"),
        .zq_button7 = named<ZQButton3>(window, "zq_button7"),
        .zq_button8 = named<ZQButton3>(window, "zq_button8"),
        .Check4 = named<QCheckBox>(window, "Check4"),
        .Label7 = named<QLabel>(window, "Label7"),
        .Combo1 = named<QComboBox>(window, "Combo1"),
        .Label8 = named<QLabel>(window, "Label8"),
        .Check5 = named<QCheckBox>(window, "Check5"),
        .runController = nullptr,
        .previewWindow = nullptr,
    };
    controls.Dir1Folders = qobject_cast<QFileSystemModel *>(controls.Dir1->model());
    controls.runController = window.findChild<RunController *>(QString(), Qt::FindDirectChildrenOnly);
    if (!controls.Dir1Folders || !controls.runController)
        qFatal("%s shows no folder model or has no run controller", qPrintable(window.objectName()));
    controls.previewWindow = window.findChild<PreviewWindow *>(QString(), Qt::FindDirectChildrenOnly);
    return controls;
}

inline Form1Controls ui(const QWidget *window)
{
    return ui(*window);
}
