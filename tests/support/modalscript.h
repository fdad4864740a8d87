#pragma once

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTimer>

#include <functional>

#include "ui/controls/hprop.h"
#include "ui/controls/zqbutton.h"
#include "ui/prompts/choiceprompt.h"
#include "ui/prompts/fillprompt.h"
#include "ui/prompts/genericoptions.h"
#include "ui/prompts/resizeprompt.h"
#include "ui/prompts/textanswerdialog.h"

// One modal window as it showed when it opened.
struct SeenModal {
    QString kind; // "message", "input", "value" or the class name
    QString title;
    QString text;                                 // a message's text, an input box's prompt
    QMessageBox::Icon icon = QMessageBox::NoIcon; // messages only
    QMessageBox::StandardButtons buttons;         // messages only
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    bool busyPointer = false; // the hourglass showed while it was open
};

// Answers the modal windows that open while it lives, one action per window in the given
// order, and records each as it showed. A window beyond the planned ones is closed and
// counted, so that an unexpected message fails the test instead of hanging it.
class ModalScript {
public:
    using Action = std::function<void(QWidget *)>;

    explicit ModalScript(QList<Action> actions = {})
        : m_actions(std::move(actions))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }

    const QList<SeenModal> &seen() const { return m_seen; }
    QStringList texts() const
    {
        QStringList texts;
        for (const SeenModal &modal : m_seen)
            texts << modal.text;
        return texts;
    }
    int answered() const { return m_answered; }
    int unexpected() const { return m_unexpected; }

    // Message boxes: press one of its buttons.
    static Action press(QMessageBox::StandardButton button)
    {
        return [button](QWidget *modal) {
            if (auto *box = qobject_cast<QMessageBox *>(modal); box && box->button(button))
                box->button(button)->click();
            else
                modal->close();
        };
    }
    // Input boxes: type the text and press OK, or press Cancel.
    static Action type(const QString &text) { return inputAnswer(text, true); }
    static Action cancelInput() { return inputAnswer({}, false); }
    // The value prompt dialog: move the slider and press Ok, press Cancel, or close it.
    static Action slideTo(int value)
    {
        return valueAnswer([value](GenericOptions *dialog) {
            dialog->HScroll1->setValue(value);
            dialog->Command1->click();
        });
    }
    static Action cancelValue()
    {
        return valueAnswer([](GenericOptions *dialog) { dialog->Command2->click(); });
    }
    static Action closeValue()
    {
        return valueAnswer([](GenericOptions *dialog) { dialog->close(); });
    }

    // The resize prompt: type the width and the height, set "Only shrink larger images", then
    // press Ok; or press Cancel.
    static Action resizeTo(const QString &width, const QString &height, bool onlyShrink = true)
    {
        return [=](QWidget *modal) {
            auto *prompt = qobject_cast<ResizePrompt *>(modal);
            if (!prompt) {
                modal->close();
                return;
            }
            prompt->Text1->setText(width);
            prompt->Text2->setText(height);
            prompt->Check1->setChecked(onlyShrink);
            prompt->Command1->click();
        };
    }
    static Action cancelResize()
    {
        return [](QWidget *modal) {
            if (auto *prompt = qobject_cast<ResizePrompt *>(modal))
                prompt->Command2->click();
            else
                modal->close();
        };
    }

    // A choice row's prompt (-strip): set its box, then press Ok.
    static Action choose(bool ticked)
    {
        return [ticked](QWidget *modal) {
            auto *prompt = qobject_cast<ChoicePrompt *>(modal);
            if (!prompt) {
                modal->close();
                return;
            }
            prompt->Check1->setChecked(ticked);
            prompt->Command1->click();
        };
    }
    // The crop-to-fill prompt: type the width and the height, pick the place (0 the top left,
    // 4 the centre, 8 the bottom right), then press Ok.
    static Action fillTo(const QString &width, const QString &height, int place = 4)
    {
        return [=](QWidget *modal) {
            auto *prompt = qobject_cast<FillPrompt *>(modal);
            if (!prompt) {
                modal->close();
                return;
            }
            prompt->Text1->setText(width);
            prompt->Text2->setText(height);
            prompt->Option.at(place)->setChecked(true);
            prompt->Command1->click();
        };
    }

    // Any dialog: click its button of that caption. Clicked once the answer has returned, so
    // that a window the click opens is answered too.
    static Action clickButton(const QString &caption)
    {
        return [caption](QWidget *modal) {
            for (QAbstractButton *button : modal->findChildren<QAbstractButton *>()) {
                if (button->text() == caption && button->isEnabled()) {
                    QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
                    return;
                }
            }
            modal->close();
        };
    }
    // The program's own file dialogs: type the path as the file's name and accept.
    static Action chooseFile(const QString &path)
    {
        return [path](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            auto *name = dialog ? dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
            auto *buttons = dialog ? dialog->findChild<QDialogButtonBox *>() : nullptr;
            if (!name || !buttons) {
                modal->close();
                return;
            }
            name->setText(path);
            QPushButton *accept = buttons->button(QDialogButtonBox::Save);
            if (!accept)
                accept = buttons->button(QDialogButtonBox::Open);
            QMetaObject::invokeMethod(accept, &QAbstractButton::click, Qt::QueuedConnection);
        };
    }

