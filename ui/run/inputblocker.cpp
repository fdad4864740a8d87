#include "ui/run/inputblocker.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace {

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::Close:
    // Text also arrives without keys: composed by an input method, or dragged in from
    // another window.
    case QEvent::InputMethod:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

// Input reaches a widget after its native window; dropping it at the widget is enough, and
// leaves the native windows of a modal box untouched.
bool isBlockedReceiver(QObject *watched)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget)
        return false;
    const QWidget *modal = QApplication::activeModalWidget();
    return !modal || !(widget == modal || modal->isAncestorOf(widget));
}

bool movesFocus(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Tab || key == Qt::Key_Backtab;
}

bool isEscapePress(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    return key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && !key->isAutoRepeat();
}

} // namespace

InputBlocker::InputBlocker(QWidget *allowed)
    : m_allowed(allowed)
{
    qApp->installEventFilter(this);
}

InputBlocker::~InputBlocker()
{
    qApp->removeEventFilter(this);
}

bool InputBlocker::eventFilter(QObject *watched, QEvent *event)
{
    const bool allowed = m_allowed && watched == m_allowed && !movesFocus(event);
    if (isUserInput(event->type()) && isBlockedReceiver(watched) && !allowed) {
        if (isEscapePress(event))
            pressAllowedButton(static_cast<QWidget *>(watched));
        // A close request that is filtered out but left accepted still closes the window.
        if (event->type() == QEvent::Close)
            event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void InputBlocker::pressAllowedButton(const QWidget *receiver)
{
    auto *button = qobject_cast<QAbstractButton *>(m_allowed.data());
    if (button && button->isEnabled() && receiver->window() == button->window())
        button->click();
}
