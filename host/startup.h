#pragma once

// The program's entry into its own logic: binds to the host and hands it the main window.
// Throws when the host cannot be created or refuses the window.
void Main();
