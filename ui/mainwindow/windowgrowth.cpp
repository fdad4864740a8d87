#include "ui/mainwindow/windowgrowth.h"

#include <algorithm>
#include <cmath>

namespace {

int share(double part, int room)
{
    return int(std::floor(part * room));
}

} // namespace

QRect grownPlace(const QRect &designed, const Growth &growth, QSize extra)
{
    const int width = std::max(0, extra.width());
    const int height = std::max(0, extra.height());
    // Each edge moves on its own, so two controls meeting at an edge still meet.
    const int left = designed.left() + share(growth.left, width);
    const int right = designed.left() + designed.width() + share(growth.right, width);
    const int top = designed.top() + share(growth.top, height);
    const int bottom = designed.top() + designed.height() + share(growth.bottom, height);
    return QRect(left, top, right - left, bottom - top);
}
