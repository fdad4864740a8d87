#include "host/screenfit.h"

ScreenFit fitOnScreen(QSize content, QSize available, int scrollBar, QSize frame)
{
    const QSize room = (available - frame).expandedTo(QSize(1, 1));
    if (content.width() <= room.width() && content.height() <= room.height())
        return {false, content};
    // A scroll bar along one side can take the room that makes the other one needed too.
    const QSize scrolled = content + QSize(scrollBar, scrollBar);
    return {true, scrolled.boundedTo(room)};
}
