#include "ui/theme/theme.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMetaProperty>
#include <QWidget>

#include <stdexcept>

#include "host/colorvalue.h"

namespace {

// Qt's own helper children are named "qt_..."; the program names every control it creates.
bool isControl(const QObject *child)
{
    return child->isWidgetType() && !child->objectName().isEmpty()
           && !child->objectName().startsWith(QLatin1String("qt_"));
}

QList<QWidget *> controlsOf(const QWidget *window)
{
    QList<QWidget *> controls;
    for (QObject *child : window->children())
        if (isControl(child))
            controls.append(static_cast<QWidget *>(child));
    return controls;
}

// Text and list controls are filled with the Base role; the rest with Window.
bool isTextKind(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w)
           || qobject_cast<const QAbstractItemView *>(w);
}

bool isCaptionKind(const QWidget *w)
{
    return qobject_cast<const QLabel *>(w) || qobject_cast<const QCheckBox *>(w)
           || qobject_cast<const QGroupBox *>(w);
}

QList<QPalette::ColorRole> paletteRoles(const QWidget *w, QByteArrayView name)
{
    if (name == "BackColor") {
        if (isTextKind(w))
            return {QPalette::Base};
        if (isCaptionKind(w))
            return {QPalette::Window};
    } else if (name == "ForeColor") {
        if (isTextKind(w))
            return {QPalette::Text, QPalette::ButtonText};
        if (isCaptionKind(w))
            return {QPalette::WindowText, QPalette::ButtonText};
    }
    return {};
}

bool hasDeclaredProperty(const QWidget *w, const char *name)
{
    return w->metaObject()->indexOfProperty(name) >= 0;
}

// A declared property that cannot be written counts as missing: the assignment is skipped
// quietly instead of drawing Qt's read-only warning.
bool isWritableProperty(const QWidget *w, const char *name)
{
    const QMetaObject *meta = w->metaObject();
    return meta->property(meta->indexOfProperty(name)).isWritable();
}

enum class Kind { CheckOrFrame, TextBox, ComboBox, Label, DialogButton, Slider, ListBox, Other };

// The program's own controls declare which row of the theme they take, as class information
// ("ThemeKind"): the walk needs to know no class of theirs.
bool declaresKind(const QWidget *w, QByteArrayView kind)
{
    const QMetaObject *meta = w->metaObject();
    const int index = meta->indexOfClassInfo("ThemeKind");
    return index >= 0 && QByteArrayView(meta->classInfo(index).value()) == kind;
}

// The first chain of kind tests, then the label test, then the second chain.
bool isKind(const QWidget *w, Kind kind)
{
    switch (kind) {
    case Kind::CheckOrFrame:
        return qobject_cast<const QCheckBox *>(w) || qobject_cast<const QGroupBox *>(w);
    case Kind::TextBox:
        return qobject_cast<const QLineEdit *>(w);
    case Kind::ComboBox:
        return qobject_cast<const QComboBox *>(w);
    case Kind::Label:
        return qobject_cast<const QLabel *>(w);
    case Kind::DialogButton:
        return declaresKind(w, "DialogButton");
    case Kind::Slider:
        return declaresKind(w, "Slider");
    case Kind::ListBox: // the file list is one too
        return qobject_cast<const QListView *>(w);
    case Kind::Other:
        break;
    }
    return false;
}

struct Assignment {
    const char *property;
    QVariant value;
};

QList<Assignment> assignmentsFor(Kind kind, const InterfaceColours &c)
{
    switch (kind) {
    case Kind::CheckOrFrame:
        return {{"BackColor", c.back}};
    case Kind::TextBox:
    case Kind::ComboBox:
        return {{"BackColor", c.textBackground}, {"ForeColor", c.text}};
    case Kind::Label:
        return {{"ForeColor", c.text}, {"BackColor", c.back}};
    case Kind::DialogButton:
        return {{"Highlight", c.outline}, {"Shadow", c.outline}, {"BackColor", c.back}, {"Gradient", 1.1}};
    case Kind::Slider:
        return {{"Gradient", 1.1},
                {"BackColor", c.back},
                {"ForeColor", 0xEEEEEE},
                {"Highlight", c.outline},
                {"Shadow", c.outline}};
    case Kind::ListBox:
        return {{"ForeColor", c.text}, {"BackColor", c.textBackground}};
    case Kind::Other:
        break;
    }
    return {};
}

// Tests the control at `index` against `kinds` in order; applies the row of the first match.
// Returns whether one matched. The control is fetched anew for every step.
bool applyFirstMatch(QWidget *window, int index, std::initializer_list<Kind> kinds, const InterfaceColours &c)
{
    for (Kind kind : kinds) {
        QWidget *control = controlAt(window, index);
        if (!control)
            return false;
        if (!isKind(control, kind))
            continue;
        for (const Assignment &a : assignmentsFor(kind, c))
            if (QWidget *target = controlAt(window, index))
                assignProperty(target, a.property, a.value);
        if (kind == Kind::Slider)
            if (QWidget *target = controlAt(window, index))
                QMetaObject::invokeMethod(target, "Refresh");
        return true;
    }
    return false;
}

void themeControl(QWidget *window, int index, const InterfaceColours &c)
{
    if (applyFirstMatch(window, index, {Kind::CheckOrFrame, Kind::TextBox, Kind::ComboBox}, c))
        return;
    applyFirstMatch(window, index, {Kind::Label}, c);
    applyFirstMatch(window, index, {Kind::DialogButton, Kind::Slider, Kind::ListBox}, c);
}

} // namespace

int controlCount(const QWidget *window)
{
    return int(controlsOf(window).size());
}

QWidget *controlAt(const QWidget *window, int index)
{
    const QList<QWidget *> controls = controlsOf(window);
    return index >= 0 && index < controls.size() ? controls.at(index) : nullptr;
}

bool assignProperty(QWidget *control, const char *name, const QVariant &value)
{
    if (hasDeclaredProperty(control, name))
        return isWritableProperty(control, name) && control->setProperty(name, value);
    const QList<QPalette::ColorRole> roles = paletteRoles(control, name);
    bool isNumber = false;
    const qint32 colour = value.toInt(&isNumber);
    if (roles.isEmpty() || !isNumber)
        return false;
    QPalette palette = control->palette();
    for (QPalette::ColorRole role : roles)
        palette.setColor(role, colorFromRgbValue(colour));
    control->setPalette(palette);
    return true;
}

QVariant readProperty(const QWidget *control, const char *name)
{
    if (hasDeclaredProperty(control, name))
        return control->property(name);
    const QList<QPalette::ColorRole> roles = paletteRoles(control, name);
    if (roles.isEmpty())
        return {};
    return rgbValueFromColor(control->palette().color(roles.first()));
}

void setWindowBackColor(QWidget *window, qint32 colour)
{
    if (!window)
        throw std::invalid_argument("No window to colour");
    if (hasDeclaredProperty(window, "BackColor")) {
        if (!assignProperty(window, "BackColor", colour))
            throw std::invalid_argument("The window does not take a back colour");
        return;
    }
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, colorFromRgbValue(colour));
    window->setPalette(palette);
    window->setAutoFillBackground(true);
}

void themeControls(QWidget *window, const InterfaceColours &colours)
{
    const int count = controlCount(window);
    for (int i = 0; i < count; ++i)
        themeControl(window, i, colours);
}
