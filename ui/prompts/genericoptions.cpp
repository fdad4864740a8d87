/*
 * Shows a small modal dialog with a slider and returns the chosen number. askGenericValue() fills
 * in the texts, range and start value and runs the dialog; the buttons write their outcome to the
 * globals DialogResult and GenericValue, which are read once the dialog is deleted. Escape, the
 * close box and unloadIfLoaded() all pass through reject() and so count as "Cancel". Positions
 * come from a fixed design in twips, which fitLabel2() stretches for long texts just before the
 * window shows.
 */
#include "ui/prompts/genericoptions.h"

#include "host/colorvalue.h"
#include "ui/controls/hprop.h"
#include "ui/controls/zqbutton.h"
#include "ui/theme/hostcolours.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QVariant>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

qint32 GenericValue = 0;
// 0 after "Ok" and -1 after "Cancel"; GenericValue is meaningful only in the first case.
qint16 DialogResult = 0;

namespace {

// The dialog now open, or null. Set at the end of the constructor and cleared by done() or the
// destructor, it owns nothing.
GenericOptions *loadedDialog = nullptr;

// Places and sizes of the design, in twips (15 to the pixel).
struct Placement {
    int left, top, width, height;
};
constexpr int twipsPerPixel = 15;
constexpr Placement clientArea = {0, 0, 2865, 1350};
constexpr Placement label2Place = {270, 120, 2115, 255};
constexpr Placement hscroll1Place = {255, 435, 2115, 270};
constexpr Placement label1Place = {2400, 450, 375, 255};
constexpr Placement line1Place = {-30, 915, 3900, 15}; // a line from x -30 to 3870 at y 915
constexpr Placement command1Place = {30, 990, 1065, 315};
constexpr Placement command2Place = {1770, 990, 1065, 315};

constexpr int designBackColor = 0x009E958F;
constexpr int designLineColor = 0x00665959;
constexpr int designSliderForeColor = 0x00FFFFFF;
constexpr int designSliderMax = 255;

QRect pixels(const Placement &place)
{
    // Whole-number division by 15: the client area of 2865 by 1350 twips becomes 191 by 90 pixels,
    // and the line, 15 twips high, becomes one pixel high.
    return {place.left / twipsPerPixel, place.top / twipsPerPixel, place.width / twipsPerPixel,
            place.height / twipsPerPixel};
}

QFont designFont()
{
    QFont font(u"Arial"_s);
    font.setPointSizeF(8.25);
    return font;
}

template <typename Control> Control *place(QWidget *parent, const QString &name, const Placement &where)
{
    auto *control = new Control(parent);
    control->setObjectName(name);
    control->setGeometry(pixels(where));
    return control;
}

} // namespace

GenericOptions::GenericOptions(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                         | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(u"GenericOptions"_s);
    setWindowTitle(u"Options"_s);
    setModal(true);
    setFixedSize(pixels(clientArea).size());
    setFont(designFont());
    setAutoFillBackground(true);
    setBackColor(designBackColor);
    createControls();
    Form_Load();
    // Only a dialog whose load went through counts as loaded: when the host cannot give its
    // colours the constructor throws, and no destructor would be left to clear this.
    loadedDialog = this;
}

GenericOptions::~GenericOptions()
{
    // Compared with this, so that a dialog destroyed late does not clear the entry of another one
    // loaded since.
    if (loadedDialog == this)
        loadedDialog = nullptr;
}

GenericOptions *GenericOptions::loaded()
{
    return loadedDialog;
}

void GenericOptions::unloadIfLoaded()
{
    // This closes the dialog but does not delete it: exec() returns in askGenericValue(), which
    // deletes it and reports a cancelled answer.
    if (loadedDialog)
        loadedDialog->reject();
}

void GenericOptions::createControls()
{
    Label2 = place<QLabel>(this, u"Label2"_s, label2Place);
    Label2->setWordWrap(true);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    HScroll1 = place<HProp>(this, u"HScroll1"_s, hscroll1Place);
    HScroll1->setBackColor(designBackColor);
    HScroll1->setForeColor(designSliderForeColor);
    HScroll1->setMaximum(designSliderMax);
    Label1 = place<QLabel>(this, u"Label1"_s, label1Place);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    Line1 = place<QWidget>(this, u"Line1"_s, line1Place);
    Line1->setAutoFillBackground(true);
    QPalette linePalette = Line1->palette();
    linePalette.setColor(QPalette::Window, colorFromRgbValue(designLineColor));
    Line1->setPalette(linePalette);

    Command1 = place<ZqButton>(this, u"Command1"_s, command1Place);
    Command1->setText(u"Ok"_s);
    Command2 = place<ZqButton>(this, u"Command2"_s, command2Place);
    Command2->setText(u"Cancel"_s);

    connect(HScroll1, &HProp::Change, this, &GenericOptions::HScroll1_Change);
    connect(HScroll1, &HProp::Scroll, this, &GenericOptions::Hscroll1_Scroll);
    connect(Command1, &ZqButton::Click, this, &GenericOptions::Command1_Click);
    connect(Command2, &ZqButton::Click, this, &GenericOptions::Command2_Click);
    setTabOrder(HScroll1, Command1);
    setTabOrder(Command1, Command2);
    HScroll1->setFocus();
}

