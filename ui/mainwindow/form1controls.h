#pragma once

class Band;
class QCheckBox;
class QComboBox;
class FileListBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QListWidget;
class QTreeView;
class QWidget;
class ZQButton3;

// The main window's controls under their design names, in the order of its design table. The
// window keeps them to itself; each control's objectName is its name, by which a test finds it.
struct Form1Controls {
    QTreeView *Dir1;
    QFileSystemModel *Dir1Folders; // the tree's model: an item's path is its filePath()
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
    QWidget *Image1; // an image without a picture: nothing to draw, only its place
    ZQButton3 *zq_button2;
    ZQButton3 *zq_button4; // "Stop", enabled only during a run
    QCheckBox *Check2;     // several converters at once
    ZQButton3 *zq_button5; // "Last run...": enabled once a run has ended
    ZQButton3 *zq_button6; // "Preview...": with a file selected and a save format picked
    QCheckBox *Check3;     // "Thumbnails" in the file list, off at first
    ZQButton3 *zq_button7; // "Open settings..."
    ZQButton3 *zq_button8; // "Save settings..."
    QCheckBox *Check4;     // "Include subfolders", off at first
    QLabel *Label7;        // "Name"
    QComboBox *Combo1;     // the Name box: how outputs are named
    QLabel *Label8;        // a sample output name for the current file
    QCheckBox *Check5;     // each output takes its source's dates
};
