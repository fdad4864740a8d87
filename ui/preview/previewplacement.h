#pragma once

#include <QRect>
#include <QSize>

// Where the preview opens: within the screen's free area, beside the main window (right, then
// left, then below, then above) where there is room for it whole, else where it covers the
// least of it; never past an edge, shrunk to the screen if need be. Frames include the window
// manager's borders.
QRect placeBeside(const QRect &mainFrame, QSize wanted, const QRect &screen);
