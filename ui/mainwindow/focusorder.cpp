#include "ui/mainwindow/focusorder.h"

#include <QString>
#include <QWidget>

namespace {

// A new control is one line here, in its place on the window.
constexpr const char16_t *order[] = {
    u"file1",      // the file list
    u"Pattern1",   // Wildcard
    u"Text1",      // Folder
    u"Dir1",       // the folder tree
    u"List1",      // the operations
    u"List2",      // the formats
    u"Text2",      // the destination
    u"Check1",     // Use dest folder
    u"Check5",     // Keep the files' dates
    u"zq_button1", // Process
    u"zq_button2", // Close
    u"zq_button3", // Browse...
    // Added since, left to right along the band.
    u"zq_button4", // Stop
    u"zq_button5", // Last run...
    u"zq_button6", // Preview...
    u"Check2",     // the cores box
    u"Check3",     // Thumbnails
    u"zq_button7", // Open settings...
    u"zq_button8", // Save settings...
    u"Check4",     // Include subfolders
    u"Combo1",     // Name
};

} // namespace

std::span<const char16_t *const> focusOrder()
{
    return order;
}

void applyFocusOrder(QWidget *window)
{
    QWidget *previous = nullptr;
    for (const char16_t *name : order) {
        auto *next = window->findChild<QWidget *>(QString::fromUtf16(name), Qt::FindDirectChildrenOnly);
        if (!next)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, next);
        previous = next;
    }
}
