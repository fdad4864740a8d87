#pragma once

// The program's entry into its own logic: binds to the host and hands it the main window.
// Throws when the host cannot be created or refuses the window.
//
// It lives here, beside main(), because it is the one place that knows both the windows and
// the host: it wires them together, so that host/ never needs to know the windows.
void Main();
