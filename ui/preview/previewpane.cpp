/*
 * Runs two chains of background reads, one for the fitted image and one for the part in view at
 * 100%, and paints from their results. Setters and resizes change the state, then call
 * readFitted() or readAround(), which start no second read while one runs but set a flag to look
 * again. The watchers bring results to fittedArrived() and clipArrived() on the window thread.
 * reset() raises m_generation, and a result noted under an older generation is dropped.
 */
#include "ui/preview/previewpane.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPromise>
#include <QThreadPool>

#include <algorithm>

namespace {

// Never waited for at the end of the program: a read held by a slow disk must not hold the
// end. Two threads, so that one side's read never waits for the other's.
QThreadPool &readPool()
{
    // Held by a pointer that is never deleted, because QThreadPool's destructor waits for its
    // threads.
    static auto *pool = [] {
        auto *created = new QThreadPool;
        created->setMaxThreadCount(2);
        return created;
    }();
    return *pool;
}

QFuture<ImageRead> readInBackground(const ImageReadRequest &request)
{
    // QPromise can only be moved; sharing it keeps the lambda copyable and the promise alive until
    // the read ends.
    auto promise = std::make_shared<QPromise<ImageRead>>();
    QFuture<ImageRead> future = promise->future();
    promise->start();
    readPool().start([promise, request] {
        promise->addResult(readImage(request));
        promise->finish();
    });
    return future;
}

} // namespace

PreviewPane::PreviewPane(QWidget *parent)
    : QWidget(parent)
{
    setMinimumSize(160, 120);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(&m_fitting, &QFutureWatcher<ImageRead>::finished, this, &PreviewPane::fittedArrived);
    connect(&m_clipping, &QFutureWatcher<ImageRead>::finished, this, &PreviewPane::clipArrived);
}

void PreviewPane::reset(const QString &path, bool keepShown)
{
    // Makes reads under way stale. The centre and the 100% mode are left alone, so the next image
    // opens at the same spot.
    ++m_generation;
    m_path = path;
    m_copy.clear();
    m_message.clear();
    m_loaded = false;
    m_clipReading = QRect();
    if (!keepShown) {
        m_read = ImageRead();
        m_fit = m_clip = QImage();
        m_clipRect = QRect();
    }
}

void PreviewPane::setImage(const QString &path, bool keepShown)
{
    reset(path, keepShown && !m_fit.isNull());
    readFitted();
    update();
}

void PreviewPane::setCopy(const QString &copyPath, QSize imageSize)
{
    // Taken before reset(), which may clear it: the file's size and the refusal belong to the
    // original image, not to the copy.
    const ImageRead before = m_read;
    reset(m_path, !m_copy.isEmpty()); // a larger copy: the smaller one shows until it is read
    m_copy = copyPath;
    m_read.upright = imageSize;
    m_read.stored = before.upright == imageSize ? before.stored : imageSize;
    m_read.bytes = before.bytes;
    m_read.refused = before.refused;
    readFitted();
    update();
}

QString PreviewPane::message() const
{
    return !m_loaded && !m_path.isEmpty() && m_fit.isNull() ? QStringLiteral("Rendering…") : m_message;
}

void PreviewPane::setMessage(const QString &text)
{
    // With an empty path no read starts that could replace the message.
    reset(QString());
    m_message = text;
    m_loaded = true;
    update();
}

void PreviewPane::setActualSize(bool actual)
{
    m_actual = actual;
    readAround();
    update();
}

void PreviewPane::setCentre(QPointF centre)
{
    m_centre = QPointF(std::clamp(centre.x(), 0.0, 1.0), std::clamp(centre.y(), 0.0, 1.0));
    readAround();
    update();
}

QSize PreviewPane::fittedSize() const
{
    // A 4000×3000 image in an 800×700 pane takes 800×600; a 100×50 one keeps its size.
    return imageSize().scaled(size(), Qt::KeepAspectRatio).boundedTo(imageSize());
}

// One read at a time; what changed meanwhile is read once it has arrived.
void PreviewPane::readFitted()
{
    if (readPath().isEmpty())
        return;
    if (m_fitting.isRunning()) {
        m_fitAgain = true;
        return;
    }
    m_fitAgain = false;
    m_fitGeneration = m_generation;
    m_fitting.setFuture(readInBackground({readPath(), size(), {}}));
}

void PreviewPane::fittedArrived()
{
    ImageRead read = m_fitting.result();
    const bool current = m_fitGeneration == m_generation;
    if (current) {
        // True once after each reset(), so a read repeated for a resize does not emit loaded()
        // again.
        const bool first = !std::exchange(m_loaded, true);
        // For a copy the sizes came from setCopy(); the copy's own header would give its smaller
        // size.
        if (m_copy.isEmpty())
            m_read = read;
        m_fit = read.image;
        if (first) { // what was kept of the image before goes
            m_clip = QImage();
            m_clipRect = QRect();
        }
        if (m_fit.isNull())
            m_message = read.problem;
        update();
        readAround();
        if (first)
            emit loaded();
        // An unreadable copy does not emit this, or it would ask for a copy again.
        if (first && read.refused && m_copy.isEmpty())
            emit refused();
    }
    if (m_fitAgain || !current)
        readFitted();
}

