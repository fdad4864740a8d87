#include "ui/prompts/resizeprompt.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include "engine/commands/resizegeometry.h"
#include "host/colorvalue.h"
#include "ui/controls/zqbutton.h"
#include "ui/theme/hostcolours.h"

using namespace Qt::StringLiterals;

namespace {

// The value prompt's colours and font, so that the two prompts look alike.
constexpr int DesignBackColor = 0x009E958F;
constexpr int DesignLineColor = 0x00665959;
constexpr int BoxWidth = 80;
constexpr int ButtonWidth = 71;
constexpr int ButtonHeight = 21;

template <typename Control> Control *makeControl(QWidget *parent, const QString &name)
{
    auto *control = new Control(parent);
    control->setObjectName(name);
    return control;
}

} // namespace

ResizePrompt::ResizePrompt(QWidget *owner, const QString &caption, const QString &text)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                         | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(u"ResizePrompt"_s);
    setWindowTitle(caption);
    setModal(true);
    QFont font(u"Arial"_s);
    font.setPointSizeF(8.25);
    setFont(font);
    setAutoFillBackground(true);
    setBackColor(DesignBackColor);
    createControls(text);
    layOut();
    colourFromHost(this);
    check();
}

void ResizePrompt::createControls(const QString &text)
{
    Label1 = makeControl<QLabel>(this, u"Label1"_s);
    Label1->setText(text);
    Label1->setWordWrap(true);
    Label2 = makeControl<QLabel>(this, u"Label2"_s);
    Label2->setText(u"&Width:"_s);
    Text1 = makeControl<QLineEdit>(this, u"Text1"_s);
    Label2->setBuddy(Text1);
    Label3 = makeControl<QLabel>(this, u"Label3"_s);
    Label3->setText(u"&Height:"_s);
    Text2 = makeControl<QLineEdit>(this, u"Text2"_s);
    Label3->setBuddy(Text2);
    Label4 = makeControl<QLabel>(this, u"Label4"_s);
    Label4->setText(u"In pixels (1920) or as a percentage (50%).\nLeave one empty to follow the other."_s);
    Check1 = makeControl<QCheckBox>(this, u"Check1"_s);
    Check1->setText(u"Only shrink larger images"_s);
    Check1->setChecked(true);
    Label5 = makeControl<QLabel>(this, u"Label5"_s);
    Label5->setWordWrap(true);
    // Room for the longest reason, so that the dialog keeps its size as the answers change.
    Label5->setMinimumHeight(3 * Label5->fontMetrics().lineSpacing());
    Label5->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Line1 = makeControl<QWidget>(this, u"Line1"_s);
    Line1->setFixedHeight(1);
    Line1->setAutoFillBackground(true);
    QPalette linePalette = Line1->palette();
    linePalette.setColor(QPalette::Window, colorFromRgbValue(DesignLineColor));
    Line1->setPalette(linePalette);
    Command1 = makeControl<ZqButton>(this, u"Command1"_s);
    Command1->setText(u"Ok"_s);
    Command2 = makeControl<ZqButton>(this, u"Command2"_s);
    Command2->setText(u"Cancel"_s);
    for (ZqButton *button : {Command1, Command2})
        button->setFixedSize(ButtonWidth, ButtonHeight);
    Text1->setFixedWidth(BoxWidth);
    Text2->setFixedWidth(BoxWidth);

    connect(Text1, &QLineEdit::textChanged, this, &ResizePrompt::check);
    connect(Text2, &QLineEdit::textChanged, this, &ResizePrompt::check);
    connect(Check1, &QCheckBox::toggled, this, &ResizePrompt::check);
    connect(Command1, &ZqButton::Click, this, &ResizePrompt::accept);
    connect(Command2, &ZqButton::Click, this, &ResizePrompt::reject);
    setTabOrder(Text1, Text2);
    setTabOrder(Text2, Check1);
    setTabOrder(Check1, Command1);
    setTabOrder(Command1, Command2);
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
    grid->addWidget(Line1, 5, 0, 1, 4);
    grid->addWidget(Command1, 6, 0, 1, 2, Qt::AlignLeft);
    grid->addWidget(Command2, 6, 2, 1, 2, Qt::AlignRight);
    grid->setSizeConstraint(QLayout::SetFixedSize);
}

ResizeGeometry ResizePrompt::answer() const
{
    return composeResizeGeometry(Text1->text(), Text2->text(), Check1->isChecked());
}

// Nothing typed yet needs no reproach: the line stays empty until there is an answer.
void ResizePrompt::check()
{
    const ResizeGeometry geometry = answer();
    Command1->setEnabled(geometry.isValid());
    const bool untouched = Text1->text().isEmpty() && Text2->text().isEmpty();
    Label5->setText(untouched ? QString() : geometry.problem);
}

void ResizePrompt::accept()
{
    if (answer().isValid())
        QDialog::accept();
}

void ResizePrompt::setBackColor(int color)
{
    m_backColor = color;
    QPalette background = palette();
    background.setColor(QPalette::Window, colorFromRgbValue(color));
    setPalette(background);
}

void ResizePrompt::keyPressEvent(QKeyEvent *event)
{
    // Enter means "Ok" wherever the focus is, and only when the answers are good.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

std::optional<QString> askResizeGeometry(QWidget *owner, const QString &caption, const QString &text)
{
    // Owned by `owner` as a child, so a pointer guard: unloading the owner destroys it.
    const QPointer<ResizePrompt> dialog = new ResizePrompt(owner, caption, text);
    const bool accepted = dialog->exec() == QDialog::Accepted && dialog;
    std::optional<QString> geometry;
    if (accepted)
        geometry = dialog->answer().geometry;
    delete dialog.data();
    return geometry;
}
