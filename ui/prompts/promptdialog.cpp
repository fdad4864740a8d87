/*
 * Builds the frame that the prompts share and decides when they may be accepted. A derived prompt
 * adds its controls to a grid after this constructor has run, then calls finishLayout, which puts
 * the line and the buttons below them and judges the answers for the first time. From then on the
 * prompt calls checkAnswers after each change.
 */
#include "ui/prompts/promptdialog.h"

#include <QGridLayout>
#include <QKeyEvent>

#include "host/colorvalue.h"
#include "ui/controls/zqbutton.h"
#include "ui/theme/hostcolours.h"

using namespace Qt::StringLiterals;

namespace {

// The value prompt's colours and button size, so that the prompts look alike.
constexpr int DesignBackColor = 0x009E958F;
constexpr int DesignLineColor = 0x00665959;
constexpr int ButtonWidth = 71;
constexpr int ButtonHeight = 21;

} // namespace

// CustomizeWindowHint turns off the default title bar hints, so the ones wanted are listed. Ok's
// state is not set here: answerUsable is still pure virtual while this constructor runs.
PromptDialog::PromptDialog(QWidget *owner, const QString &caption, const QString &objectName)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                         | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    setModal(true);
    QFont font(u"Arial"_s);
    font.setPointSizeF(8.25);
    setFont(font);
    setAutoFillBackground(true);
    setBackColor(DesignBackColor);
    Line1 = makePromptControl<QWidget>(this, u"Line1"_s);
    Line1->setFixedHeight(1);
    // A plain child widget paints no background by default, so without this the line's colour
    // would not show.
    Line1->setAutoFillBackground(true);
    QPalette linePalette = Line1->palette();
    linePalette.setColor(QPalette::Window, colorFromRgbValue(DesignLineColor));
    Line1->setPalette(linePalette);
    Command1 = makePromptControl<ZqButton>(this, u"Command1"_s);
    Command1->setText(u"Ok"_s);
    Command2 = makePromptControl<ZqButton>(this, u"Command2"_s);
    Command2->setText(u"Cancel"_s);
    for (ZqButton *button : {Command1, Command2})
        button->setFixedSize(ButtonWidth, ButtonHeight);
    connect(Command1, &ZqButton::Click, this, &PromptDialog::accept);
    connect(Command2, &ZqButton::Click, this, &PromptDialog::reject);
}

void PromptDialog::finishLayout(QGridLayout *grid, int columns)
{
    // rowCount() is one past the last row in use: a prompt that fills rows 0 to 4 gets the line in
    // row 5 and the buttons in row 6. With 4 columns each button spans 2; with 5, Ok spans 2 and
    // Cancel 3.
    const int row = grid->rowCount();
    grid->addWidget(Line1, row, 0, 1, columns);
    grid->addWidget(Command1, row + 1, 0, 1, columns / 2, Qt::AlignLeft);
    grid->addWidget(Command2, row + 1, columns / 2, 1, columns - columns / 2, Qt::AlignRight);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    // The buttons were made first, but come last when tabbing.
    QWidget *previous = nullptr;
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child == Command1 || child == Command2 || !(child->focusPolicy() & Qt::TabFocus))
            continue;
        if (previous)
            setTabOrder(previous, child);
        previous = child;
    }
    if (previous)
        setTabOrder(previous, Command1);
    setTabOrder(Command1, Command2);
    colourFromHost(this);
    // Calls the derived answerUsable, so the controls it reads must exist before finishLayout is
    // called.
    checkAnswers();
}

void PromptDialog::checkAnswers()
{
    Command1->setEnabled(answerUsable());
}

void PromptDialog::accept()
{
    // Enter calls accept directly, past the disabled button, so the answers are tested again here.
    if (answerUsable())
        QDialog::accept();
}

void PromptDialog::setBackColor(int color)
{
    m_backColor = color;
    QPalette background = palette();
    background.setColor(QPalette::Window, colorFromRgbValue(color));
    setPalette(background);
}

void PromptDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        // Leaving without the base call keeps QDialog from also clicking its default button. Other
        // keys go on to it, among them Escape, which rejects.
        return;
    }
    QDialog::keyPressEvent(event);
}
