/*
 * Paints a footer strip under a DataGrid whose cells stay aligned with the grid's columns.
 * cellArea finds where the grid's viewport starts in this bar, and cellRect offsets each column by
 * its header position inside that viewport. paintEvent clips to that area, draws a divider after
 * each visible column and writes that column's footer text.
 */
#include "platform/grid/gridfooterbar.h"

#include "platform/grid/datagrid.h"

#include <QHeaderView>
#include <QPainter>

GridFooterBar::GridFooterBar(DataGrid *grid)
    : QWidget(grid)
    , m_grid(grid)
{
    setObjectName(QStringLiteral("footer"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize GridFooterBar::sizeHint() const
{
    // One text line plus 8 pixels of padding; only the height is fixed by the size policy.
    return {100, fontMetrics().height() + 8};
}

QRect GridFooterBar::cellArea() const
{
    QWidget *viewport = m_grid->view()->viewport();
    // The viewport's origin is mapped into the grid, then the bar's own position in the grid is
    // subtracted, giving the x at which the first column starts here.
    const QPoint origin = viewport->mapTo(m_grid, QPoint(0, 0)) - pos();
    return {origin.x(), 0, viewport->width(), height()};
}

QRect GridFooterBar::cellRect(int column) const
{
    const QHeaderView *header = m_grid->view()->horizontalHeader();
    if (column < 0 || column >= header->count() || header->isSectionHidden(column))
        return {};
    // sectionViewportPosition already includes horizontal scrolling, so a column scrolled off to
    // the left gets a negative x and is clipped.
    return {cellArea().x() + header->sectionViewportPosition(column),
            0,
            header->sectionSize(column),
            height()};
}

void GridFooterBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette &pal = palette();
    painter.fillRect(rect(), pal.window());
    const QRect area = cellArea();
    painter.setPen(pal.color(QPalette::Mid));
    painter.drawLine(rect().topLeft(), rect().topRight());
    painter.setClipRect(area);
    const auto &columns = m_grid->columns();
    for (int column = 0; column < columns.size(); ++column) {
        const QRect cell = cellRect(column);
        if (cell.isEmpty() || !cell.intersects(area))
            continue;
        painter.setPen(pal.color(QPalette::Mid));
        painter.drawLine(cell.topRight(), cell.bottomRight());
        const QString text = m_grid->footerText(columns[column].field);
        if (text.isEmpty())
            continue;
        // Sum footers are right-aligned like numbers, all other kinds left-aligned, with 3 pixels
        // of padding on the left and 4 on the right.
        const bool isSum = columns[column].footer.kind == GridFooter::Sum;
        painter.setPen(pal.color(QPalette::WindowText));
        painter.drawText(cell.adjusted(3, 0, -4, 0),
                         Qt::AlignVCenter | (isSum ? Qt::AlignRight : Qt::AlignLeft),
                         text);
    }
}
