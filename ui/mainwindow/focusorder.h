#pragma once

#include <span>

class QWidget;

// The main window's keyboard focus order, first to last, as object names of its controls:
// the designed order, then the controls added since in the order they stand on the window.
// The labels, the band and the image take no focus and are not listed.
std::span<const char16_t *const> focusOrder();

// Chains the window's controls in focusOrder(); names the window lacks are passed over.
void applyFocusOrder(QWidget *window);
