// The file list's thumbnails as a user meets them: made for the rows in view only, dropped
// when the view or the folder moves on, from the converter for formats Qt cannot read.
#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include "engine/converter/converterprogram.h"
#include "support/environment.h"
#include "support/processes.h"
#include "ui/mainwindow/filelistbox.h"
#include "ui/thumbnails/thumbnailloader.h"

using namespace Qt::StringLiterals;

namespace {

// Stands in for the thumbnail maker: notes each file it is given and, while closed, holds
// the workers until the test opens it.
struct RecordingMaker {
    QMutex mutex;
    QStringList paths;
    QSemaphore gate;
    bool closed = false;

    QStringList names()
    {
        QMutexLocker lock(&mutex);
        QStringList names;
        for (const QString &path : std::as_const(paths))
            names += path.section(u'/', -1);
        return names;
    }
    qsizetype count()
    {
        QMutexLocker lock(&mutex);
        return paths.size();
    }
    ThumbnailLoader::Maker maker()
    {
        return [this](const QString &path, int edge) {
            {
                QMutexLocker lock(&mutex);
                paths += path;
            }
            if (closed)
                gate.acquire();
            QImage image(edge, edge / 2, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            return ThumbnailResult{image, {}, false};
        };
    }
};

QString rowName(int row)
{
    return u"photo-%1.png"_s.arg(row, 4, 10, QLatin1Char('0'));
}

void fillFolder(const QString &folder, int files, const QString &prefix = u"photo-"_s)
{
    for (int row = 0; row < files; ++row) {
        QFile file(folder + u'/' + prefix + u"%1.png"_s.arg(row, 4, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot make a test file");
    }
}

bool isIdle(const ThumbnailLoader *loader)
{
    return loader->requestCount() == 0 && loader->busyCount() == 0;
}

} // namespace

class tst_ThumbnailLoader : public QObject {
    Q_OBJECT

private slots:
    void init();
    void offShowsTheNamesAlone();
    void onlyRowsInViewGetThumbnails();
    void scrollingFarDropsWhatIsNoLongerInView();
    void nothingOfTheOldFolderRunsAfterAChange();
    void readingTheFolderAgainKeepsWhatIsUnchanged();
    void formatsQtCannotReadComeFromTheConverter();
    void convertersWaitForTheRunAndEndWithTheList();

private:
    // A list of the folder, shown, about a dozen rows high.
    std::unique_ptr<FileListBox> shownList(const QString &folder);
    // The same with thumbnails on, made by the recorder.
    std::unique_ptr<FileListBox> listWithThumbnails(const QString &folder, RecordingMaker &recorder);
    int lastRowInView(const FileListBox &list) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScopedEnvironment> m_environment;
};

void tst_ThumbnailLoader::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_environment = std::make_unique<ScopedEnvironment>();
    m_environment->set("XDG_CACHE_HOME", QFile::encodeName(m_dir->filePath(u"cache"_s)));
}

std::unique_ptr<FileListBox> tst_ThumbnailLoader::shownList(const QString &folder)
{
    auto list = std::make_unique<FileListBox>();
    list->setPattern(u"*.*"_s);
    list->setPath(folder);
    list->resize(240, 12 * 56);
    list->show();
    if (!QTest::qWaitForWindowExposed(list.get()))
        qFatal("the list is not shown");
    return list;
}

std::unique_ptr<FileListBox> tst_ThumbnailLoader::listWithThumbnails(const QString &folder,
                                                                     RecordingMaker &recorder)
{
    auto list = shownList(folder);
    list->setShowsThumbnails(true);
    list->thumbnails()->setMaker(recorder.maker());
    return list;
}

int tst_ThumbnailLoader::lastRowInView(const FileListBox &list) const
{
    return list.indexAt(QPoint(0, list.viewport()->height() - 1)).row();
}

// Off, as at start, the rows are the names alone; typing ahead and the selection work the
// same with thumbnails on.
void tst_ThumbnailLoader::offShowsTheNamesAlone()
{
    fillFolder(m_dir->path(), 30);
    auto list = shownList(m_dir->path());
    const QSize plainIcons = list->iconSize();
    QVERIFY(!list->showsThumbnails());
    QVERIFY(!list->model()->index(0, 0).data(Qt::DecorationRole).isValid());

    list->setShowsThumbnails(true);
    QVERIFY(list->model()->index(0, 0).data(Qt::DecorationRole).isValid());
    list->setFocus();
    QTest::keyClicks(list.get(), u"photo-0017"_s);
    QCOMPARE(list->currentIndex().row(), 17);
    list->setSelected(3, true);

    list->setShowsThumbnails(false);
    QVERIFY(!list->thumbnails());
    QCOMPARE(list->iconSize(), plainIcons);
    QVERIFY(!list->model()->index(17, 0).data(Qt::DecorationRole).isValid());
    QVERIFY(!list->model()->index(17, 0).data(Qt::ToolTipRole).isValid());
    QCOMPARE(list->count(), 30);
    QVERIFY(list->isSelected(17) && list->isSelected(3));
}

void tst_ThumbnailLoader::onlyRowsInViewGetThumbnails()
{
    fillFolder(m_dir->path(), 400);
    RecordingMaker recorder;
    auto list = listWithThumbnails(m_dir->path(), recorder);
    const int last = lastRowInView(*list);
    QVERIFY(last > 4);

    QTRY_COMPARE(recorder.count(), qsizetype(last + 1));
    QTRY_VERIFY(isIdle(list->thumbnails()));
    QStringList names = recorder.names();
    names.sort();
    QCOMPARE(names.first(), rowName(0));
    QCOMPARE(names.last(), rowName(last));
    QCOMPARE(list->model()->index(0, 0).data(Qt::DecorationRole).value<QPixmap>().size(), QSize(48, 48));

    // Far down, the rows then in view are made, and none of those passed over.
    list->scrollTo(list->model()->index(300, 0), QAbstractItemView::PositionAtTop);
    QTRY_COMPARE(recorder.count(), qsizetype(2 * (last + 1)));
    QTRY_VERIFY(isIdle(list->thumbnails()));
    QVERIFY(recorder.names().contains(rowName(300)));
    QVERIFY(!recorder.names().contains(rowName(last + 1)));
    QVERIFY(!recorder.names().contains(rowName(299)));
}

void tst_ThumbnailLoader::scrollingFarDropsWhatIsNoLongerInView()
{
    fillFolder(m_dir->path(), 400);
    RecordingMaker recorder;
    recorder.closed = true;
    auto list = listWithThumbnails(m_dir->path(), recorder);
    // Released before the list goes, which waits for its workers; the recorder outlives both.
    const auto opened = qScopeGuard([&] { recorder.gate.release(10000); });
    const int last = lastRowInView(*list);
    QTRY_VERIFY(list->thumbnails()->busyCount() > 0 && list->thumbnails()->requestCount() > 0);
    QTRY_COMPARE(recorder.count(), qsizetype(list->thumbnails()->busyCount())); // every worker held
    const qsizetype begun = recorder.count();

    list->scrollToBottom();
    recorder.gate.release(10000);
    QTRY_VERIFY(recorder.names().contains(rowName(399)));
    QTRY_VERIFY(isIdle(list->thumbnails()));
    const QStringList made = recorder.names();
    const auto top =
        std::count_if(made.cbegin(), made.cend(), [&](const QString &name) { return name <= rowName(last); });
    QCOMPARE(top, begun); // the rows at the top not begun were never made
    QVERIFY(top <= last);
}

void tst_ThumbnailLoader::nothingOfTheOldFolderRunsAfterAChange()
{
    const QString old = m_dir->filePath(u"old"_s), next = m_dir->filePath(u"next"_s);
    QVERIFY(QDir().mkpath(old) && QDir().mkpath(next));
    fillFolder(old, 100, u"old-"_s);
    fillFolder(next, 100, u"next-"_s);
    RecordingMaker recorder;
    recorder.closed = true;
    auto list = listWithThumbnails(old, recorder);
    // Released before the list goes, which waits for its workers; the recorder outlives both.
    const auto opened = qScopeGuard([&] { recorder.gate.release(10000); });
    QSignalSpy made(list->thumbnails(), &ThumbnailLoader::made);
    // Every job handed out before the change has reached the maker: one still on its way to
    // it would be counted after the change, though it was begun before.
    QTRY_VERIFY(recorder.count() > 0 && recorder.count() == list->thumbnails()->busyCount());

    list->setPath(next);
    const qsizetype beforeChange = recorder.count();
    recorder.gate.release(10000);
    QTRY_VERIFY(made.count() > 0);
    QTRY_VERIFY(isIdle(list->thumbnails()));
    for (const QList<QVariant> &signal : std::as_const(made))
        QVERIFY2(signal.at(1).toString().startsWith(u"next-"_s), qPrintable(signal.at(1).toString()));
    const QStringList names = recorder.names();
    for (qsizetype i = beforeChange; i < names.size(); ++i)
        QVERIFY2(names.at(i).startsWith(u"next-"_s), qPrintable(names.at(i)));
}

// After a run the folder is read again: only the files changed in between are made again,
// whether their size changed or only their time.
void tst_ThumbnailLoader::readingTheFolderAgainKeepsWhatIsUnchanged()
{
    fillFolder(m_dir->path(), 30);
    RecordingMaker recorder;
    auto list = listWithThumbnails(m_dir->path(), recorder);
    const int last = lastRowInView(*list);
    QVERIFY(last > 4);
    QTRY_COMPARE(recorder.count(), qsizetype(last + 1));
    QTRY_VERIFY(isIdle(list->thumbnails()));

    QFile grown(m_dir->filePath(rowName(2)));
    QVERIFY(grown.open(QIODevice::Append) && grown.write("more") == 4);
    grown.close();
    QFile touched(m_dir->filePath(rowName(4)));
    QVERIFY(touched.open(QIODevice::ReadWrite));
    QVERIFY(touched.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
    touched.close();
    list->refresh();
    QTRY_COMPARE(recorder.count(), qsizetype(last + 3));
    QTRY_VERIFY(isIdle(list->thumbnails()));
    QStringList again = recorder.names().mid(last + 1);
    again.sort();
    QCOMPARE(again, (QStringList{rowName(2), rowName(4)}));

    list->refresh(); // nothing changed this time
    QTRY_VERIFY(isIdle(list->thumbnails()));
    QCOMPARE(recorder.count(), qsizetype(last + 3));
    QVERIFY(!list->model()->index(2, 0).data(Qt::DecorationRole).value<QPixmap>().isNull());
    QCOMPARE(recorder.count(), qsizetype(last + 3));
}

// With the real converter: a format no Qt reader knows gets the converter's thumbnail; files
// that cannot have one show a plain icon and say why, and a FIFO holds nothing up.
void tst_ThumbnailLoader::formatsQtCannotReadComeFromTheConverter()
{
    if (QStandardPaths::findExecutable(converterProgram()).isEmpty())
        QSKIP("ImageMagick is not installed");
    // TGA has no signature: where Qt has no reader for it, another may take it by mistake. Its
    // rows are stored from the bottom up, which ImageMagick 6 tells as an orientation although
    // it has read them upright. Red above, blue below.
    for (const QString &name : {u"a.miff"_s, u"a.tga"_s})
        QCOMPARE(QProcess::execute(converterProgram(),
                                   {u"-size"_s, u"64x32"_s, u"xc:blue"_s, u"-fill"_s, u"red"_s, u"-draw"_s,
                                    u"rectangle 0,0 63,15"_s, m_dir->filePath(name)}),
                 0);
    const QString fifo = m_dir->filePath(u"b-fifo.png"_s);
    for (const QString &name : {fifo, m_dir->filePath(u"c-notes.txt"_s)}) {
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("notes") == 5);
    }
    auto list = shownList(m_dir->path());
    // Listed as a file, then given to a FIFO: a read would wait for a writer for ever.
    QVERIFY(QFile::remove(fifo));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    list->setShowsThumbnails(true);

    const QAbstractItemModel *model = list->model();
    for (int row : {0, 1}) {
        QTRY_VERIFY(model->index(row, 0).data(Qt::DecorationRole).value<QPixmap>().toImage().pixel(24, 14)
                    != 0);
        const QImage made = model->index(row, 0).data(Qt::DecorationRole).value<QPixmap>().toImage();
        QCOMPARE(made.pixel(24, 14), qRgb(255, 0, 0)); // the converter's 48x24, centred, upright
        QCOMPARE(made.pixel(24, 33), qRgb(0, 0, 255));
        QCOMPARE(qAlpha(made.pixel(24, 4)), 0);
    }
    QTRY_VERIFY(isIdle(list->thumbnails()));
    for (int row : {2, 3}) {
        QCOMPARE(model->index(row, 0).data(Qt::DecorationRole).typeId(), QMetaType::QIcon);
        QVERIFY(model->index(row, 0).data(Qt::ToolTipRole).toString().startsWith(u"Not an image"_s));
    }
}

// No converter starts for a thumbnail while a run lasts, and none outlives the list.
void tst_ThumbnailLoader::convertersWaitForTheRunAndEndWithTheList()
{
    m_environment->putFirstOnPath(QStringLiteral(FAKECONVERT_DIR));
    m_environment->set("FAKECONVERT_WAIT_FOR", QFile::encodeName(m_dir->filePath(u"never"_s)));
    const QString children = m_dir->filePath(u"children"_s);
    m_environment->set("FAKECONVERT_CHILD", QFile::encodeName(children));
    const int files = ThumbnailLoader::ConvertersAtOnce + 1;
    for (int i = 0; i < files; ++i) {
        QFile heic(m_dir->filePath(u"photo-%1.heic"_s.arg(i)));
        QVERIFY(heic.open(QIODevice::WriteOnly) && heic.write("not for Qt") > 0);
    }
    auto list = shownList(m_dir->path());
    list->setThumbnailConvertersPaused(true);
    list->setShowsThumbnails(true);
    QTRY_COMPARE(list->thumbnails()->requestCount(), files); // waiting for the converter
    QCOMPARE(list->thumbnails()->busyCount(), 0);
    QVERIFY(!QFileInfo::exists(children));

    // A few at once; the others wait their turn.
    list->setThumbnailConvertersPaused(false);
    QTRY_COMPARE(startedChildren(children).size(), ThumbnailLoader::ConvertersAtOnce);
    QCOMPARE(list->thumbnails()->busyCount(), ThumbnailLoader::ConvertersAtOnce);
    QCOMPARE(list->thumbnails()->requestCount(), files - ThumbnailLoader::ConvertersAtOnce);
    const QList<StartedChild> started = startedChildren(children);
    list.reset();
    for (const StartedChild &each : started) {
        QTRY_VERIFY(processGone(each.converter));
        QTRY_VERIFY(processGone(each.child));
    }
}

QTEST_MAIN(tst_ThumbnailLoader)
#include "tst_thumbnailloader.moc"
