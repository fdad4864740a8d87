#pragma once

#include <QDialog>

#include <optional>

#include "engine/commands/catalogue.h"

class QDialogButtonBox;
class QLabel;
class QLineEdit;

// Asks for one typed answer of a text row: what is asked stands above the box (a window
// manager may cut the title short), a label beside it tells one answer of the row from the
// other, and Ok stays disabled while the answer is not one the row can use.
class TextAnswerDialog : public QDialog {
    Q_OBJECT

public:
    TextAnswerDialog(const TextPrompt &prompt, QWidget *parent = nullptr);

    QLabel *hint;
    QLabel *label;
    QLineEdit *answer;
    QDialogButtonBox *buttons;

private:
    void checkAnswer();

    AnswerRule m_rule;
};

// Shows the dialog modally; the typed answer after Ok, nothing after Cancel.
std::optional<QString> askTextAnswer(QWidget *parent, const TextPrompt &prompt);
