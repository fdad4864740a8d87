#pragma once

#include <QLabel>

class QAbstractItemView;

// A line shown in a list's place while the list has nothing to show and a reason for it
// ("No folder ...: it does not exist."), over the list's viewport and as large as it.
class ListNotice : public QLabel {
    Q_OBJECT

public:
    explicit ListNotice(QAbstractItemView *list);

    // Shows the text, or hides the notice when it is empty.
    void say(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
