/*
 * Builds the grid widget: a QTableView subclass showing a GridProxy, which wraps a QueryModel made
 * anew for each query, a footer bar, and a separate horizontal scroll bar placed under the footer.
 * The constructor wires header, selection and proxy signals so the query's current row and the
 * view's current index follow each other: selectQueryRow goes one way and viewCurrentChanged the
 * other. A model reset reapplies column visibility. setQuery and setColumns both push the
 * GridColumn list into the model, then reapply widths, the check column, visibility and the
 * footer. Footer texts are kept per column in m_footerTexts and recomputed when the query opens,
 * closes or changes a row.
 */
#include "platform/grid/datagrid.h"

#include "platform/grid/cellwidths.h"
#include "platform/grid/displayformat.h"
#include "platform/grid/finddialog.h"
#include "platform/grid/gridfooterbar.h"
#include "platform/ui/keys.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

// The table inside a DataGrid: Enter as Tab, Ctrl+F, and geometry changes for the footer.
class DataGridView : public QTableView
{
public:
    // Keeps the grid so key and geometry events can reach its private members through the friend
    // declaration.
    explicit DataGridView(DataGrid *grid)
        : QTableView(grid)
        , m_grid(grid)
    {
    }

    void moveNext()
    {
        // MoveNext picks the cell Tab would go to; an invalid result leaves the current cell where
        // it is.
        const QModelIndex next = moveCursor(MoveNext, Qt::NoModifier);
        if (next.isValid())
            setCurrentIndex(next);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Enter moves on only while the grid's flag is set (list mode sets it); otherwise the
        // table handles Enter as usual.
        if (m_grid->m_enterAsTab && ui::isEnterKey(event)) {
            moveNext();
            return;
        }
        // Ctrl+F is taken before the table sees it and opens the grid's find dialog instead.
        if (event->matches(QKeySequence::Find)) {
            m_grid->showFindDialog();
            return;
        }
        QTableView::keyPressEvent(event);
    }

    void updateGeometries() override
    {
        // The base class lays out headers and the hidden inner bar first, so the grid's bar then
        // copies an up-to-date range.
        QTableView::updateGeometries();
        m_grid->syncScrollBar();
    }

    void scrollContentsBy(int dx, int dy) override
    {
        QTableView::scrollContentsBy(dx, dy);
        // Only horizontal scrolling moves columns under the footer, so only then does the footer
        // repaint.
        if (dx != 0)
            m_grid->m_footer->update();
    }

private:
    DataGrid *m_grid;
};

DataGrid::DataGrid(QWidget *parent, Mode mode)
    : QFrame(parent)
    , m_mode(mode)
    , m_view(new DataGridView(this))
    , m_proxy(new GridProxy(this))
    , m_footer(new GridFooterBar(this))
    , m_hbar(new QScrollBar(Qt::Horizontal, this))
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setObjectName(QStringLiteral("view"));
    // The view sees only the proxy, so every row it reports is a display row that must go through
    // queryRow before it reaches the query.
    m_view->setModel(m_proxy);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setWordWrap(false);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The grid's own bar below the footer stands in for the view's, so the footer sits right
    // under the rows.
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_hbar->setObjectName(QStringLiteral("horizontalScrollBar"));
    m_hbar->hide();
    QHeaderView *header = m_view->horizontalHeader();
    header->setHighlightSections(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    QHeaderView *rows = m_view->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height: the font's line height plus 6, e.g. 17 + 6 = 23 pixels.
    rows->setDefaultSectionSize(fontMetrics().height() + 6);
    rows->setHighlightSections(false);
    setFocusProxy(m_view);
    showElidedTextInTips(m_view);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);
    layout->addWidget(m_hbar);
    // The footer stays hidden until setColumns finds a column with a footer kind.
    m_footer->hide();

    QScrollBar *inner = m_view->horizontalScrollBar();
    // The inner bar is never shown, but the view still keeps its range, so each range change is
    // copied to the visible bar.
    connect(inner, &QScrollBar::rangeChanged, this, [this] { syncScrollBar(); });
    connect(inner, &QScrollBar::valueChanged, m_hbar, &QScrollBar::setValue);
    // The two bars set each other's value; setValue emits nothing when the value is unchanged, so
    // the echo stops after one round.
    connect(m_hbar, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
    // Resizing or moving a section shifts the columns the footer draws under.
    connect(header, &QHeaderView::sectionResized, m_footer, qOverload<>(&QWidget::update));
    connect(header, &QHeaderView::sectionMoved, m_footer, qOverload<>(&QWidget::update));
    connect(header, &QHeaderView::sectionClicked, this, &DataGrid::titleClicked);
    connect(m_view->selectionModel(),
            &QItemSelectionModel::currentChanged,
            this,
            &DataGrid::viewCurrentChanged);
    // Clicks report the query row, not the display row, because local sorting reorders rows.
    connect(m_view, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            emit cellClicked(m_proxy->queryRow(index.row()));
    });
    connect(m_view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            emit rowDoubleClicked(m_proxy->queryRow(index.row()));
    });
    connect(m_proxy, &QAbstractItemModel::modelReset, this, [this] {
        // A reset can leave the proxy with a sort column but no keys. setSortKeys is called only
        // now, after the reset, which pairs with dropSortKeys connected to modelAboutToBeReset in
        // setQuery.
        if (m_proxy->sortKeys().isEmpty() && m_proxy->sortColumn() >= 0)
            m_proxy->setSortKeys({});
        applyColumns();
        selectQueryRow();
    });
    connect(m_proxy, &QAbstractItemModel::layoutChanged, this, [this] {
        // After a sort the current index sits at a new display row, and the current-row mark is
        // moved there.
        m_proxy->setCurrentMark(m_view->currentIndex().row());
    });
    setMode(mode);
}

