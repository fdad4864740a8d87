/*
 * Lays a centred text over a list's viewport and hides it while the text is empty. It is the
 * viewport's child and follows its size through an event filter.
 */
#include "ui/mainwindow/listnotice.h"

#include <QAbstractItemView>
#include <QEvent>

ListNotice::ListNotice(QAbstractItemView *list)
    : QLabel(list->viewport())
{
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setMargin(8);
    setTextFormat(Qt::PlainText);
    // Clicks go through to the list, which keeps the focus and its keys.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(list->viewport()->rect());
    list->viewport()->installEventFilter(this);
    hide();
}

void ListNotice::say(const QString &text)
{
    setText(text);
    setVisible(!text.isEmpty());
}

bool ListNotice::eventFilter(QObject *watched, QEvent *event)
{
    // Only the size is taken from the event, which then goes on to the viewport as usual.
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(static_cast<QWidget *>(watched)->rect());
    return QLabel::eventFilter(watched, event);
}
