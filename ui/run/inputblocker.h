#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

// While it lives, user input (keys, mouse, wheel, touch, text from an input method or a drop,
// window close) is discarded for every window except an open modal one, so that a run that
// keeps the window repainting takes no other input meanwhile; what is typed or clicked is
// dropped, not queued for after the run. The one control it is given (the run's Stop button)
// still takes input, but for Tab, which would take the focus away from it; when that control
// is a button, Escape pressed anywhere in its window presses it.
class InputBlocker : public QObject {
public:
    explicit InputBlocker(QWidget *allowed = nullptr);
    ~InputBlocker() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pressAllowedButton(const QWidget *receiver);

    QPointer<QWidget> m_allowed;
};
