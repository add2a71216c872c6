#pragma once

#include "masterdata/masterwrites.h"
#include "platform/grid/datagrid.h"

#include <QHash>
#include <QWidget>
#include <functional>

class ImportDialog;
class MasterDialog;
class QPushButton;
class QStatusBar;

// The pattern every master-data list follows: filter boxes and a row of buttons in a group box
// "查询条件" over a read-only grid showing the screen's own dataset, so nothing done in another
// screen moves its rows. Each screen is this class with a description of its own table, columns,
// filters, statements and buttons.
class MasterListScreen : public QWidget
{
    Q_OBJECT
public:
    enum class Operation { Query, Add, Change, Delete, DeleteAll, Import, Export, Close };
    // How a list shows its rows again after a delete: the unchanged statement opened once more,
    // or the query built anew from the filter boxes.
    enum class Refresh { Reopen, QueryAgain };

    struct Filter
    {
        QString name; // "Edit1", "ComboBox1"
        QString label;
        QStringList items; // a drop-down list starting at its first item; empty: a text box
    };
    struct Button
    {
        QString name;
        QString caption;
        Operation operation;
    };
    struct RowDelete
    {
        QString question;
        QString statement; // takes :iid
        Refresh refresh = Refresh::Reopen;
        // A row whose field holds this value is refused after the question (dispatch station
        // "所有"); empty: no such row.
        QString protectedField, protectedValue, protectedMessage;
    };
    struct TableDelete
    {
        QString question;
        QString statement;
    };
    // How the list reads its rows again when a dialog it opened has stored a row.
    struct Reread
    {
        bool toLastRow = false; // stands on its last row afterwards
        // The row is stored whatever the list shows: a failure to read it again says nothing.
        bool errorsIgnored = false;
        // Replaces the list's statement first; empty: the statement unchanged.
        QString statement = {};
    };
    using Action = std::function<void(MasterListScreen &)>;

    struct Description
    {
        QString name; // the form's object name, "Formclxxgl"
        QString caption;
        QString dataset; // the name of the screen's own dataset, "qclxx"
        // The table the rows come from: a column is as wide as what its field holds.
        QString table;
        QVector<Filter> filters;
        QVector<GridColumn> columns;
        // Fills the closed, cleared query with the statement lines and parameters.
        std::function<void(Query &query, const MasterListScreen &screen)> statement;
        QVector<Button> buttons;
        // A hidden button whose click runs the query ("ini"); "查询" and showing click it.
        QString hiddenQueryButton;
        RowDelete rowDelete;
        TableDelete tableDelete;
        Action add, change, import;
        Reread afterStore;      // after a dialog's save; after an import: unchanged, errors ignored
        bool plainGrid = false; // a plain grid named DBGrid1, else a list grid dbgrid1
        bool showsRecordCount = false; // a status bar sb1 with "总记录数：" and the count
        bool keepsQueryOnClose = false;
        bool clearsFilterOnShow = false;
        // "导出Excel" hands the rows to the desktop's spreadsheet program instead of writing
        // the file itself (the employee list).
        bool exportsToSpreadsheetProgram = false;
    };

    explicit MasterListScreen(Description description, QWidget *parent = nullptr);

    // The rows the grid shows, the screen's own.
    Query *query() const { return m_rows; }
    DataGrid *grid() const { return m_grid; }
    QPushButton *button(const QString &name) const;
    QWidget *filterBox(const QString &name) const;
    QString filterText(const QString &name) const;
    QStatusBar *statusBar() const { return m_statusBar; }
    // Panel 1 of the status bar: the number of rows of the last query.
    QString recordCountText() const;

    // The operations of the buttons.
    void runQuery();
    void deleteCurrentRow();
    void deleteAll();
    void exportRows();

    // True when the query is open and shows a row; the operations on a row end silently otherwise.
    bool hasCurrentRow() const;

    // Opens a dialog owned by this screen modally: `prepare` fills it before, `finish` reads it
    // afterwards with the modal result; the dialog is freed in any case.
    template<typename Dialog>
    void openDialog(const std::function<void(Dialog &)> &prepare = {},
                    const std::function<void(Dialog &, int result)> &finish = {})
    {
        Dialog dialog(this);
        followStores(dialog);
        if (prepare)
            prepare(dialog);
        const int result = runModal(&dialog);
        if (finish)
            finish(dialog, result);
    }

    // After a dialog may have replaced the current row: go back to the row of that iid, else to
    // the first row whose fields hold these values (compared as the database does, ignoring case).
    void returnToRow(qint64 iid, const QVector<QPair<QString, QString>> &key);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    static int runModal(QDialog *dialog);
    // Whatever the dialog stores, this list shows: it reads its rows again on each announcement.
    void followStores(MasterDialog &dialog);
    void followStores(ImportDialog &dialog);
    void reread(const Reread &how);
    void perform(Operation operation);
    void firstShow();

    Description m_description;
    Query *m_rows = nullptr;
    DataGrid *m_grid = nullptr;
    QStatusBar *m_statusBar = nullptr;
    class QLabel *m_recordCount = nullptr;
    QHash<QString, QWidget *> m_filters;
    QHash<QString, QPushButton *> m_buttons;
    QPushButton *m_hiddenQuery = nullptr;
};
