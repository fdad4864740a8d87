#pragma once

#include <functional>

class FileListBox;

// Runs `reread` (which lists the folder anew) and selects again, in one change, every name
// that was selected and is still listed; the current name stays current and the list keeps
// its place, so a second run with other settings is one click.
void rereadKeepingSelection(FileListBox &list, const std::function<void()> &reread);