private:
    // An input box or a text row's answer dialog. An answer its Ok refuses cancels instead.
    static Action inputAnswer(const QString &text, bool ok)
    {
        return [text, ok](QWidget *modal) {
            if (!qobject_cast<QInputDialog *>(modal) && !qobject_cast<TextAnswerDialog *>(modal)) {
                modal->close();
                return;
            }
            auto *buttons = modal->findChild<QDialogButtonBox *>();
            if (ok)
                modal->findChild<QLineEdit *>()->setText(text);
            QPushButton *okButton = buttons->button(QDialogButtonBox::Ok);
            (ok && okButton->isEnabled() ? okButton : buttons->button(QDialogButtonBox::Cancel))->click();
        };
    }
    static Action valueAnswer(std::function<void(GenericOptions *)> answer)
    {
        return [answer](QWidget *modal) {
            if (auto *dialog = qobject_cast<GenericOptions *>(modal))
                answer(dialog);
            else
                modal->close();
        };
    }

    static SeenModal describe(QWidget *modal)
    {
        SeenModal seen;
        seen.kind = QString::fromLatin1(modal->metaObject()->className());
        seen.title = modal->windowTitle();
        const QCursor *pointer = QApplication::overrideCursor();
        seen.busyPointer = pointer && pointer->shape() == Qt::WaitCursor;
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            seen.kind = QStringLiteral("message");
            seen.text = box->text();
            seen.icon = box->icon();
            seen.buttons = box->standardButtons();
            seen.defaultButton = box->standardButton(box->defaultButton());
        } else if (auto *input = qobject_cast<QInputDialog *>(modal)) {
            seen.kind = QStringLiteral("input");
            seen.text = input->labelText();
        } else if (auto *answer = qobject_cast<TextAnswerDialog *>(modal)) {
            seen.kind = QStringLiteral("input");
            seen.text = answer->label->text();
        } else if (auto *dialog = qobject_cast<GenericOptions *>(modal)) {
            seen.kind = QStringLiteral("value");
            seen.text = dialog->Label2->text();
        } else if (auto *prompt = qobject_cast<ResizePrompt *>(modal)) {
            seen.kind = QStringLiteral("resize");
            seen.text = prompt->Label1->text();
        } else if (auto *fill = qobject_cast<FillPrompt *>(modal)) {
            seen.kind = QStringLiteral("fill");
            seen.text = fill->Label1->text();
        } else if (auto *choice = qobject_cast<ChoicePrompt *>(modal)) {
            seen.kind = QStringLiteral("choice");
            seen.text = choice->Label1->text();
        }
        return seen;
    }

    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal == m_last)
            return;
        m_last = modal;
        m_seen << describe(modal);
        if (m_answered < m_actions.size()) {
            m_actions[m_answered++](modal);
            return;
        }
        ++m_unexpected;
        if (auto *box = qobject_cast<QMessageBox *>(modal); box && box->escapeButton())
            box->escapeButton()->click();
        else
            modal->close();
    }

    QList<Action> m_actions;
    QTimer m_timer;
    QPointer<QWidget> m_last;
    QList<SeenModal> m_seen;
    int m_answered = 0;
    int m_unexpected = 0;
};
