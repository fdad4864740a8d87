#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

// Counts the paint events of the widget it watches (for a list, its viewport): a test waits
// until a widget has painted anew, and a benchmark handles events until it has.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};
