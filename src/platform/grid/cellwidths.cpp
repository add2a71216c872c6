/*
 * Computes column widths and elision tooltips for table cells from the same text room: the style's
 * focus frame margin plus one pixel on each side of the text, and one pixel more for the grid line
 * when a table shows its grid. columnWidthFor adds this room to the content's width. The tooltip
 * filter compares the text's advance with the cell width less both margins and shows the whole
 * text only when it does not fit.
 */
#include "platform/grid/cellwidths.h"

#include <QEvent>
#include <QHelpEvent>
#include <QStyle>
#include <QTableView>
#include <QToolTip>

namespace {

int textMargin(const QAbstractItemView *view)
{
    // The focus frame margin plus one pixel is the gap the view leaves on each side of a cell's
    // text.
    return view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
}

int gridLine(const QAbstractItemView *view)
{
    const auto *table = qobject_cast<const QTableView *>(view);
    return table && table->showGrid() ? 1 : 0;
}

class ElidedTextTips : public QObject
{
public:
    explicit ElidedTextTips(QAbstractItemView *view)
        : QObject(view)
        , m_view(view)
    {
        view->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ToolTip || watched != m_view->viewport())
            return false;
        const auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = m_view->indexAt(help->pos());
        if (!index.isValid())
            return false;
        const QString text = index.data(Qt::DisplayRole).toString();
        // The cell's rectangle lies inside the grid line.
        const QRect cell = m_view->visualRect(index);
        const int room = cell.width() - 2 * textMargin(m_view);
        // Text that fits is not elided, so the event goes on unhandled and the view shows whatever
        // tooltip it would have shown.
        if (m_view->fontMetrics().horizontalAdvance(text) <= room)
            return false;
        QToolTip::showText(help->globalPos(), text, m_view->viewport(), cell);
        return true;
    }

private:
    QAbstractItemView *m_view;
};

} // namespace

int columnWidthFor(const QTableView *view, const ui::BoxContent &content)
{
    return ui::contentWidth(view->fontMetrics(), content, ui::widestColumn) + 2 * textMargin(view)
           + gridLine(view);
}

void showElidedTextInTips(QAbstractItemView *view)
{
    // The filter is parented to the view, so it lives exactly as long as the view does.
    new ElidedTextTips(view);
}
