/*
 * Asks for one line of text and hands it back as typed. The constructor builds the controls from
 * the prompt, and each edit runs checkAnswer, which enables Ok by the prompt's rule.
 */
#include "ui/prompts/textanswerdialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TextAnswerDialog::TextAnswerDialog(const TextPrompt &prompt, QWidget *parent)
    : QDialog(parent)
    , hint(new QLabel(prompt.title.toString(), this))
    , label(new QLabel(this))
    , answer(new QLineEdit(this))
    , buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
    , m_rule(prompt.rule)
{
    setObjectName(QStringLiteral("TextAnswerDialog"));
    // Named after its operation and the answer asked: "Sample: horizontal size".
    const bool oneWord =
        prompt.label.isEmpty() || prompt.label.compare(prompt.prompt, Qt::CaseInsensitive) == 0;
    // A label that only repeats the prompt, such as "size" for "Size", would give "Size: size", so
    // the prompt then stands alone. Otherwise just the label's first letter is lowered; later
    // capitals stay.
    setWindowTitle(oneWord
                       ? prompt.prompt.toString()
                       : prompt.prompt.toString() + QStringLiteral(": ")
                             + prompt.label.left(1).toString().toLower() + prompt.label.mid(1).toString());
    setModal(true);
    hint->setObjectName(QStringLiteral("hint"));
    hint->setWordWrap(true);
    const QStringView name = prompt.label.isEmpty() ? prompt.prompt : prompt.label;
    // The ampersand makes the first letter the shortcut to the box: "Width" becomes "&Width:" and
    // answers to Alt+W.
    label->setText(QStringLiteral("&") + name.toString() + QLatin1Char(':'));
    label->setBuddy(answer);
    answer->setObjectName(QStringLiteral("answer"));

    auto *row = new QFormLayout;
    row->addRow(label, answer);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addLayout(row);
    layout->addWidget(buttons);
    setMinimumWidth(360);

    connect(answer, &QLineEdit::textChanged, this, &TextAnswerDialog::checkAnswer);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The box starts empty without a textChanged signal, so Ok's first state is set here: enabled
    // only if the rule accepts empty text.
    checkAnswer();
}

void TextAnswerDialog::checkAnswer()
{
    buttons->button(QDialogButtonBox::Ok)->setEnabled(isValidAnswer(m_rule, answer->text()));
}

std::optional<QString> askTextAnswer(QWidget *parent, const TextPrompt &prompt)
{
    TextAnswerDialog dialog(prompt, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.answer->text();
}
