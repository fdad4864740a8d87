#include "ui/zqbutton3.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include "host/colorvalue.h"

ZQButton3::ZQButton3(QWidget *parent)
    : QAbstractButton(parent)
    , m_backdropColor(rgbValueFromColor(palette().color(QPalette::Button)))
{
    setAttribute(Qt::WA_Hover);
}

void ZQButton3::setBackdropColor(int color)
{
    m_backdropColor = color;
    update();
}

void ZQButton3::setFaceColor(int color)
{
    m_faceColor = color;
    update();
}

void ZQButton3::setBackdropColorIsAmbient(bool ambient)
{
    m_backdropIsAmbient = ambient;
    update();
}

QSize ZQButton3::sizeHint() const
{
    return fontMetrics().size(Qt::TextShowMnemonic, text()) + QSize(16, 8);
}

QColor ZQButton3::currentFace() const
{
    const QColor face = colorFromRgbValue(m_faceColor);
    if (isDown())
        return face.darker(115);
    if (underMouse() && isEnabled())
        return face.lighter(106);
    return face;
}

void ZQButton3::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_backdropIsAmbient)
        painter.fillRect(rect(), colorFromRgbValue(m_backdropColor));

    // Borderless: the face is a plain panel one pixel inside the backdrop.
    const QRect face = rect().adjusted(1, 1, -1, -1);
    painter.fillRect(face, currentFace());
    if (isDown() || underMouse()) {
        painter.setPen(colorFromRgbValue(m_faceColor).darker(140));
        painter.drawRect(face.adjusted(0, 0, -1, -1));
    }

    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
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