DataGrid::~DataGrid()
{
    // The dialog's parent is the grid's window, not the grid, so the grid deletes it here; if it
    // is already gone, the QPointer is null and the delete does nothing.
    delete m_findDialog;
}

void DataGrid::setMode(Mode mode)
{
    m_mode = mode;
    // List mode turns on row numbers, clickable titles and Enter-as-Tab together. Plain mode turns
    // them off and drops any local sort.
    const bool list = mode == Mode::List;
    m_proxy->setNumbered(list);
    m_view->horizontalHeader()->setSectionsClickable(list);
    m_enterAsTab = list;
    if (!list)
        clearSort();
    m_proxy->setCurrentMark(m_view->currentIndex().row());
}

void DataGrid::setQuery(Query *query)
{
    // A null query is ignored and the grid keeps showing the query it has.
    if (!query)
        return;
    QueryModel *old = m_model;
    // Only this grid's connections to the old query are cut. The old model is deleted only after
    // the proxy has switched to the new one.
    if (old)
        disconnect(old->query(), nullptr, this, nullptr);
    m_model = new QueryModel(query, this);
    // A reopened query shows its own order again. The proxy may not sort while its source is
    // being reset, so the keys are only dropped here and the proxy is told after the reset.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, m_proxy, &GridProxy::dropSortKeys);
    connect(query, &Query::currentRowChanged, this, &DataGrid::selectQueryRow);
    connect(query, &Query::opened, this, [this] {
        if (m_sumsEnabled)
            recalculateFooter();
    });
    connect(query, &Query::closed, this, &DataGrid::recalculateFooter);
    connect(query, &Query::rowChanged, this, &DataGrid::recalculateFooter);
    // When the grid has its own column list, that list decides the new model's fields and their
    // order; otherwise the model keeps its default columns.
    if (!m_columns.isEmpty()) {
        QVector<QueryModel::Column> columns;
        for (const GridColumn &column : qAsConst(m_columns))
            columns.append({column.field, column.title});
        m_model->setColumns(columns);
    }
    m_proxy->setQueryModel(m_model);
    delete old;
    // Column indexes may differ under the new model, so the check column is found again by its
    // field name.
    setCheckColumn(m_checkField, m_checkWriter);
    applyWidths();
    applyColumns();
    recalculateFooter();
    selectQueryRow();
}

Query *DataGrid::query() const
{
    return m_model ? m_model->query() : nullptr;
}

void DataGrid::setColumns(const QVector<GridColumn> &columns)
{
    m_columns = columns;
    if (m_model) {
        QVector<QueryModel::Column> modelColumns;
        for (const GridColumn &column : columns)
            modelColumns.append({column.field, column.title});
        m_model->setColumns(modelColumns);
    }
    for (int i = 0; i < m_columns.size(); ++i)
        m_proxy->setDisplayFormat(i, m_columns[i].displayFormat);
    applyWidths();
    m_footer->setVisible(hasFooter());
    setCheckColumn(m_checkField, m_checkWriter);
    applyColumns();
    recalculateFooter();
    if (m_findDialog)
        m_findDialog->refreshColumns();
}

