#pragma once

#include <initializer_list>

class QAbstractItemView;

// An item view draws its focus mark on its current row, and a list that has never been
// clicked has none: these views make their top row in view current (selecting nothing) when
// the keyboard brings the focus to them, so that its place shows.
void markFocusOnTopRow(std::initializer_list<QAbstractItemView *> views);
