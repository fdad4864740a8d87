#include "ui/controls/zqbutton3.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include "host/colorvalue.h"
#include "ui/controls/controlpainting.h"

ZQButton3::ZQButton3(QWidget *parent)
    : QAbstractButton(parent)
    , m_backdropColor(this, rgbValueFromColor(palette().color(QPalette::Button)))
{
    setAttribute(Qt::WA_Hover);
}

QSize ZQButton3::sizeHint() const
{
    return fontMetrics().size(Qt::TextShowMnemonic, text()) + QSize(16, 8);
}

QColor ZQButton3::currentFace() const
{
    const QColor face = colorFromRgbValue(faceColor());
    if (isDown())
        return face.darker(115);
    if (underMouse() && isEnabled())
        return face.lighter(106);
    return face;
}

void ZQButton3::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!backdropColorIsAmbient())
        painter.fillRect(rect(), colorFromRgbValue(backdropColor()));

    // Borderless: the face is a plain panel one pixel inside the backdrop. Its faint edge
    // keeps the button in sight where face and backdrop have the same colour, as they do on
    // the band; pointing at it or pressing it draws the edge stronger.
    const QRect face = rect().adjusted(1, 1, -1, -1);
    const QColor plainFace = colorFromRgbValue(faceColor());
    const QColor caption = captionColorOn(plainFace, isEnabled());
    painter.fillRect(face, currentFace());
    painter.setPen(mixColors(plainFace, caption, isDown() || underMouse() ? 0.5 : 0.2));
    painter.drawRect(face.adjusted(0, 0, -1, -1));

    // The caption has no colour of its own: black or white, whichever reads on the face.
    painter.setPen(caption);
    const QPoint shift = isDown() ? QPoint(1, 1) : QPoint();
    painter.drawText(face.translated(shift), Qt::AlignCenter | Qt::TextShowMnemonic, text());

    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = face.adjusted(2, 2, -2, -2);
        focus.backgroundColor = currentFace();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

void ZQButton3::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && !event->isAutoRepeat()) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}
