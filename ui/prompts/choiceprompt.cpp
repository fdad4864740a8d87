/*
 * Asks a question with a single check box and returns its state. askChoice() builds the dialog,
 * runs it modally, reads the box before deleting the dialog, and returns an empty optional unless
 * the prompt was accepted.
 */
#include "ui/prompts/choiceprompt.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>

using namespace Qt::StringLiterals;

ChoicePrompt::ChoicePrompt(QWidget *owner, const QString &caption, const QString &text, const QString &choice)
    : PromptDialog(owner, caption, u"ChoicePrompt"_s)
{
    Label1 = makePromptControl<QLabel>(this, u"Label1"_s);
    Label1->setText(text);
    Label1->setWordWrap(true);
    Label1->setMinimumWidth(240);
    Check1 = makePromptControl<QCheckBox>(this, u"Check1"_s);
    // The ampersand makes the first letter of the choice its keyboard shortcut.
    Check1->setText(u"&"_s + choice);
    Check1->setChecked(true);
    auto *grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0, 1, 2);
    grid->addWidget(Check1, 1, 0, 1, 2);
    finishLayout(grid, 2);
    Check1->setFocus();
}

std::optional<bool> askChoice(QWidget *owner, const QString &caption, const QString &text,
                              const QString &choice)
{
    // Owned by `owner` as a child, so a pointer guard: unloading the owner destroys it.
    const QPointer<ChoicePrompt> dialog = new ChoicePrompt(owner, caption, text, choice);
    // exec() has to run first: the owner may be destroyed meanwhile, which leaves the guard null,
    // and then the box must not be read.
    const bool accepted = dialog->exec() == QDialog::Accepted && dialog;
    std::optional<bool> ticked;
    if (accepted)
        ticked = dialog->Check1->isChecked();
    delete dialog.data();
    return ticked;
}