// Clamped to the image's edges. For a 4000×3000 image in an 800×600 pane with the centre at (0.05,
// 0.5), the spot is (200, 1500) and the left edge would be -200, so the view becomes 800×600 at
// (0, 1200).
QRect PreviewPane::viewRect() const
{
    const QSize image = imageSize();
    const QSize view = size().boundedTo(image);
    const QPoint spot(qRound(m_centre.x() * image.width()), qRound(m_centre.y() * image.height()));
    QRect rect(spot - QPoint(view.width() / 2, view.height() / 2), view);
    rect.moveLeft(std::clamp(rect.left(), 0, image.width() - view.width()));
    rect.moveTop(std::clamp(rect.top(), 0, image.height() - view.height()));
    return rect;
}

QRectF PreviewPane::shownPart() const
{
    const QSize image = imageSize();
    if (image.isEmpty())
        return {};
    const QRectF part = m_actual ? QRectF(viewRect()) : QRectF(QPointF(), QSizeF(image));
    return QRectF(part.x() / image.width(), part.y() / image.height(), part.width() / image.width(),
                  part.height() / image.height());
}

void PreviewPane::setClipCopy(const QString &copyPath, const QRect &part)
{
    if (part != m_clipReading || m_copy.isEmpty())
        return; // asked for before the view moved on, or before another image
    m_clipGeneration = m_generation;
    m_clipping.setFuture(readInBackground({copyPath, part.size(), {}}));
}

// The part in view and as much again around it, so that a drag reads again only now and then.
void PreviewPane::readAround()
{
    // Qt cannot read a part of a refused image, so nothing is asked for until its copy is set.
    if (!m_actual || readPath().isEmpty() || imageSize().isEmpty() || (m_read.refused && m_copy.isEmpty()))
        return;
    const QRect view = viewRect();
    if (!m_clip.isNull() && m_clipRect.contains(view))
        return;
    // While the copy of a part is being made no read is running, so m_clipReading itself marks the
    // request as pending.
    if (m_clipping.isRunning() || (!m_copy.isEmpty() && m_clipReading.contains(view))) {
        m_clipAgain = true;
        return;
    }
    m_clipAgain = false;
    m_clipGeneration = m_generation;
    // Half a view is added on each side: 800×600 at (0, 1200) grows to 1600×1200 at (-400, 900),
    // and the image's edge cuts it to 1200×1200 at (0, 900).
    m_clipReading = view.adjusted(-view.width() / 2, -view.height() / 2, view.width() / 2, view.height() / 2)
                        .intersected(QRect(QPoint(), imageSize()));
    // m_clipReading is set by now, as setClipCopy() accepts only a part equal to it.
    if (!m_copy.isEmpty())
        emit clipWanted(m_clipReading);
    else
        m_clipping.setFuture(readInBackground({readPath(), {}, m_clipReading}));
}

void PreviewPane::clipArrived()
{
    const ImageRead read = m_clipping.result();
    // m_clipReading still names the part just read, since readAround() does not change it while a
    // read runs.
    if (m_clipGeneration == m_generation && !read.image.isNull()) {
        m_clip = read.image;
        m_clipRect = m_clipReading;
        update();
    }
    if (m_clipAgain || m_clipGeneration != m_generation)
        readAround();
}

void PreviewPane::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Dark));
    if (!m_message.isEmpty() || (m_fit.isNull() && m_clip.isNull())) {
        painter.setPen(palette().color(QPalette::BrightText));
        painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, message());
        return;
    }
    if (!m_actual) {
        QRect target(QPoint(), fittedSize());
        target.moveCenter(rect().center());
        painter.drawImage(target, m_fit);
        return;
    }
    const QRect view = viewRect();
    QRect target(QPoint(), view.size());
    target.moveCenter(rect().center());
    if (!m_clip.isNull() && m_clipRect.contains(view)) {
        // Moves the view into the clip's own coordinates: a view at (0, 1200) in a clip from (0,
        // 900) is drawn from (0, 300).
        painter.drawImage(target, m_clip, view.translated(-m_clipRect.topLeft()));
        return;
    }
    // Until the part in view arrives: the fitted image, enlarged.
    const double scale = double(m_fit.width()) / std::max(1, imageSize().width());
    // With a fitted width of 800 for 4000 the scale is 0.2, so an 800×600 view at (0, 1200) is
    // drawn from 160×120 at (0, 240).
    const QRectF source(view.x() * scale, view.y() * scale, view.width() * scale, view.height() * scale);
    painter.drawImage(QRectF(target), m_fit, source);
}

void PreviewPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // An original is read again at the new size. A copy is stretched up to a quarter first: one
    // 800 wide serves until the fitted width passes 1000.
    if (m_copy.isEmpty())
        readFitted();
    else if (m_loaded && !m_fit.isNull() && fittedSize().width() > m_fit.width() * 5 / 4)
        emit refused(); // the copy would show enlarged: a larger one is made
    readAround();
}

void PreviewPane::mousePressEvent(QMouseEvent *event)
{
    m_lastMouse = event->position();
}

void PreviewPane::mouseMoveEvent(QMouseEvent *event)
{
    const QSize image = imageSize();
    if (!m_actual || image.isEmpty() || !(event->buttons() & Qt::LeftButton))
        return;
    // Old position minus new, so the image follows the pointer: 40 pixels to the right on a 4000
    // wide image gives -0.01. The pane does not move its own spot here; that takes a setCentre()
    // call.
    const QPointF moved = m_lastMouse - event->position();
    m_lastMouse = event->position();
    emit dragged(QPointF(moved.x() / image.width(), moved.y() / image.height()));
}
