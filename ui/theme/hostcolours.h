#pragma once

#include "ui/theme/theme.h"

class QWidget;

// The host's interface colours as last read: one set for the whole program, which the main
// window shows under its own field names and every window it themes reads anew.
InterfaceColours &hostInterfaceColours();

// Reads the host's five pens into hostInterfaceColours(), each kept as soon as it is read,
// then colours the window and its controls with them. Throws when there is no host or a read
// fails; then nothing is coloured, and the colours read before the failure keep their values.
void colourFromHost(QWidget *window);
