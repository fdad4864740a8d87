#pragma once

class QListView;

// Lays a list out in columns that fill from top to bottom, then the next, with as many
// columns visible at once as given and sideways scrolling for the rest. Call it once the
// list has its size, font and rows.
void setListColumns(QListView *list, int columns);
