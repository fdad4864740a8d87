/*
 * Makes a list view flow in wrapped columns by giving it a fixed grid cell.
 */
#include "ui/mainwindow/listcolumns.h"

#include <QAbstractItemModel>
#include <QListView>

void setListColumns(QListView *list, int columns)
{
    list->setViewMode(QListView::ListMode);
    list->setFlow(QListView::TopToBottom);
    list->setWrapping(true);
    list->setResizeMode(QListView::Adjust);
    list->setUniformItemSizes(true);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Applies the style and its font first, as the row height is measured below.
    list->ensurePolished();
    // A width of 302 with a frame of 1 leaves 300, so 3 columns get 100 each. `columns` must not
    // be 0.
    const int inner = list->width() - 2 * list->frameWidth();
    const bool hasRows = list->model() && list->model()->rowCount() > 0;
    const int rowHeight = hasRows ? list->sizeHintForRow(0) : list->fontMetrics().height();
    list->setGridSize(QSize(inner / columns, rowHeight));
}
