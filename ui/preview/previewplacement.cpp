/*
 * Tries up to four spots around a frame, pushes each back inside the screen and keeps the one that
 * then covers the fewest pixels of the frame. A spot that covers nothing after the push ends the
 * search.
 */
#include "ui/preview/previewplacement.h"

#include <algorithm>
#include <array>

namespace {

QRect within(QRect rect, const QRect &screen)
{
    // QRect::right() is left + width - 1, hence the + 1. The rect must not exceed the screen, or
    // the clamp bounds would cross; boundedTo() in placeBeside() sees to that.
    rect.moveLeft(std::clamp(rect.left(), screen.left(), screen.right() - rect.width() + 1));
    rect.moveTop(std::clamp(rect.top(), screen.top(), screen.bottom() - rect.height() + 1));
    return rect;
}

qint64 overlap(const QRect &a, const QRect &b)
{
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

} // namespace

QRect placeBeside(const QRect &mainFrame, QSize wanted, const QRect &screen)
{
    const QSize size = wanted.boundedTo(screen.size());
    const int top = mainFrame.top();
    const int left = mainFrame.left();
    const std::array candidates{
        QRect(QPoint(mainFrame.right() + 1, top), size),   // right
        QRect(QPoint(left - size.width(), top), size),     // left
        QRect(QPoint(left, mainFrame.bottom() + 1), size), // below
        QRect(QPoint(left, top - size.height()), size),    // above
    };
    QRect best = within(candidates.front(), screen);
    for (const QRect &candidate : candidates) {
        const QRect placed = within(candidate, screen);
        // The strict comparison keeps the earlier spot on a tie.
        if (overlap(placed, mainFrame) < overlap(best, mainFrame))
            best = placed;
        if (overlap(best, mainFrame) == 0)
            break;
    }
    return best;
}
