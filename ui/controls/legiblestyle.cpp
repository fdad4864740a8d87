#include "ui/controls/legiblestyle.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

#include "ui/controls/controlpainting.h"

namespace {

// Below this the edge is lost; Fusion's own on its light palette reads at about 2.3.
constexpr double MinimumEdgeContrast = 1.8;

} // namespace

std::optional<QColor> checkBoxEdge(const QPalette &palette)
{
    const QColor fill = palette.color(QPalette::Base);
    const QColor styleEdge = palette.color(QPalette::Window).darker(140);
    if (contrastRatio(styleEdge, fill) >= MinimumEdgeContrast)
        return std::nullopt;
    return mixColors(fill, palette.color(QPalette::Text), 0.6);
}

LegibleStyle::LegibleStyle()
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
{}

void LegibleStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                 const QWidget *widget) const
{
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (element != PE_IndicatorCheckBox)
        return;
    if (const std::optional<QColor> edge = checkBoxEdge(option->palette)) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(*edge);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
}

void useLegibleStyle(QObject *owner, std::initializer_list<QWidget *> controls)
{
    auto *style = new LegibleStyle;
    style->setParent(owner);
    for (QWidget *control : controls)
        control->setStyle(style);
}
