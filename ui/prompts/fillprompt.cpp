/*
 * Asks for a width, a height and the part of the image to keep. Each edit of the two boxes runs
 * showProblem(), which has the base class check the answers and updates the line of explanation;
 * answerUsable() holds the rule for both. askFill() runs the dialog modally and collects answers()
 * before deleting it. One index from 0 to 8 links the captions, the radio buttons and FillPlaces,
 * so their order must stay the same.
 */
#include "ui/prompts/fillprompt.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>

#include "engine/commands/answerrule.h"
#include "engine/commands/fillplaces.h"

using namespace Qt::StringLiterals;

namespace {

// The captions of the places, in the order of FillPlaces.
constexpr const char16_t *placeCaptions[9] = {
    u"Top left", u"Top",         u"Top right", u"Left",         u"&Centre",
    u"Right",    u"Bottom left", u"Bottom",    u"Bottom right",
};
constexpr int BoxWidth = 80;

QLabel *labelFor(QWidget *parent, const QString &name, const QString &text, QWidget *buddy)
{
    auto *label = makePromptControl<QLabel>(parent, name);
    label->setText(text);
    label->setBuddy(buddy);
    return label;
}

} // namespace

FillPrompt::FillPrompt(QWidget *owner, const QString &caption, const QString &text)
    : PromptDialog(owner, caption, u"FillPrompt"_s)
{
    Label1 = makePromptControl<QLabel>(this, u"Label1"_s);
    Label1->setText(text);
    Label1->setWordWrap(true);
    Text1 = makePromptControl<QLineEdit>(this, u"Text1"_s);
    Text2 = makePromptControl<QLineEdit>(this, u"Text2"_s);
    Text1->setFixedWidth(BoxWidth);
    Text2->setFixedWidth(BoxWidth);
    Label5 = makePromptControl<QLabel>(this, u"Label5"_s);
    Label5->setWordWrap(true);
    // Room for two lines is reserved from the start, so a wrapped message does not push the
    // buttons down when it appears.
    Label5->setMinimumHeight(2 * Label5->fontMetrics().lineSpacing());

    auto *grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0, 1, 4);
    grid->addWidget(labelFor(this, u"Label2"_s, u"&Width:"_s, Text1), 1, 0);
    grid->addWidget(Text1, 1, 1);
    grid->addWidget(labelFor(this, u"Label3"_s, u"&Height:"_s, Text2), 1, 2);
    grid->addWidget(Text2, 1, 3);
    grid->addWidget(labelFor(this, u"Label4"_s, u"In pixels. Keep this part of the image:"_s, nullptr), 2, 0,
                    1, 4);
    auto *group = new QButtonGroup(this);
    auto *placesGrid = new QGridLayout;
    for (int i = 0; i < 9; ++i) {
        Option[i] = makePromptControl<QRadioButton>(this, u"Option%1"_s.arg(i + 1));
        Option[i]->setText(QString::fromUtf16(placeCaptions[i]));
        // The group makes the nine buttons exclude one another.
        group->addButton(Option[i], i);
        // Three to a row: index 5, "Right", lands in row 1, column 2.
        placesGrid->addWidget(Option[i], i / 3, i % 3);
    }
    Option[FillCentre]->setChecked(true);
    grid->addLayout(placesGrid, 3, 0, 1, 4);
    grid->addWidget(Label5, 4, 0, 1, 4);

    connect(Text1, &QLineEdit::textChanged, this, &FillPrompt::showProblem);
    connect(Text2, &QLineEdit::textChanged, this, &FillPrompt::showProblem);
    finishLayout(grid, 4);
    Text1->setFocus();
}

QStringList FillPrompt::answers() const
{
    QString gravity;
    // One button is checked from the start and the group keeps it so, hence a place is always
    // found.
    for (int i = 0; i < 9; ++i)
        if (Option[i]->isChecked())
            gravity = FillPlaces[i].toString();
    return {Text1->text(), Text2->text(), gravity};
}

bool FillPrompt::answerUsable() const
{
    return isValidAnswer(AnswerRule::Pixels, Text1->text())
           && isValidAnswer(AnswerRule::Pixels, Text2->text());
}

// Nothing typed yet needs no reproach: the line stays empty until there is an answer.
void FillPrompt::showProblem()
{
    checkAnswers();
    // Once either box has text, the other counts as missing: a width of 300 with no height shows
    // the message.
    const bool untouched = Text1->text().isEmpty() && Text2->text().isEmpty();
    Label5->setText(untouched || answerUsable()
                        ? QString()
                        : u"Give a width and a height, each a whole number of pixels from 1 to 65535."_s);
}

std::optional<QStringList> askFill(QWidget *owner, const QString &caption, const QString &text)
{
    // Owned by `owner` as a child, so a pointer guard: unloading the owner destroys it.
    const QPointer<FillPrompt> dialog = new FillPrompt(owner, caption, text);
    // The guard is tested after exec() because the owner, and the dialog with it, may be gone by
    // then.
    const bool accepted = dialog->exec() == QDialog::Accepted && dialog;
    std::optional<QStringList> answers;
    if (accepted)
        answers = dialog->answers();
    delete dialog.data();
    return answers;
}
