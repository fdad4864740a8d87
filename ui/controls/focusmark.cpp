#include "ui/controls/focusmark.h"

#include <QAbstractItemView>
#include <QFocusEvent>

namespace {

class TopRowOnFocus : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A click makes its own row current; taking another first would scroll under it.
        if (event->type() == QEvent::FocusIn
            && static_cast<QFocusEvent *>(event)->reason() != Qt::MouseFocusReason) {
            auto *view = static_cast<QAbstractItemView *>(watched);
            const QModelIndex top = view->indexAt(QPoint(1, 1)); // in view: nothing scrolls
            if (!view->currentIndex().isValid() && top.isValid())
                view->selectionModel()->setCurrentIndex(top, QItemSelectionModel::NoUpdate);
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void markFocusOnTopRow(std::initializer_list<QAbstractItemView *> views)
{
    for (QAbstractItemView *view : views)
        view->installEventFilter(new TopRowOnFocus(view));
}
