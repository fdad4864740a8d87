#pragma once

#include <QStringList>

#include <array>
#include <optional>

#include "ui/prompts/promptdialog.h"

class QLabel;
class QLineEdit;
class QRadioButton;

// The prompt of the crop-to-fill row: a width and a height in pixels, both needed, and which
// of nine places of the image to keep (the centre at first). "Ok" is enabled only while both
// sizes are usable, and the line above the buttons says what is wrong meanwhile.
class FillPrompt : public PromptDialog {
    Q_OBJECT

public:
    FillPrompt(QWidget *owner, const QString &caption, const QString &text);

    QLabel *Label1 = nullptr;   // what the prompt asks
    QLineEdit *Text1 = nullptr; // width
    QLineEdit *Text2 = nullptr; // height
    // The places, row by row from the top left; Option[4] is the centre.
    std::array<QRadioButton *, 9> Option = {};
    QLabel *Label5 = nullptr; // why "Ok" is disabled

    // The width, the height and ImageMagick's name of the place ("Center", "NorthWest"...).
    QStringList answers() const;

protected:
    bool answerUsable() const override;

private:
    void showProblem();
};

// Shows the prompt modally, owned by `owner`; the answers after "Ok", nothing after "Cancel",
// Escape or the close box.
std::optional<QStringList> askFill(QWidget *owner, const QString &caption, const QString &text);
