#pragma once

#include <functional>

class FileListBox;

// Runs `reread` (which lists the folder anew) and selects again, in one change, every name
// that was selected and is still listed; the current name stays current and the list keeps
// its place, so a second run with other settings is one click. A tree, walked in the
// background, is selected again once its walk has ended.
void rereadKeepingSelection(FileListBox &list, const std::function<void()> &reread);
