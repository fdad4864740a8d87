#pragma once

#include <QRect>
#include <QSize>

// How a control follows the room a window has beyond its designed size: the share of the
// extra width that moves its left edge and its right edge, and the share of the extra height
// that moves its top and its bottom. Equal shares move a control; different ones stretch it.
struct Growth {
    double left = 0, right = 0, top = 1, bottom = 1;
};

// The columns of the main window share the extra width: the folder tree a quarter, the file
// list a third, the lists the rest.
inline constexpr double TreeShare = 0.25;
inline constexpr double FilesShare = 0.35;
inline constexpr double ListsStart = TreeShare + FilesShare;

namespace Grows {
// Keeps its place under the lists, at the left: the rows under the lists and the band's
// buttons, which keep their sizes and their order. What a control has unless told otherwise.
inline constexpr Growth BelowLeft{};
// Under the lists, kept at the right edge: Help, Browse..., Close.
inline constexpr Growth BelowRight{1, 1, 1, 1};
// Under the lists, as wide as the window grows: the destination box, the band.
inline constexpr Growth BelowAcross{0, 1, 1, 1};
// Under the lists, as wide as the tree and the file list grow: the folder box.
inline constexpr Growth BelowUnderFiles{0, ListsStart, 1, 1};
inline constexpr Growth Tree{0, TreeShare, 0, 1};
inline constexpr Growth Files{TreeShare, ListsStart, 0, 1};
// The lists' column shares the extra height between its two lists, the upper half first.
inline constexpr Growth AboveUpperList{ListsStart, ListsStart, 0, 0};
inline constexpr Growth UpperList{ListsStart, 1, 0, 0.5};
inline constexpr Growth AboveLowerList{ListsStart, ListsStart, 0.5, 0.5};
inline constexpr Growth LowerList{ListsStart, 1, 0.5, 1};
} // namespace Grows

// Where a control designed at `designed` stands in a window `extra` larger than designed;
// a negative extra counts as none. Edges shared at the design stay shared.
QRect grownPlace(const QRect &designed, const Growth &growth, QSize extra);
