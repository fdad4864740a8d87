/*
 * Checks which existing files planRun asks about before a run, and how existingFilesQuestion words
 * that question. The table-driven test makes a source and some existing outputs in a temporary
 * folder, plans a run with a view that records the question and cancels, then compares what was
 * recorded with the row. The wording test needs no files: it fills an ExistingOutputFiles by hand
 * and compares the text.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include "engine/run/runplan.h"

using namespace Qt::StringLiterals;

namespace {

// Records the question about existing files and cancels the run.
class AskingView : public RunView {
public:
    // Stays empty when planRun never asks, which is how the test tells "nothing asked" from a
    // question.
    std::optional<ExistingOutputFiles> found;
    QStringList messages;

    void showMessage(const QString &text) override { messages += text; }
    ExistingFiles askAboutExistingFiles(const ExistingOutputFiles &files) override
    {
        found = files;
        // Cancelling makes planRun return no plan, so a missing plan and a recorded question must
        // go together.
        return ExistingFiles::Cancel;
    }
    void rereadFileList() override {}
};

} // namespace

// The question about existing files names only what the run can write: a source's frames,
// where its header tells them, decide between the output's own name and its numbered ones.
class tst_ExistingFiles : public QObject {
    Q_OBJECT

private slots:
    void onlyWhatTheRunCanWriteIsNamed_data();
    void onlyWhatTheRunCanWriteIsNamed();
    void questionSaysWhatMayBeReplaced();
};

void tst_ExistingFiles::onlyWhatTheRunCanWriteIsNamed_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("make"); // convert's arguments before the source; none: no image
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("existing"); // in the destination folder
    QTest::addColumn<QStringList>("replaced"); // named as replaced for certain
    QTest::addColumn<QString>("pattern");      // named as maybe replaced; empty: nothing
    QTest::addColumn<QStringList>("maybe");
    // Each xc: argument is one 8x6 canvas, so convert writes a GIF of one frame from the first
    // list and of three from the second.
    const QStringList one{u"-size"_s, u"8x6"_s, u"xc:red"_s};
    const QStringList three{u"-size"_s, u"8x6"_s, u"xc:red"_s, u"xc:green"_s, u"xc:blue"_s};
    QTest::newRow("one frame: no numbered name, nothing asked")
        << u"single.gif"_s << one << u"PNG"_s << QStringList{u"single-0.PNG"_s} << QStringList() << QString()
        << QStringList();
    QTest::newRow("one frame: its own name")
        << u"single.gif"_s << one << u"PNG"_s << QStringList{u"single.PNG"_s, u"single-0.PNG"_s}
        << QStringList{u"single.PNG"_s} << QString() << QStringList();
    QTest::newRow("a jpeg writes no numbered name")
        << u"photo.jpg"_s << one << u"PNG"_s << QStringList{u"photo-0.PNG"_s} << QStringList() << QString()
        << QStringList();
    // Three frames write anim-0 to anim-2. So anim.PNG and anim-3.PNG are left out although they
    // exist, and anim-1.PNG is not named because it does not exist.
    QTest::newRow("three frames to one image a file: its frames 0 to 2")
        << u"anim.gif"_s << three << u"PNG"_s
        << QStringList{u"anim.PNG"_s, u"anim-0.PNG"_s, u"anim-2.PNG"_s, u"anim-3.PNG"_s}
        << QStringList{u"anim-0.PNG"_s, u"anim-2.PNG"_s} << QString() << QStringList();
    QTest::newRow("three frames, only its own name there: nothing asked")
        << u"anim.gif"_s << three << u"PNG"_s << QStringList{u"anim.PNG"_s} << QStringList() << QString()
        << QStringList();
    // The format has a trailing blank here while the expected names have none, so the row also
    // relies on the blank being dropped from the extension.
    QTest::newRow("three frames to a format that holds them: its own name")
        << u"anim.gif"_s << three << u"TIFF "_s << QStringList{u"anim.TIFF"_s, u"anim-0.TIFF"_s}
        << QStringList{u"anim.TIFF"_s} << QString() << QStringList();
    // The frame count is known but not whether the format holds several, so the numbered name is
    // only a "maybe".
    QTest::newRow("three frames to a format not known")
        << u"anim.gif"_s << three << u"PCX"_s << QStringList{u"anim-0.PCX"_s} << QStringList()
        << u"anim-*.PCX"_s << QStringList{u"anim-0.PCX"_s};
    // An empty make list gives a source that is no image, so its frames cannot be told. The
    // pattern then covers both the own name and the numbered ones, even if just one of them
    // exists.
    QTest::newRow("frames not known, only its own name there")
        << u"odd.gif"_s << QStringList() << u"PNG"_s << QStringList{u"odd.PNG"_s} << QStringList()
        << u"odd.PNG or odd-*.PNG"_s << QStringList{u"odd.PNG"_s};
    QTest::newRow("frames not known")
        << u"odd.gif"_s << QStringList() << u"PNG"_s << QStringList{u"odd.PNG"_s, u"odd-1.PNG"_s}
        << QStringList() << u"odd.PNG or odd-*.PNG"_s << QStringList{u"odd.PNG"_s, u"odd-1.PNG"_s};
}

void tst_ExistingFiles::onlyWhatTheRunCanWriteIsNamed()
{
    QFETCH(QString, source);
    QFETCH(QStringList, make);
    QFETCH(QString, format);
    QFETCH(QStringList, existing);
    QFETCH(QStringList, replaced);
    QFETCH(QString, pattern);
    QFETCH(QStringList, maybe);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(u"in"_s) && QDir(dir.path()).mkpath(u"out"_s));
    const QString in = dir.filePath(u"in"_s), out = dir.filePath(u"out"_s);
    if (make.isEmpty()) {
        QFile file(in + u'/' + source);
        // The file object closes at the end of this block, so the text is on disk before planRun
        // looks at the source.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("input") > 0);
    } else {
        // Needs convert on the PATH: execute waits for it and returns a negative value if it
        // cannot be started, which fails the comparison here.
        QCOMPARE(QProcess::execute(u"convert"_s, make + QStringList{in + u'/' + source}), 0);
    }
    // Empty files are enough, since the rows depend on which names exist and not on content.
    for (const QString &name : existing) {
        QFile file(out + u'/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    AskingView view;
    RunInputs inputs{{in, out, format, {}}, {{0, source, true}}};
    const bool planned = planRun(inputs, view).has_value(); // the question is cancelled
    // A message would mean that planning stopped for another reason than the question; comparing
    // the list shows its text on failure.
    QCOMPARE(view.messages, QStringList());
    QCOMPARE(view.found.has_value(), !replaced.isEmpty() || !maybe.isEmpty());
    // Also guards the rows where nothing is asked: there the run must really be planned. The
    // return below keeps the empty optional from being read.
    QCOMPARE(planned, !view.found);
    if (!view.found)
        return;
    // The paths are cut to file names to match the column; the order must match too.
    QStringList named;
    for (const QString &path : view.found->replaced)
        named += QFileInfo(path).fileName();
    QCOMPARE(named, replaced);
    // With a single source there is at most one uncertain entry, and an empty pattern stands for
    // none.
    QCOMPARE(view.found->mayReplace.size(), pattern.isEmpty() ? 0 : 1);
    if (!pattern.isEmpty()) {
        // The pattern carries the folder, while the names beside it are bare file names.
        QCOMPARE(view.found->mayReplace.first().pattern, out + u'/' + pattern);
        QCOMPARE(view.found->mayReplace.first().names, maybe);
    }
}

// Files replaced for certain come first, then each output whose frames are not known, with
// its pattern, and why it is only "may".
void tst_ExistingFiles::questionSaysWhatMayBeReplaced()
{
    ExistingOutputFiles found;
    found.replaced = {u"/out/a.PNG"_s};
    found.mayReplace = {{u"/out/odd.PNG or odd-*.PNG"_s, {u"odd.PNG"_s, u"odd-1.PNG"_s}}};
    // Holds the certain file and both uncertain ones, three in all, so that it agrees with the two
    // lists above.
    found.all = {u"/out/a.PNG"_s, u"/out/odd.PNG"_s, u"/out/odd-1.PNG"_s};
    QCOMPARE(existingFilesQuestion(found),
             u"An output of this run would replace a file that exists already, and may replace 2 more:\n"
             u"/out/a.PNG\n"
             u"/out/odd.PNG or odd-*.PNG: may replace odd.PNG, odd-1.PNG\n\n"
             u"How many frames a source holds is known once it is converted: one writes the output's "
             u"own name, several write numbered names.\n\n"
             u"Replace them, skip the files whose outputs exist, or cancel the run?"_s);
    // Dropping the certain file from both lists leaves two uncertain ones, and the opening changes
    // from "would replace a file" and "2 more" to "may replace 2 files".
    found.replaced.clear();
    found.all.removeFirst();
    QVERIFY(existingFilesQuestion(found).startsWith(
        u"Outputs of this run may replace 2 files that exist already:\n/out/odd.PNG or odd-*.PNG: "_s));
}

QTEST_APPLESS_MAIN(tst_ExistingFiles)
#include "tst_existingfiles.moc"