void DataGrid::applyWidths()
{
    // Only when columns or query are set: later the operator's own widths stay.
    QHeaderView *header = m_view->horizontalHeader();
    // Only columns that are both listed and present in the header are sized.
    for (int i = 0; i < m_columns.size() && i < header->count(); ++i) {
        const GridColumn &column = m_columns[i];
        int width = column.width;
        // With content set, the width is the largest of the set width (or the header's default
        // when it is 0), the width the content needs, and the title's size hint. For example, 0, a
        // default of 100, content 140 and hint 80 give 140.
        if (column.content) {
            width = std::max({width > 0 ? width : header->defaultSectionSize(),
                              columnWidthFor(m_view, *column.content),
                              header->sectionSizeHint(i)});
        }
        // A width of 0 or less leaves the section at its current size.
        if (width > 0)
            header->resizeSection(i, width);
    }
}

int DataGrid::widthForAllColumns() const
{
    const QHeaderView *header = m_view->horizontalHeader();
    // The header's length plus the frame on both sides.
    int width = 2 * frameWidth() + header->length();
    if (!m_view->verticalHeader()->isHidden())
        width += m_view->verticalHeader()->sizeHint().width();
    // Room is kept for a vertical bar unless it is always off, even when no bar is showing.
    if (m_view->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        width += m_view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_view);
    return width;
}

void DataGrid::applyColumns()
{
    // Columns past the grid's list keep whatever hidden state they have.
    for (int i = 0; i < m_columns.size(); ++i)
        m_view->setColumnHidden(i, !m_columns[i].visible);
    m_footer->update();
}

