#pragma once

#include <QVariant>
#include <QtGlobal>

class QWidget;

// The host's five interface colours as the main window keeps them.
struct InterfaceColours {
    qint32 back = 0;           // "background"
    qint32 text = 0;           // "text"
    qint32 textBackground = 0; // "textbackground"
    qint32 outline = 0;        // "outline"
    qint32 trim = 0;           // "trim"
};

// A window's controls: its direct child widgets that carry a name of their own, in the order
// they were created. Fetched by index, as the theme walk does for every single step.
int controlCount(const QWidget *window);
QWidget *controlAt(const QWidget *window, int index);

// Assigns a colour or number property by name. Standard widgets take "BackColor" and
// "ForeColor" through their palettes; the program's own controls declare the properties they
// have. Returns false, changing nothing, when the control has no such property.
bool assignProperty(QWidget *control, const char *name, const QVariant &value);
// Reads what assignProperty would set; an invalid QVariant when the control lacks it.
QVariant readProperty(const QWidget *control, const char *name);

// Sets a window's background; throws when the window cannot take one.
void setWindowBackColor(QWidget *window, qint32 colour);

// Colours every control of the window by its kind. Steps a control does not take are skipped.
void themeControls(QWidget *window, const InterfaceColours &colours);
