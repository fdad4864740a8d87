#pragma once

class QColor;
class QPainter;
class QRect;

// Fills `rect` with `base` shaded from top to bottom: the top is `gradient` times as bright,
// the bottom `gradient` times as dark (the other way round when `sunken`); a factor of 1 gives
// a flat fill.
void fillShaded(QPainter &painter, const QRect &rect, const QColor &base, double gradient,
                bool sunken = false);

// A one-pixel frame just inside `rect`: top and left edges in `topLeft`, bottom and right in
// `bottomRight` (highlight first for a raised look, shadow first for a sunken one).
void drawBevel(QPainter &painter, const QRect &rect, const QColor &topLeft, const QColor &bottomRight);
