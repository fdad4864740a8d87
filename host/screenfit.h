#pragma once

#include <QSize>

// How a window of fixed content size sits on a screen: as it is where it fits with room for
// the window manager's frame, otherwise scrolled within the screen's free area.
struct ScreenFit {
    bool scrolls = false;
    QSize size; // the window's client size
};

// `scrollBar` is the room a scroll bar takes; `frame` what the frame adds around the client
// area, which is unknown until the window is shown: a title bar and thin edges are assumed.
ScreenFit fitOnScreen(QSize content, QSize available, int scrollBar, QSize frame = QSize(16, 48));
