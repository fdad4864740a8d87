#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

// Answers the modal windows that open while it lives, one action per window in the given
// order. A modal window beyond the planned ones is rejected and counted as unexpected, so a
// faulty extra prompt shows as a failure instead of hanging the test.
class ModalAnswers {
public:
    using Action = std::function<void(QWidget *)>;

    explicit ModalAnswers(QList<Action> actions)
        : m_actions(std::move(actions))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }

    int answered() const { return m_answered; }
    int unexpected() const { return m_unexpected; }
    QStringList titles() const { return m_titles; } // of every modal window seen, in order

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal == m_last)
            return;
        m_last = modal;
        m_titles << modal->windowTitle();
        if (m_answered < m_actions.size()) {
            m_actions[m_answered++](modal);
            return;
        }
        ++m_unexpected;
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    }

    QList<Action> m_actions;
    QTimer m_timer;
    QPointer<QWidget> m_last;
    QStringList m_titles;
    int m_answered = 0;
    int m_unexpected = 0;
};
