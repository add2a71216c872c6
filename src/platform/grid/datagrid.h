#pragma once

#include "platform/grid/finddialog.h"
#include "platform/grid/gridproxy.h"
#include "platform/sql/querymodel.h"
#include "platform/ui/boxwidth.h"

#include <QFrame>
#include <QPointer>
#include <QTableView>

class GridFooterBar;
class QScrollBar;

// What the footer row shows under one column.
struct GridFooter
{
    enum Kind { None, Text, Sum };
    Kind kind = None;
    QString text;   // Text: shown as it stands
    QString format; // Sum: "0.00", "#,##0.00", ...; empty: the column's display format

    static GridFooter label(const QString &text) { return {Text, text, QString()}; }
    static GridFooter sum(const QString &format = QString()) { return {Sum, QString(), format}; }
};

// One column of a data grid, as a screen lists it.
struct GridColumn
{
    QString field;
    QString title;
    int width = 0; // pixels; 0 keeps the default
    GridFooter footer = {};
    QString displayFormat = {}; // numbers: "0.00", "#,##0.00", ...; empty: the general form
    bool visible = true;
    // What the column holds: it is made wide enough to show that (up to ui::widestColumn, past
    // which a cell elides its text and shows it whole in its tooltip) and its title whole.
    std::optional<ui::BoxContent> content = {};
};

// The read-only data grid over one of the data module's queries. A list grid numbers its rows in
// display order, sorts locally on a title click (Ctrl+click adds a further sort column) and moves
// with Enter as with Tab; a plain grid (lookups, operators) does none of that and marks only the
// current row. Both select whole rows, keep the query's current row and the grid's current row
// in step in either direction, offer the find dialog (Ctrl+F), may carry one check column that
// writes through, and may show a footer row of fixed texts and sums over all rows.
class DataGrid : public QFrame
{
    Q_OBJECT
public:
    enum class Mode { List, Plain };

    explicit DataGrid(QWidget *parent = nullptr, Mode mode = Mode::List);
    ~DataGrid() override;

    void setMode(Mode mode);
    Mode mode() const { return m_mode; }

    // The query the grid shows; the grid follows its reopening and row changes.
    void setQuery(Query *query);
    Query *query() const;

    // The columns in display order; without a call every field is shown under its own name.
    void setColumns(const QVector<GridColumn> &columns);
    const QVector<GridColumn> &columns() const { return m_columns; }
    int columnIndex(const QString &field) const;
    void setColumnVisible(const QString &field, bool visible);
    // The width the grid takes to show every shown column side by side, without scrolling.
    int widthForAllColumns() const;
    // The shown columns with their titles in display order (what the exports write).
    QVector<QueryModel::Column> visibleColumns() const;

    void setWholeRowSelection(bool wholeRows);
    void setEnterMovesLikeTab(bool on) { m_enterAsTab = on; }
    bool enterMovesLikeTab() const { return m_enterAsTab; }

    // Footer sums are switched off while a query is rebuilt and on once it is open again, so
    // they are computed once per query; texts stay shown either way.
    void setFooterSumsEnabled(bool enabled);
    bool footerSumsEnabled() const { return m_sumsEnabled; }
    bool hasFooter() const;
    QString footerText(const QString &field) const;
    void recalculateFooter();

    // Local sorting (list grids); cleared whenever the query is reopened.
    void sortBy(const QString &field, Qt::SortOrder order, bool addToSort = false);
    void clearSort();

    // The check column: a boolean field shown as a check box. A click on the box (or Space)
    // calls the writer, then keeps the new value in the query's row.
    void setCheckColumn(const QString &field, GridProxy::CheckWriter writer);
    bool setChecked(int queryRow, bool checked);

    // Display rows and query rows.
    int displayRow(int queryRow) const;
    int queryRow(int displayRow) const;
    int currentQueryRow() const;
    QString rowNumberText(int displayRow) const;
    QString cellText(int displayRow, const QString &field) const;

    // Finds the next cell after the current one whose text contains the text (ignoring case),
    // in one column or, with an empty field, in all shown columns; wraps round once.
    bool findNext(const QString &text, const QString &field = QString());
    void showFindDialog();
    GridFindDialog *findDialog() const { return m_findDialog; }

    QTableView *view() const { return m_view; }
    GridProxy *proxy() const { return m_proxy; }
    GridFooterBar *footerBar() const { return m_footer; }

signals:
    void cellClicked(int queryRow);
    void rowDoubleClicked(int queryRow);

private:
    friend class DataGridView;
    void applyWidths();
    void applyColumns();
    void titleClicked(int column);
    void selectQueryRow();
    void viewCurrentChanged(const QModelIndex &current);
    void syncScrollBar();

    Mode m_mode;
    QTableView *m_view;
    GridProxy *m_proxy;
    QPointer<QueryModel> m_model;
    GridFooterBar *m_footer;
    QScrollBar *m_hbar;
    QPointer<GridFindDialog> m_findDialog;
    QVector<GridColumn> m_columns;
    QVector<QString> m_footerTexts;
    QString m_checkField;
    GridProxy::CheckWriter m_checkWriter;
    bool m_sumsEnabled = true;
    bool m_enterAsTab = true;
};
