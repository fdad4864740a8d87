#pragma once

#include "ui/prompts/promptdialog.h"

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
struct ResizeGeometry;

// The prompt of the resize row: a width and a height, either of which may stay empty to
// follow the other, and whether images that already fit stay as they are. "Ok" is enabled
// only while the answers make a geometry, and the line above the buttons says what is
// wrong meanwhile. Coloured by the host's theme when it opens, as the value prompt is.
class ResizePrompt : public PromptDialog {
    Q_OBJECT

public:
    ResizePrompt(QWidget *owner, const QString &caption, const QString &text);

    QLabel *Label1 = nullptr; // what the prompt asks
    QLabel *Label2 = nullptr; // "Width"
    QLineEdit *Text1 = nullptr;
    QLabel *Label3 = nullptr; // "Height"
    QLineEdit *Text2 = nullptr;
    QLabel *Label4 = nullptr; // how to write a size
    QCheckBox *Check1 = nullptr;
    QLabel *Label5 = nullptr; // why "Ok" is disabled

    // What the answers give now.
    ResizeGeometry answer() const;

protected:
    bool answerUsable() const override;

private:
    void createControls(const QString &text);
    void layOut();
    void check();
};

// Shows the prompt modally, owned by `owner`; the geometry after "Ok", nothing after "Cancel",
// Escape or the close box.
std::optional<QString> askResizeGeometry(QWidget *owner, const QString &caption, const QString &text);
