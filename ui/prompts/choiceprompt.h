#pragma once

#include <optional>

#include "ui/prompts/promptdialog.h"

class QCheckBox;
class QLabel;

// The prompt of a choice row: what the row does, and one check box, ticked at first.
class ChoicePrompt : public PromptDialog {
    Q_OBJECT

public:
    ChoicePrompt(QWidget *owner, const QString &caption, const QString &text, const QString &choice);

    QLabel *Label1 = nullptr; // what the row does
    QCheckBox *Check1 = nullptr;

protected:
    bool answerUsable() const override { return true; }
};

// Shows the prompt modally, owned by `owner`; whether the box was ticked after "Ok", nothing
// after "Cancel", Escape or the close box.
std::optional<bool> askChoice(QWidget *owner, const QString &caption, const QString &text,
                              const QString &choice);
