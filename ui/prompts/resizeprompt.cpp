/*
 * Asks for a width and a height and gives them back as one geometry text. Each edit or toggle runs
 * check, which composes the answer anew from the controls, sets Ok's state and shows the problem,
 * if any. The answer is not stored, so the geometry read after Ok comes from the same controls
 * that were last checked.
 */
#include "ui/prompts/resizeprompt.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include "engine/commands/resizegeometry.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int BoxWidth = 80;

} // namespace

ResizePrompt::ResizePrompt(QWidget *owner, const QString &caption, const QString &text)
    : PromptDialog(owner, caption, u"ResizePrompt"_s)
{
    // The controls come first, since layOut and the checks it starts use their pointers.
    createControls(text);
    layOut();
}

void ResizePrompt::createControls(const QString &text)
{
    Label1 = makePromptControl<QLabel>(this, u"Label1"_s);
    Label1->setText(text);
    Label1->setWordWrap(true);
    Label2 = makePromptControl<QLabel>(this, u"Label2"_s);
    Label2->setText(u"&Width:"_s);
    Text1 = makePromptControl<QLineEdit>(this, u"Text1"_s);
    // The buddy makes the ampersand a shortcut: Alt+W moves the focus to this box. Without a buddy
    // the label would show the ampersand itself.
    Label2->setBuddy(Text1);
    Label3 = makePromptControl<QLabel>(this, u"Label3"_s);
    Label3->setText(u"&Height:"_s);
    Text2 = makePromptControl<QLineEdit>(this, u"Text2"_s);
    Label3->setBuddy(Text2);
    Label4 = makePromptControl<QLabel>(this, u"Label4"_s);
    Label4->setText(u"In pixels (1920) or as a percentage (50%).\nLeave one empty to follow the other."_s);
    Check1 = makePromptControl<QCheckBox>(this, u"Check1"_s);
    Check1->setText(u"Only shrink larger images"_s);
    Check1->setChecked(true);
    Label5 = makePromptControl<QLabel>(this, u"Label5"_s);
    Label5->setWordWrap(true);
    // Room for the longest reason, so that the dialog keeps its size as the answers change.
    Label5->setMinimumHeight(3 * Label5->fontMetrics().lineSpacing());
    // A label centres its text vertically by default; a reason of one line would then sit lower
    // than one of three.
    Label5->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Text1->setFixedWidth(BoxWidth);
    Text2->setFixedWidth(BoxWidth);

    // Connected after the tick box got its default, so setting that does not run check before the
    // layout is made.
    connect(Text1, &QLineEdit::textChanged, this, &ResizePrompt::check);
    connect(Text2, &QLineEdit::textChanged, this, &ResizePrompt::check);
    connect(Check1, &QCheckBox::toggled, this, &ResizePrompt::check);
    Text1->setFocus();
}

void ResizePrompt::layOut()
{
    auto *grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0, 1, 4);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(Text1, 1, 1);
    grid->addWidget(Label3, 1, 2);
    grid->addWidget(Text2, 1, 3);
    grid->addWidget(Label4, 2, 0, 1, 4);
    grid->addWidget(Check1, 3, 0, 1, 4);
    grid->addWidget(Label5, 4, 0, 1, 4);
    finishLayout(grid, 4);
    // finishLayout has already set Ok's state, but only check fills the reason line.
    check();
}

ResizeGeometry ResizePrompt::answer() const
{
    return composeResizeGeometry(Text1->text(), Text2->text(), Check1->isChecked());
}

bool ResizePrompt::answerUsable() const
{
    return answer().isValid();
}

// Nothing typed yet needs no reproach: the line stays empty until there is an answer.
void ResizePrompt::check()
{
    checkAnswers();
    // isEmpty does not trim, so a single space in either box counts as typed and brings up the
    // problem text.
    const bool untouched = Text1->text().isEmpty() && Text2->text().isEmpty();
    Label5->setText(untouched ? QString() : answer().problem);
}

std::optional<QString> askResizeGeometry(QWidget *owner, const QString &caption, const QString &text)
{
    // Owned by `owner` as a child, so a pointer guard: unloading the owner destroys it.
    const QPointer<ResizePrompt> dialog = new ResizePrompt(owner, caption, text);
    // The order matters: exec runs first, and the guard is read after it, when it is null if the
    // owner was destroyed meanwhile.
    const bool accepted = dialog->exec() == QDialog::Accepted && dialog;
    std::optional<QString> geometry;
    if (accepted)
        geometry = dialog->answer().geometry;
    // The geometry is copied out before this, as the controls go with the dialog. If the owner has
    // already destroyed it, the pointer is null and delete does nothing.
    delete dialog.data();
    return geometry;
}
