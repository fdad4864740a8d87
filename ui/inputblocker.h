#pragma once

#include <QObject>

// While it lives, user input (keys, mouse, wheel, touch, text from an input method or a drop,
// window close) is discarded for every window except an open modal one, so that a run that
// keeps the window repainting takes no other input meanwhile; what is typed or clicked is
// dropped, not queued for after the run.
class InputBlocker : public QObject {
public:
    InputBlocker();
    ~InputBlocker() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
