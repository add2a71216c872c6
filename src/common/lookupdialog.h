#pragma once

#include "common/lookuprow.h"
#include "platform/grid/datagrid.h"

#include <QDialog>
#include <optional>

class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class Query;

// A lookup's own search: one literal statement whose every parameter takes the typed text
// anywhere in the value ("%" + text + "%", searched literally).
struct LookupSearch
{
    QString statement;
    QStringList parameters;

    // Closes the query, sets the statement, binds the text and opens it.
    void run(Query &query, const QString &text) const;
};

// The common lookup dialog. The caller fills one of the data module's shared queries and opens
// the dialog modally over it; the dialog shows the query in a plain grid and moves through it,
// and hands the chosen row back as a value. Accepting (the accept button,
// Enter or a double click in the grid) closes with 6, cancelling (button or Esc) with 7; while
// the query shows no row, accepting is refused silently. "查询" re-runs the dialog's fixed search
// on the same query with the text of Edit1; a list that offers the same choice runs that search
// through searchAndChoose, so the statement is written once, with its dialog. While the grid has
// the focus, each mouse-wheel step over it moves the current row one up (away from the user) or
// down.
class LookupDialog : public QDialog
{
    Q_OBJECT
public:
    struct Setup
    {
        QString formName; // object name, "Formdcld"
        QString caption;
        Query *query = nullptr;
        QString prompt;
        QVector<GridColumn> columns;
        // What "查询" and searchAndChoose run, unless the dialog has a runSearch of its own.
        LookupSearch search = {};
        QString acceptText = QStringLiteral("确定");
        QString cancelText = QStringLiteral("取消");
        QString acceptName = QStringLiteral("BitBtn1");
        QString cancelName = QStringLiteral("BitBtn2");
        QString searchName = QStringLiteral("BitBtn3");
        bool focusGridOnShow = true;
        bool wheelMovesRow = true;
    };

    LookupDialog(const Setup &setup, QWidget *owner = nullptr);

    Query *query() const { return m_query; }

    // Shows the dialog modally; the chosen row when it closed with result 6 (the query then
    // stands on that row), nothing when cancelled.
    std::optional<LookupRow> choose();
    // The caller's side for the dialog's own search: runs it for the text on the query, refuses
    // with "没有查询到您需要的记录！" when nothing matches, else shows the dialog as choose() does.
    std::optional<LookupRow> searchAndChoose(const QString &text);

    void acceptChoice();
    void searchClick();
    void accept() override;
    void reject() override;

    QGroupBox *GroupBox1;
    QPushButton *acceptButton;
    QPushButton *cancelButton;
    QLabel *Label1;
    QLineEdit *Edit1;
    QPushButton *searchButton;
    DataGrid *DBGrid1;

protected:
    // The dialog's own search: close the query, set its statement and parameters, open it. By
    // default the search of the setup.
    virtual void runSearch(Query &query, const QString &text);

    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // The row of the group "查询条件", for dialogs with further buttons.
    QHBoxLayout *m_buttonRow;

private:
    bool moveRowByWheel(class QWheelEvent *wheel);

    Query *m_query;
    LookupSearch m_search;
    bool m_focusGridOnShow;
    bool m_wheelMovesRow;
};
