/*
 * Drives the main window's settings files through saving, opening, refusing a bad file as a whole,
 * and filtering the file list by the wildcard a file holds. init() makes a new temporary folder
 * and shows the window, and cleanup() unloads the window again. The save and refusal tests compare
 * the window with itself through shown(), a text snapshot taken before and after. A ModalScript
 * answers the dialogs; it has to exist before the click or call that opens one, because that call
 * does not return until the dialog is closed.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

#include "engine/commands/functionargs.h"
#include "host/embeddedhost.h"
#include "host/host.h"
#include "support/environment.h"
#include "support/formcontrols.h"
#include "support/modalscript.h"
#include "ui/controls/zqbutton3.h"
#include "ui/mainwindow/form1.h"

using namespace Qt::StringLiterals;

class tst_Form1Settings : public QObject {
    Q_OBJECT

private slots:
    // One host serves all the tests of the class. cleanup() has unloaded the window after the last
    // test before cleanupTestCase() lets the host go.
    void initTestCase() { setHostApp(std::make_unique<EmbeddedHost>()); }
    void init();
    void cleanup();
    void cleanupTestCase() { releaseHostApp(); }

    void savedSettingsOpenAsTheyWere();
    void refusedFileAppliesNothing_data();
    void refusedFileAppliesNothing();
    void shippedSettingsOpen();
    void openingFiltersTheListAndKeepsTheSelection_data();
    void openingFiltersTheListAndKeepsTheSelection();

private:
    // The text must be a row's whole text. With no match value(0) gives null, and the callers use
    // the result without asking.
    QListWidgetItem *operation(const QString &text) const
    {
        return ui(m_form).List1->findItems(text, Qt::MatchExactly).value(0);
    }
    void pickFormat(const QString &format) const
    {
        ui(m_form).List2->setCurrentItem(ui(m_form).List2->findItems(format, Qt::MatchExactly).value(0));
    }
    // What a settings file holds of the window: the run's settings without the file list's
    // part, the answers and the wildcard.
    QString shown() const;

    // Replaced in init(); giving up the old folder deletes it with the files a test left there.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Borrowed from Form1::instance(), not owned. It is valid from init() until cleanup() unloads
    // the window.
    Form1 *m_form = nullptr;
};

void tst_Form1Settings::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_form = &Form1::instance();
    m_form->show();
    // A failure here keeps Qt Test from running the test function, so no test works on a window
    // that never appeared.
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
}

void tst_Form1Settings::cleanup()
{
    Form1::unload();
}

QString tst_Form1Settings::shown() const
{
    RunSettings settings = m_form->settings();
    QStringList lines{settings.saveFormat,
                      ui(m_form).Pattern1->currentText(),
                      settings.destinationFolder,
                      QString::number(settings.useDestinationFolder),
                      QString::number(settings.useAllCores),
                      settings.nameTemplate,
                      QString::number(settings.includeSubfolders),
                      QString::number(settings.keepSourceDates)};
    // One line for an operation, with the built arguments and the raw answers side by side. A file
    // that brought back the right arguments but lost the answers behind them would still show as a
    // difference.
    for (const OperationArgument &argument : settings.operations)
        lines << argument.arguments.join(u'|') + u" <- "_s + argument.answers.join(u'|');
    return lines.join(u'\n');
}

// Every row with an answer, the format, the wildcard and the boxes come back from the file,
// with no prompt; the destination folder only when its box in the save dialog was ticked.
void tst_Form1Settings::savedSettingsOpenAsTheyWere()
{
    {
        // The actions are used up in the order in which the rows below are ticked. -flip asks
        // nothing and -density takes two values, 300 and 72.5, so eight rows meet eight prompts.
        // Moving a row in the list below means moving its action here. The comma and the percent
        // sign in the comment have to come back from the file unchanged.
        ModalScript prompts({ModalScript::slideTo(7), ModalScript::resizeTo(u"1920"_s, QString(), true),
                             ModalScript::type(u"by me, 100%"_s), ModalScript::type(u"300"_s),
                             ModalScript::type(u"72.5"_s), ModalScript::fillTo(u"1200"_s, u"630"_s, 1),
                             ModalScript::choose(false), ModalScript::type(u"300"_s)});
        for (const QString &row : {u"-blur"_s, u"-resize"_s, u"-comment"_s, u"-density"_s, u"-flip"_s,
                                   u"-extent"_s, u"-strip"_s, u"-define"_s})
            operation(row)->setCheckState(Qt::Checked);
        QCOMPARE(prompts.answered(), 8);
        QCOMPARE(m_form->settings().operations.size(), 8); // no prompt was cancelled
    }
    pickFormat(u"JPEG"_s);
    ui(m_form).Pattern1->setCurrentText(u"*.jpg;*.jpeg"_s);
    ui(m_form).Check1->setChecked(true);
    ui(m_form).Text2->setText(m_dir->filePath(u"web"_s));
    // Inverted rather than set, so the saved value differs from the starting one whatever that is.
    // The second inversion, after the save, takes the box back to where it started.
    ui(m_form).Check2->setChecked(!ui(m_form).Check2->isChecked());
    ui(m_form).Combo1->setCurrentText(u"{base}_web.{ext}"_s);
    ui(m_form).Check4->setChecked(true);
    ui(m_form).Check5->setChecked(true);
    const QString before = shown();

    const QString path = m_dir->filePath(u"job"_s); // the extension is added
    {
        // The box is ticked before chooseFile() runs, as that ends the dialog. Without the tick
        // the file would not bring the destination folder back, and the last comparison would
        // fail. The block around the script ends it before the script for the open dialog is made.
        ModalScript save({[path](QWidget *dialog) {
            dialog->findChild<QCheckBox *>(u"destinationToo"_s)->setChecked(true);
            ModalScript::chooseFile(path)(dialog);
        }});
        ui(m_form).zq_button8->click();
        QCOMPARE(save.answered(), 1);
    }
    QVERIFY(QFile::exists(path + u".pictomill"_s));

    // From here on each control set above is moved away from its saved value, so one that the file
    // fails to bring back shows in the last comparison.
    for (int row = 0; row < ui(m_form).List1->count(); ++row)
        ui(m_form).List1->item(row)->setCheckState(Qt::Unchecked);
    operation(u"-flop"_s)->setCheckState(Qt::Checked); // replaced by the file's rows
    pickFormat(u"PNG"_s);
    ui(m_form).Pattern1->setCurrentText(u"*.*"_s);
    ui(m_form).Check1->setChecked(false);
    ui(m_form).Text2->clear();
    ui(m_form).Check2->setChecked(!ui(m_form).Check2->isChecked());
    ui(m_form).Combo1->setCurrentText(u"{name}.{FORMAT}"_s);
    ui(m_form).Check4->setChecked(false);
    ui(m_form).Check5->setChecked(false);
    // Guards the test itself: if shown() did not notice the changes, the comparison at the end
    // would pass even with nothing opened.
    QVERIFY(shown() != before);

    ModalScript open({ModalScript::chooseFile(path + u".pictomill"_s)});
    ui(m_form).zq_button7->click();
    QCOMPARE(open.answered(), 1);
    QCOMPARE(open.unexpected(), 0); // no prompt, no message
    QCOMPARE(shown(), before);
}

void tst_Form1Settings::refusedFileAppliesNothing_data()
{
    // "text" is the whole content of the file, and "named" is a part of the message that has to
    // tell the user what is wrong.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("named");
    // -blur takes 1 to 100, so 101 is just past the end. A good row stands before the bad answer
    // and a format after it, so applying entries one by one as they are read would leave a trace
    // in the window.
    QTest::newRow("an answer out of range")
        << R"({"pictomill settings": 1, "operations": [{"row": "-flip"}, {"row": "-blur", "answers": [101]}],
              "save format": "GIF"})"_ba
        << u"from 1 to 100"_s;
    QTest::newRow("an unknown row") << R"({"pictomill settings": 1, "operations": [{"row": "-glow"}]})"_ba
                                    << u"\"-glow\" is no row"_s;
    QTest::newRow("a greyed format") << R"({"pictomill settings": 1, "save format": "PDF"})"_ba
                                     << u"PDF cannot be written"_s;
    QTest::newRow("no settings file") << "\x89PNG\r\n"_ba << u"no settings file"_s;
}

void tst_Form1Settings::refusedFileAppliesNothing()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, named);
    // Greyed by hand, so the PDF case is refused whatever converter is installed on the machine.
    QListWidgetItem *pdf = ui(m_form).List2->findItems(u"PDF"_s, Qt::MatchExactly).value(0);
    pdf->setFlags(pdf->flags() & ~Qt::ItemIsEnabled); // as the format check greys it
    // Gives the window a state of its own. A refused file that had first cleared the rows or the
    // format would then change shown().
    operation(u"-flop"_s)->setCheckState(Qt::Checked);
    pickFormat(u"PNG"_s);
    const QString before = shown();
    const QString path = m_dir->filePath(u"hand-edited.pictomill"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
    file.close();

    ModalScript message({ModalScript::press(QMessageBox::Ok)});
    // Called directly and not through the button, so no file dialog comes first and the script's
    // one action goes to the message box.
    QVERIFY(!m_form->openSettingsFile(path));
    QCOMPARE(message.seen().size(), 1);
    QVERIFY2(message.texts().first().contains(named), qPrintable(message.texts().first()));
    QVERIFY(message.texts().first().contains(path));
    QCOMPARE(shown(), before);
}

// The file installed with the program is a place of its own in Open settings..., and opens
// with the rows this program has.
void tst_Form1Settings::shippedSettingsOpen()
{
    // XDG_DATA_DIRS is pointed at the "share" folder below, which makes this path look like data
    // installed with the program. It has to be set before the click, since the dialog's places are
    // read while it is open.
    const QString installed = m_dir->filePath(u"share/pictomill/settings"_s);
    const QString copy = installed + u"/Photos for the web.pictomill"_s;
    QVERIFY(QDir().mkpath(installed) && QFile::copy(QStringLiteral(SHIPPED_SETTINGS), copy));
    ScopedEnvironment data;
    data.set("XDG_DATA_DIRS", QFile::encodeName(m_dir->filePath(u"share"_s)));
    QList<QUrl> places;
    // The sidebar is read before chooseFile() closes the dialog. If the modal window were not a
    // QFileDialog, places would stay empty and the check after the click would fail.
    ModalScript open({[&places, copy](QWidget *modal) {
        if (auto *dialog = qobject_cast<QFileDialog *>(modal))
            places = dialog->sidebarUrls();
        ModalScript::chooseFile(copy)(modal);
    }});
    ui(m_form).zq_button7->click();
    QCOMPARE(open.answered(), 1);
    QCOMPARE(open.unexpected(), 0);
    QVERIFY(places.contains(QUrl::fromLocalFile(installed)));
    QCOMPARE(m_form->saveFormat(), u"JPEG"_s);
    QVERIFY(operation(u"-auto-orient"_s)->checkState() == Qt::Checked);
    QVERIFY(operation(u"-profile"_s)->checkState() == Qt::Checked);
    QVERIFY(operation(u"-strip"_s)->checkState() == Qt::Checked);
    QCOMPARE(m_form->nameTemplate(), u"{base}.{ext}"_s);
    // Metadata stripped, the colour profile kept.
    const RunSettings settings = m_form->settings();
    // In ImageMagick's profile lists "!icc,*" spares the icc profile and matches the others, so a
    // removal by this list leaves the colours as they were meant.
    QVERIFY(std::any_of(
        settings.operations.cbegin(), settings.operations.cend(),
        [](const OperationArgument &argument) { return argument.arguments.contains(u"!icc,*"_s); }));
}

// The file's wildcard lists what it takes, as picking it would; the selection of what stays
// listed stays.
void tst_Form1Settings::openingFiltersTheListAndKeepsTheSelection_data()
{
    // Both wildcards must leave the same two files. The second is the label of a row and not a
    // pattern; matched as it stands it would fit none of the names, so it has to be turned into
    // the row's patterns first.
    QTest::addColumn<QString>("wildcard");
    QTest::newRow("typed") << u"*.jpg"_s;
    QTest::newRow("a row of the box") << u"All images"_s;
}

void tst_Form1Settings::openingFiltersTheListAndKeepsTheSelection()
{
    QFETCH(QString, wildcard);
    for (const char *name : {"a.jpg", "b.jpg", "notes.txt"}) {
        QFile file(m_dir->filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    FileListBox *files = ui(m_form).file1;
    ui(m_form).Text1->setText(m_dir->path());
    // Polled, because the list may be filled after setText() has returned. The rows are a.jpg,
    // b.jpg and notes.txt, numbered 0 to 2.
    QTRY_COMPARE(files->count(), 3);
    files->setSelected(0, true); // a.jpg
    files->setSelected(2, true); // notes.txt

    // The wildcard goes into the JSON unescaped, so a data row must not contain a quote or a
    // backslash.
    const QByteArray text = R"({"pictomill settings": 1, "wildcard": ")" + wildcard.toUtf8() + R"("})";
    // An empty list means that nothing was wrong with the file.
    QCOMPARE(m_form->applySettingsFile(text), QStringList());
    QCOMPARE(ui(m_form).Pattern1->currentText(), wildcard);
    QTRY_COMPARE(files->names(), (QStringList{u"a.jpg"_s, u"b.jpg"_s}));
    QVERIFY(files->isSelected(0));
    // notes.txt was selected as row 2 and is no longer listed. Its selection must not pass to
    // b.jpg, which is now the last row.
    QVERIFY(!files->isSelected(1));
}

QTEST_MAIN(tst_Form1Settings)
#include "tst_form1settings.moc"
