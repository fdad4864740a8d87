#pragma once

#include <QPointer>
#include <QWidget>

#include "engine/run/runsettings.h"
#include "engine/settings/settingsfile.h"
#include "ui/mainwindow/form1controls.h"
#include "ui/run/runwindow.h"
#include "ui/theme/hostcolours.h"

class FormatProbe;
class NameBox;
class ListNotice;
class QFileSystemWatcher;
class QModelIndex;
class HandedOverCheck;
struct StartPaths;
class PreviewWindow;
class RunController;

// The main window. There is one program-wide instance, created on first use by instance();
// it is "loaded" (its load sequence runs) the first time the host shows it. Its controls are
// its own (a private base, as a designed form keeps its ui), each with its design name as its
// objectName; other windows see the window's choices through settingsChanged(), the run's
// controller sees the window only as a RunWindow.
class Form1 : public QWidget, public RunWindow, private Form1Controls {
    Q_OBJECT
    Q_PROPERTY(int BackColor READ backColor WRITE setBackColor)

public:
    static Form1 &instance();
    static bool isLoaded();
    // Unloads the program-wide instance (destroys it); the next instance() makes a new one.
    static void unload();

    ~Form1() override;

    // Interface colours read from the host (0x00BBGGRR, stored exactly as the host gives them):
    // the program's one set, which every window the host themes reads anew.
    qint32 &MYBackColor = hostInterfaceColours().back;
    qint32 &MyTextColor = hostInterfaceColours().text;
    qint32 &MyTextBackgroundColor = hostInterfaceColours().textBackground;
    qint32 &MyOutlineColor = hostInterfaceColours().outline;
    qint32 &MyTrimColor = hostInterfaceColours().trim;

    // Public operations the host may call back.
    void PrefsCallback(QWidget *FormObject);
    qint32 GetGenericValue(const QString &WindowCaption, const QString &FrameCaption, const QVariant &Min,
                           const QVariant &max, const QVariant &value);
    void UpdateTitle() {}

    // Everything the window is set to, as one value; settingsChanged() hands it over anew once
    // after any change (a turn of the event loop may gather several).
    RunSettings settings() const;

    // What a run reads from the window, and does with it.
    QString sourceFolder() const override;
    bool usesDestinationFolder() const override;
    QString destinationFolder() const override;
    QString saveFormat() const override;
    QList<OperationArgument> checkedOperations() const override; // with their slots of FunctionArgs
    QList<FileRow> fileRows() const override;
    bool usesAllCores() const override;
    QString nameTemplate() const override;
    bool keepsSourceDates() const override;
    QWidget *dialogParent() override { return this; }
    QWidget *stopButton() override;
    void rereadFileList() override;
    void closeWindow() override { zq_button2_Click(); }

    // The window's background, a 0x00BBGGRR value kept as given.
    int backColor() const { return m_backColor; }
    void setBackColor(int color);

    // Event handlers, each named after its control and event: what the window does, callable as
    // its controls call them (closing the program's window goes through zq_button2_Click).
    void Dir1_SelChanged(const QModelIndex &hOldItem, const QModelIndex &hNewItem, int CausedBy);
    void Text1_Change();
    void Pattern1_Change();
    void Pattern1_Click();
    void Pattern1_KeyPress(int KeyAscii);
    void zq_button3_Click();
    void Label6_Click();
    void zq_button2_Click();
    void zq_button1_Click();
    void zq_button4_Click();
    void List1_ItemCheck(int Item);
    void zq_button5_Click();
    void zq_button6_Click();
    void zq_button7_Click();
    void zq_button8_Click();

    // Asks the converter which image formats it reads, for the wildcard box's "All images",
    // and which formats it writes, for the save-format list's greyed rows.
    void askConverterInBackground();

    // Opens the folder of the paths handed over (on the command line or by a drop) and selects
    // the files among them; each path not used gets a line in the host's console.
    // Files found in their folder's listing are selected at once and looked at afterwards:
    // those that cannot be read are then deselected and reported, and handedOverChecked() is
    // emitted. A second hand-over stops the look at the first.
    void openPaths(const QStringList &paths);
    bool checkingHandedOver() const { return m_handedOverCheck != nullptr; }

    QSize sizeHint() const override; // the designed size

    // Settings files (form1settings.cpp). The window's choices as a file keeps them, the
    // destination folder only when asked for.
    SettingsFile settingsFile(bool withDestinationFolder) const;
    // Reads a settings file's text and, when it holds no problem, applies it: ticks its rows
    // with its answers and no prompt, picks its format and so on. Gives the problems found,
    // each a line for the user; applies nothing when there is any.
    QStringList applySettingsFile(const QByteArray &text);
    // The same for a file by its path; a problem is shown in one message. True when applied.
    bool openSettingsFile(const QString &path);
    // As the program starts: once the check of the formats has ended, so that a format the
    // converter cannot write is refused, not picked and then dropped when its row is greyed.
    void openSettingsFileOnceFormatsKnown(const QString &path);

signals:
    void settingsChanged(const RunSettings &settings);
    void handedOverChecked();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Form1();
    // Asks the converter which image formats it reads, for the wildcard box's "All images".
    void listImagesInBackground();
    // The window's smallest size, and the one it opens at: every control at its designed place.
    static QSize designedSize();
    void createControls();
    void placeControls();
    void followSize();
    void showFolder(const QString &typed);
    void selectInTree(const QString &folder);
    void keepTreeOnShownFolder();
    void watchShownFolder();
    void shownFolderChanged(const QString &folder);
    void fillLists();
    void setUpFolderTree();
    void openTreeAt(const QString &folder);
    void followStartFolder(const QString &start);
    void connectHandlers();
    void connectSubfolders();
    void connectPattern1();
    void connectList1();
    void showOperationToolTip(int row);
    void showQualityWords();
    void showTickedCount();
    void setTabOrder();

    void Form_Load();
    void Form_Paint();
    // Colour steps of the load sequence, after the theme has been applied to the window.
    void colourFolderTree();
    void colourBand();
    void colourButtons();
    void unloadValueDialog();
    void enablePreview();
    void connectSettingsChanged();
    void noteSettingsChanged();

    RunController *m_runs; // starts and stops the runs, keeps the record of the last one
    int m_backColor = 0;
    bool m_loaded = false;
    // Set when Pattern1's row changed and the pick that follows is already handled.
    bool m_patternRowJustSet = false;
    PreviewWindow *m_preview = nullptr;
    // Set while a settings file ticks rows: their answers are given, no prompt asks.
    bool m_tickingWithAnswers = false;
    bool m_rowToggledByClick = false; // since the last press on the operations list
    bool m_settingsChangePending = false;
    ListNotice *m_folderNotice;
    QFileSystemWatcher *m_folderWatch;
    bool m_treeFollows = false;   // the tree is being moved to the folder box's folder
    bool m_treeRowsGoing = false; // rows of the tree are being removed
    NameBox *m_names = nullptr;
    QPointer<FormatProbe> m_formatProbe;          // the check of the writable formats, while it lasts
    HandedOverCheck *m_handedOverCheck = nullptr; // the paths handed over last, while looked at
    void checkHandedOver(StartPaths start);
};
