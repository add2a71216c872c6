#pragma once

#include <QWidget>

class DataGrid;

// The footer row under a data grid's columns. Each cell lies exactly under its column: it
// follows column widths, hidden columns and horizontal scrolling of the grid.
class GridFooterBar : public QWidget
{
    Q_OBJECT
public:
    explicit GridFooterBar(DataGrid *grid);

    // The cell of a grid column in this bar's coordinates (unclipped); empty for hidden columns.
    QRect cellRect(int column) const;
    // The part of the bar that lies under the grid's cells.
    QRect cellArea() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DataGrid *m_grid;
};
