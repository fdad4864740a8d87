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

// The caption colour that reads best on `face`: black or white, whichever has the higher
// contrast. A disabled caption is drawn halfway towards the face.
QColor captionColorOn(const QColor &face, bool enabled = true);

// `from` moved towards `to` by `amount` (0 keeps `from`, 1 gives `to`).
QColor mixColors(const QColor &from, const QColor &to, double amount);

// How far apart two colours read, as the web's contrast rules measure it: from 1 (the same)
// to 21 (black on white).
double contrastRatio(const QColor &a, const QColor &b);
