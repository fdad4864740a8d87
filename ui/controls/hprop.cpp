#include "ui/controls/hprop.h"

#include "host/colorvalue.h"
#include "ui/controls/controlpainting.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace {
constexpr int thumbWidth = 13;
}

HProp::HProp(QWidget *parent)
    : QAbstractSlider(parent)
    , BevelLook(this, 0x00E0E0E0)
{
    setOrientation(Qt::Horizontal);
    setFocusPolicy(Qt::StrongFocus);
    setMaximum(100);
    connect(this, &QAbstractSlider::valueChanged, this, &HProp::onValueChanged);
    connect(this, &QAbstractSlider::sliderReleased, this, &HProp::onSliderReleased);
}

void HProp::Refresh()
{
    update();
}

QSize HProp::sizeHint() const
{
    return {141, 18};
}

void HProp::onValueChanged()
{
    // While the thumb is dragged the change is not complete yet: release reports it.
    // (QAbstractSlider's sliderMoved comes before the value follows, too early for Scroll.)
    if (isSliderDown())
        emit Scroll();
    else
        emit Change();
}

void HProp::onSliderReleased()
{
    if (value() != m_valueAtPress)
        emit Change();
}

QRect HProp::trackRect() const
{
    return rect().adjusted(1, 1, -1, -1);
}

QRect HProp::thumbRect() const
{
    const QRect track = trackRect();
    const int span = track.width() - thumbWidth;
    const int offset = QStyle::sliderPositionFromValue(minimum(), maximum(), sliderPosition(), span);
    return {track.left() + offset, track.top(), thumbWidth, track.height()};
}

int HProp::valueAt(int thumbLeft) const
{
    const QRect track = trackRect();
    return QStyle::sliderValueFromPosition(minimum(), maximum(), thumbLeft - track.left(),
                                           track.width() - thumbWidth);
}

void HProp::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor highlightColor = colorFromRgbValue(highlight());
    const QColor shadowColor = colorFromRgbValue(shadow());

    fillShaded(painter, rect(), colorFromRgbValue(backColor()), gradient(), true);
    drawBevel(painter, rect(), shadowColor, highlightColor);
    const QRect track = trackRect();
    const int middle = track.center().y();
    painter.setPen(shadowColor);
    painter.drawLine(track.left() + thumbWidth / 2, middle, track.right() - thumbWidth / 2, middle);

    const QRect thumb = thumbRect();
    fillShaded(painter, thumb, colorFromRgbValue(foreColor()), gradient());
    if (isSliderDown())
        drawBevel(painter, thumb, shadowColor, highlightColor);
    else
        drawBevel(painter, thumb, highlightColor, shadowColor);
    if (hasFocus()) {
        painter.setPen(QPen(shadowColor, 1, Qt::DotLine));
        painter.drawRect(thumb.adjusted(2, 2, -3, -3));
    }
}

void HProp::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || maximum() == minimum()) {
        event->ignore();
        return;
    }
    const int x = event->position().toPoint().x();
    const QRect thumb = thumbRect();
    if (thumb.contains(event->position().toPoint())) {
        m_dragOffset = x - thumb.left();
        m_valueAtPress = value();
        setSliderDown(true);
        update();
        return;
    }
    // Beside the thumb: one page towards the pointer, as a scroll bar does.
    triggerAction(x < thumb.left() ? SliderPageStepSub : SliderPageStepAdd);
}

void HProp::mouseMoveEvent(QMouseEvent *event)
{
    if (!isSliderDown()) {
        event->ignore();
        return;
    }
    setSliderPosition(valueAt(event->position().toPoint().x() - m_dragOffset));
}

void HProp::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    if (isSliderDown()) {
        setSliderDown(false);
        update();
    }
}
