#include "ui/controls/zqbutton.h"

#include "host/colorvalue.h"
#include "ui/controls/controlpainting.h"

#include <QKeyEvent>
#include <QPainter>

ZqButton::ZqButton(QWidget *parent)
    : QAbstractButton(parent)
    , BevelLook(this, 0x00D8D8D8)
{
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractButton::clicked, this, &ZqButton::Click);
}

QSize ZqButton::sizeHint() const
{
    return {71, 21};
}

void ZqButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor highlightColor = colorFromRgbValue(highlight());
    const QColor shadowColor = colorFromRgbValue(shadow());
    const bool pressed = isDown();

    fillShaded(painter, rect(), colorFromRgbValue(backColor()), gradient(), pressed);
    if (pressed)
        drawBevel(painter, rect(), shadowColor, highlightColor);
    else
        drawBevel(painter, rect(), highlightColor, shadowColor);

    const QRect label = pressed ? rect().translated(1, 1) : rect();
    // The button has no text colour of its own: the caption takes whichever of black and
    // white reads on the face the theme gave it.
    painter.setPen(captionColorOn(colorFromRgbValue(backColor()), isEnabled()));
    painter.drawText(label, Qt::AlignCenter | Qt::TextShowMnemonic, text());
    if (hasFocus()) {
        painter.setPen(QPen(shadowColor, 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(3, 3, -4, -4));
    }
}

void ZqButton::keyPressEvent(QKeyEvent *event)
{
    // As in any dialog, Enter presses the button that has the focus.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}