int DataGrid::columnIndex(const QString &field) const
{
    // Without a column list the model's own columns are searched. Both searches ignore case, and
    // the first match wins.
    if (m_columns.isEmpty()) {
        if (!m_model)
            return -1;
        const auto &columns = m_model->columns();
        for (int i = 0; i < columns.size(); ++i) {
            if (columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void DataGrid::setColumnVisible(const QString &field, bool visible)
{
    const int column = columnIndex(field);
    // Only columns in the grid's own list can be shown or hidden here; a field found only in the
    // model is ignored.
    if (column < 0 || column >= m_columns.size())
        return;
    m_columns[column].visible = visible;
    applyColumns();
    if (m_findDialog)
        m_findDialog->refreshColumns();
}

QVector<QueryModel::Column> DataGrid::visibleColumns() const
{
    QVector<QueryModel::Column> result;
    const QHeaderView *header = m_view->horizontalHeader();
    const QVector<QueryModel::Column> all
        = m_model ? m_model->columns() : QVector<QueryModel::Column>();
    // Columns are taken in visual order, so the result follows any columns the operator has
    // dragged. The logical index points into the model's columns.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical < 0 || logical >= all.size() || header->isSectionHidden(logical))
            continue;
        result.append(all[logical]);
    }
    // Before a query is set, the column list itself tells.
    if (!m_model) {
        for (const GridColumn &column : m_columns) {
            if (column.visible)
                result.append({column.field, column.title});
        }
    }
    return result;
}

void DataGrid::setWholeRowSelection(bool wholeRows)
{
    m_view->setSelectionBehavior(wholeRows ? QAbstractItemView::SelectRows
                                           : QAbstractItemView::SelectItems);
}

bool DataGrid::hasFooter() const
{
    for (const GridColumn &column : m_columns) {
        if (column.footer.kind != GridFooter::None)
            return true;
    }
    return false;
}

void DataGrid::setFooterSumsEnabled(bool enabled)
{
    if (m_sumsEnabled == enabled)
        return;
    m_sumsEnabled = enabled;
    recalculateFooter();
}

QString DataGrid::footerText(const QString &field) const
{
    // An unknown field gives -1, and value() then returns an empty string, as it does for any
    // index past the texts.
    return m_footerTexts.value(columnIndex(field));
}

void DataGrid::recalculateFooter()
{
    if (!hasFooter()) {
        m_footerTexts.clear();
        return;
    }
    // One text per listed column, empty by default, so a column with nothing to show gives an
    // empty string.
    m_footerTexts = QVector<QString>(m_columns.size());
    Query *q = query();
    const bool haveRows = q && q->isActive();
    for (int i = 0; i < m_columns.size(); ++i) {
        const GridFooter &footer = m_columns[i].footer;
        if (footer.kind == GridFooter::Text) {
            m_footerTexts[i] = footer.text;
            continue;
        }
        // A sum needs sums switched on, an active query and a model; otherwise the column's text
        // stays empty.
        if (footer.kind != GridFooter::Sum || !m_sumsEnabled || !haveRows || !m_model)
            continue;
        // Maps the grid column to the query's field; a column with no field gets no sum.
        const int field = m_model->fieldColumn(i);
        if (field < 0)
            continue;
        double sum = 0;
        for (int row = 0; row < q->recordCount(); ++row)
            sum += q->valueAt(row, field).toDouble();
        // For example, a sum of 1234.5 with "#,##0.00" shows "1,234.50".
        const QString format = footer.format.isEmpty() ? m_columns[i].displayFormat : footer.format;
        m_footerTexts[i] = formatNumber(sum, format);
    }
    m_footer->update();
}

void DataGrid::titleClicked(int column)
{
    if (m_mode != Mode::List || column < 0)
        return;
    const bool add = QApplication::keyboardModifiers() & Qt::ControlModifier;
    QVector<GridProxy::SortKey> keys = m_proxy->sortKeys();
    int existing = -1;
    for (int i = 0; i < keys.size(); ++i) {
        if (keys[i].column == column)
            existing = i;
    }
    Qt::SortOrder order = Qt::AscendingOrder;
    // A column that is already an ascending key turns descending; any other column sorts
    // ascending.
    if (existing >= 0 && keys[existing].order == Qt::AscendingOrder)
        order = Qt::DescendingOrder;
    // A Ctrl+click flips an existing key in place, or appends the column as a new last key in
    // ascending order.
    if (add) {
        if (existing >= 0)
            keys[existing].order = order;
        else
            keys.append({column, Qt::AscendingOrder});
    } else {
        // A plain click sorts by this column alone and flips the order only when it was already
        // the only key. For example, keys [A asc, B asc] and a click on B give [B asc]; a second
        // click on B gives [B desc].
        keys = {{column, existing >= 0 && keys.size() == 1 ? order : Qt::AscendingOrder}};
    }
    m_proxy->setSortKeys(keys);
    // Keeps the current row in sight after rows are reordered.
    m_view->scrollTo(m_view->currentIndex());
}

void DataGrid::sortBy(const QString &field, Qt::SortOrder order, bool addToSort)
{
    const int column = columnIndex(field);
    if (column < 0)
        return;
    QVector<GridProxy::SortKey> keys
        = addToSort ? m_proxy->sortKeys() : QVector<GridProxy::SortKey>();
    // The loop runs backwards so removeAt does not skip entries; the column then goes to the end
    // with its new order.
    for (int i = keys.size() - 1; i >= 0; --i) {
        if (keys[i].column == column)
            keys.removeAt(i);
    }
    keys.append({column, order});
    m_proxy->setSortKeys(keys);
}

void DataGrid::clearSort()
{
    // Keys are set only when some exist, so an unsorted proxy is not told to sort again.
    if (!m_proxy->sortKeys().isEmpty())
        m_proxy->setSortKeys({});
}

void DataGrid::setCheckColumn(const QString &field, GridProxy::CheckWriter writer)
{
    m_checkField = field;
    m_checkWriter = writer;
    // An empty field passes -1, meaning no check column. The member keeps its own copy, so the
    // parameter can be moved into the proxy.
    m_proxy->setCheckColumn(field.isEmpty() ? -1 : columnIndex(field), std::move(writer));
}

bool DataGrid::setChecked(int queryRow, bool checked)
{
    return m_proxy->setChecked(queryRow, checked);
}

int DataGrid::displayRow(int queryRow) const
{
    return m_proxy->displayRow(queryRow);
}

int DataGrid::queryRow(int displayRow) const
{
    return m_proxy->queryRow(displayRow);
}

int DataGrid::currentQueryRow() const
{
    return m_proxy->queryRow(m_view->currentIndex().row());
}

QString DataGrid::rowNumberText(int displayRow) const
{
    return m_proxy->headerData(displayRow, Qt::Vertical, Qt::DisplayRole).toString();
}

QString DataGrid::cellText(int displayRow, const QString &field) const
{
    return m_proxy->index(displayRow, columnIndex(field)).data().toString();
}

void DataGrid::selectQueryRow()
{
    Query *q = query();
    if (!q)
        return;
    // Maps the query's current row to its display row; -1 means the row is not shown, so only the
    // mark is cleared and the view's index stays.
    const int row = m_proxy->displayRow(q->currentRow());
    if (row < 0) {
        m_proxy->setCurrentMark(-1);
        return;
    }
    const QModelIndex current = m_view->currentIndex();
    // Leaving early when the view is already on the row keeps this and viewCurrentChanged from
    // driving each other.
    if (current.isValid() && current.row() == row)
        return;
    // Keeps the current column and steps right past hidden ones; the last column is taken even if
    // it is hidden.
    int column = current.isValid() ? current.column() : 0;
    while (column < m_proxy->columnCount() - 1 && m_view->isColumnHidden(column))
        ++column;
    m_view->setCurrentIndex(m_proxy->index(row, column));
}

void DataGrid::viewCurrentChanged(const QModelIndex &current)
{
    m_proxy->setCurrentMark(current.isValid() ? current.row() : -1);
    Query *q = query();
    if (!q || !current.isValid())
        return;
    const int row = m_proxy->queryRow(current.row());
    // The row is set only when it differs, so a change that came from the query is not written
    // back to it.
    if (row >= 0 && row != q->currentRow())
        q->setCurrentRow(row);
}

void DataGrid::syncScrollBar()
{
    const QScrollBar *inner = m_view->horizontalScrollBar();
    m_hbar->setRange(inner->minimum(), inner->maximum());
    m_hbar->setPageStep(inner->pageStep());
    m_hbar->setSingleStep(inner->singleStep());
    m_hbar->setValue(inner->value());
    // The bar is shown only when there is something to scroll.
    m_hbar->setVisible(inner->maximum() > inner->minimum());
    m_footer->update();
}

bool DataGrid::findNext(const QString &text, const QString &field)
{
    if (text.isEmpty())
        return false;
    QVector<int> columns;
    if (field.isEmpty()) {
        const QHeaderView *header = m_view->horizontalHeader();
        // With no field, every shown column is searched in visual order.
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (!header->isSectionHidden(logical))
                columns.append(logical);
        }
    } else if (columnIndex(field) >= 0) {
        columns.append(columnIndex(field));
    }
    const int rows = m_proxy->rowCount();
    if (columns.isEmpty() || rows == 0)
        return false;
    // Cells in display order, starting right after the current one and ending with it.
    const QModelIndex current = m_view->currentIndex();
    const int startRow = current.isValid() ? current.row() : 0;
    // A current column outside the list counts as slot 0. With no current cell the slot is -1, so
    // the first step lands on cell 0.
    const int startSlot = current.isValid() ? qMax(columns.indexOf(current.column()), 0) : -1;
    const int total = rows * columns.size();
    // Cells are numbered row by row over the chosen columns. With 3 columns and the current cell
    // at row 2, slot 1, start is 7: steps check cells 8 to 29, wrap to 0, and end at 7, the
    // current cell itself.
    const int start = startRow * columns.size() + startSlot;
    for (int step = 1; step <= total; ++step) {
        const int cell = (start + step) % total;
        const QModelIndex index
            = m_proxy->index(cell / columns.size(), columns[cell % columns.size()]);
        const QString shown = index.data(Qt::DisplayRole).toString();
        if (shown.contains(text, Qt::CaseInsensitive)) {
            m_view->setCurrentIndex(index);
            m_view->scrollTo(index);
            return true;
        }
    }
    return false;
}

void DataGrid::showFindDialog()
{
    if (!m_findDialog)
        m_findDialog = new GridFindDialog(this);
    // Refreshed because the columns may have changed since the dialog was last shown.
    m_findDialog->refreshColumns();
    m_findDialog->show();
    m_findDialog->raise();
    m_findDialog->activateWindow();
    m_findDialog->textBox()->setFocus();
    // The old search text is selected, so typing replaces it.
    m_findDialog->textBox()->selectAll();
}
