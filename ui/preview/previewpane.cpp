#include "ui/preview/previewpane.h"

#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

void openReader(QImageReader &reader, const QString &path)
{
    reader.setFileName(path);
    // As the converter sees it: an orientation tag turns neither side.
    reader.setAutoTransform(false);
}

} // namespace

PreviewPane::PreviewPane(QWidget *parent)
    : QWidget(parent)
{
    setMinimumSize(160, 120);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void PreviewPane::setImage(const QString &path)
{
    m_path = path;
    m_message.clear();
    m_clip = QImage();
    m_clipRect = QRect();
    m_size = QSize();
    if (!path.isEmpty()) {
        QImageReader reader;
        openReader(reader, path);
        m_size = reader.size();
    }
    readFitted();
    if (m_actual)
        readAround();
    update();
}

void PreviewPane::setMessage(const QString &text)
{
    m_path.clear();
    m_size = QSize();
    m_fit = m_clip = QImage();
    m_message = text;
    update();
}

void PreviewPane::setActualSize(bool actual)
{
    m_actual = actual;
    if (m_actual)
        readAround();
    update();
}

void PreviewPane::setCentre(QPointF centre)
{
    m_centre = QPointF(std::clamp(centre.x(), 0.0, 1.0), std::clamp(centre.y(), 0.0, 1.0));
    if (m_actual) {
        readAround();
        update();
    }
}

void PreviewPane::readFitted()
{
    m_fit = QImage();
    if (m_path.isEmpty() || m_size.isEmpty())
        return;
    QImageReader reader;
    openReader(reader, m_path);
    const QSize shown = m_size.scaled(size(), Qt::KeepAspectRatio).boundedTo(m_size);
    if (shown != m_size)
        reader.setScaledSize(shown.expandedTo(QSize(1, 1)));
    m_fit = reader.read();
    if (m_fit.isNull())
        m_message = reader.errorString();
}

QRect PreviewPane::viewRect() const
{
    const QSize view = size().boundedTo(m_size);
    const QPoint spot(qRound(m_centre.x() * m_size.width()), qRound(m_centre.y() * m_size.height()));
    QRect rect(spot - QPoint(view.width() / 2, view.height() / 2), view);
    rect.moveLeft(std::clamp(rect.left(), 0, m_size.width() - view.width()));
    rect.moveTop(std::clamp(rect.top(), 0, m_size.height() - view.height()));
    return rect;
}

// The part in view and as much again around it, so that a drag reads again only now and then.
void PreviewPane::readAround()
{
    if (m_path.isEmpty() || m_size.isEmpty())
        return;
    const QRect view = viewRect();
    if (!m_clip.isNull() && m_clipRect.contains(view))
        return;
    const QRect wanted =
        view.adjusted(-view.width() / 2, -view.height() / 2, view.width() / 2, view.height() / 2)
            .intersected(QRect(QPoint(), m_size));
    QImageReader reader;
    openReader(reader, m_path);
    reader.setClipRect(wanted);
    m_clip = reader.read();
    m_clipRect = m_clip.isNull() ? QRect() : wanted;
}

void PreviewPane::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Dark));
    const QImage &image = shownImage();
    if (!m_message.isEmpty() || image.isNull()) {
        painter.setPen(palette().color(QPalette::BrightText));
        painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, m_message);
        return;
    }
    if (!m_actual) {
        QRect target(QPoint(), image.size());
        target.moveCenter(rect().center());
        painter.drawImage(target, image);
        return;
    }
    const QRect view = viewRect();
    QRect target(QPoint(), view.size());
    target.moveCenter(rect().center());
    painter.drawImage(target, image, view.translated(-m_clipRect.topLeft()));
}

void PreviewPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    readFitted();
    if (m_actual)
        readAround();
}

void PreviewPane::mousePressEvent(QMouseEvent *event)
{
    m_lastMouse = event->position();
}

void PreviewPane::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_actual || m_size.isEmpty() || !(event->buttons() & Qt::LeftButton))
        return;
    const QPointF moved = m_lastMouse - event->position();
    m_lastMouse = event->position();
    emit dragged(QPointF(moved.x() / m_size.width(), moved.y() / m_size.height()));
}