void GenericOptions::setBackColor(int color)
{
    m_backColor = color;
    QPalette background = palette();
    background.setColor(QPalette::Window, colorFromRgbValue(color));
    setPalette(background);
}

void GenericOptions::Form_Load()
{
    colourFromHost(this);
}

void GenericOptions::fitLabel2()
{
    // Many texts are longer than the label's one line: they wrap, the label growing upwards
    // first and then down to the slider; a text longer still (a value's meaning on a line of
    // its own) moves everything under it down, and the window grows.
    const QRect design = pixels(label2Place);
    // heightForWidth() gives the height of the wrapped text at the design width of 141 pixels; a
    // shorter text still gets the design height of 17.
    const int needed = std::max(design.height(), Label2->heightForWidth(design.width()));
    // From the label's top at 8 to the slider's at 29 there are 21 pixels. A text needing 40 gives
    // below = 19: the label then spans 8 to 48, the slider moves to 48 and the window becomes 109
    // high.
    const int room = pixels(hscroll1Place).top() - design.top();
    const int below = std::max(0, needed - room);
    const std::pair<QWidget *, Placement> under[] = {{HScroll1, hscroll1Place},
                                                     {Label1, label1Place},
                                                     {Line1, line1Place},
                                                     {Command1, command1Place},
                                                     {Command2, command2Place}};
    // Moved from the design places and not from the current ones, so that showing the dialog again
    // does not add the shift twice.
    for (const auto &[control, place] : under)
        control->move(pixels(place).left(), pixels(place).top() + below);
    setFixedSize(pixels(clientArea).width(), pixels(clientArea).height() + below);
    if (below > 0) {
        Label2->setGeometry(design.left(), design.top(), design.width(), needed);
        return;
    }
    // Here the text needs at most 21 pixels, so the bottom edge stays at 25 and the label grows
    // upwards: 20 pixels put its top at 5 instead of 8.
    const int bottom = std::clamp(needed, design.bottom() + 1, HScroll1->y());
    const int top = std::max(0, bottom - needed);
    Label2->setGeometry(design.left(), top, design.width(), bottom - top);
}

void GenericOptions::showValue()
{
    Label1->setText(QString::number(HScroll1->value()));
}

void GenericOptions::HScroll1_Change()
{
    showValue();
}

void GenericOptions::Hscroll1_Scroll()
{
    showValue();
}

void GenericOptions::Command1_Click()
{
    // Both globals are set before done(), since the caller reads them as soon as exec() has
    // returned.
    DialogResult = 0;
    GenericValue = qint32(HScroll1->value());
    done(Accepted);
}

void GenericOptions::Command2_Click()
{
    // GenericValue is left as it was; the caller goes by DialogResult and does not use it.
    DialogResult = -1;
    done(Rejected);
}

// QDialog calls this for Escape and the close box. Without the override they would close the
// dialog with DialogResult still holding an earlier answer.
void GenericOptions::reject()
{
    Command2_Click();
}

void GenericOptions::done(int result)
{
    QDialog::done(result);
    // Cleared on closing and not only on destruction, so that loaded() stops reporting a dialog
    // that has been answered but not yet deleted.
    if (loadedDialog == this)
        loadedDialog = nullptr;
}

void GenericOptions::keyPressEvent(QKeyEvent *event)
{
    // A focused button takes Enter itself; anywhere else Enter means "Ok".
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Returning here keeps QDialog from also handling the key, which could press a default
        // button.
        Command1_Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void GenericOptions::showEvent(QShowEvent *event)
{
    fitLabel2(); // first: it may make the window taller
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        // The frame, title bar included, is centred in the free area of the owner's screen, or of
        // the primary screen without an owner.
        QRect centred = frameGeometry();
        centred.moveCenter(screen->availableGeometry().center());
        move(centred.topLeft());
    }
    // The slider reports no change when the start value equals its design value.
    showValue();
    QDialog::showEvent(event);
}

qint32 askGenericValue(QWidget *owner, const QString &WindowCaption, const QString &FrameCaption,
                       const QVariant &Min, const QVariant &max, const QVariant &value)
{
    // Owned by `owner` as a child, so a pointer guard: unloading the owner destroys it.
    const QPointer<GenericOptions> dialog = new GenericOptions(owner);
    dialog->setWindowTitle(WindowCaption);
    dialog->Label2->setText(FrameCaption);
    // QVariant::toInt() yields 0 for a value that cannot be converted to a number.
    dialog->HScroll1->setMinimum(Min.toInt());
    dialog->HScroll1->setMaximum(max.toInt());
    dialog->HScroll1->setValue(value.toInt());
    dialog->exec();
    delete dialog.data();
    return DialogResult == 0 ? GenericValue : GenericValueCancelled;
}
