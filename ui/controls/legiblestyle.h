#pragma once

#include <QColor>
#include <QProxyStyle>

#include <initializer_list>
#include <optional>

class QPalette;
class QWidget;

// The edge to draw around a check box on this palette: none where the style's own edge
// reads against the box's fill, else a colour between the palette's text and base. Fusion,
// and the desktop themes that lend it their palette, draw that edge in the window colour
// darkened, which on a dark palette is all but the fill's own colour.
std::optional<QColor> checkBoxEdge(const QPalette &palette);

// The application's style, with check boxes (in item views too) that stay in sight on dark
// and high-contrast palettes.
class LegibleStyle : public QProxyStyle {
public:
    LegibleStyle();
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
};

// Gives the controls a LegibleStyle owned by `owner`.
void useLegibleStyle(QObject *owner, std::initializer_list<QWidget *> controls);
