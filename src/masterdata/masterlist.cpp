/*
 * Builds a master-data list screen from its Description and carries out the operations its buttons
 * name. The constructor lays out the filter boxes and buttons, routes every button through
 * perform, and binds the grid to the screen's own Query m_rows. Each query, delete, export and
 * reread then works on that one dataset. The first show and "查询" both run the query, through the
 * hidden button when the description names one. Dialogs opened through openDialog report their
 * stores, and reread opens m_rows again only once it has been read.
 */
#include "masterdata/masterlist.h"

#include "common/exports.h"
#include "data/dbhouse.h"
#include "data/fieldlengths.h"
#include "masterdata/imports.h"
#include "masterdata/masterdialog.h"
#include "platform/ui/boxwidth.h"
#include "platform/ui/firstshow.h"
#include "platform/ui/guard.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

MasterListScreen::MasterListScreen(Description description, QWidget *parent)
    : QWidget(parent)
    , m_description(std::move(description))
    , m_rows(new Query(&dbhouse->adoacccon, m_description.dataset, this))
{
    setObjectName(m_description.name);
    setWindowTitle(m_description.caption);
    // The first query waits for the first show rather than running here, so building the screen
    // reads no rows.
    ui::onFirstShow(this, [this] { firstShow(); });
    // No border icons: a list closes through "返回" or when the next command closes it.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowState(Qt::WindowMaximized);

    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral("查询条件"), this);
    auto *row = new QHBoxLayout(group);
    for (const Filter &filter : m_description.filters) {
        auto *label = new QLabel(filter.label, group);
        row->addWidget(label);
        QWidget *box;
        // An empty item list gives a text box. Otherwise it gives a combo box standing on its
        // first item, such as "所有" for the stations' kind filter.
        if (filter.items.isEmpty()) {
            box = new QLineEdit(group);
            ui::fitBox(box, ui::BoxContent::search());
        } else {
            auto *combo = new QComboBox(group);
            combo->addItems(filter.items);
            combo->setCurrentIndex(0);
            ui::fitBox(combo, ui::BoxContent::items());
            box = combo;
        }
        box->setObjectName(filter.name);
        label->setBuddy(box);
        row->addWidget(box);
        // Filters are looked up by object name. A repeated name would leave only the last box in
        // the hash.
        m_filters.insert(filter.name, box);
    }
    for (const Button &given : m_description.buttons) {
        auto *button = new QPushButton(given.caption, group);
        button->setObjectName(given.name);
        button->setAutoDefault(false);
        row->addWidget(button);
        m_buttons.insert(given.name, button);
        // The operation is copied out, so the lambda holds its own value and does not refer into
        // the description's vector.
        const Operation operation = given.operation;
        ui::connectGuarded(
            button, &QPushButton::clicked, this, [this, operation] { perform(operation); });
    }
    // When this button exists, perform(Query) clicks it instead of calling runQuery. Anything else
    // connected to its clicked signal therefore runs on every query too.
    if (!m_description.hiddenQueryButton.isEmpty()) {
        m_hiddenQuery = new QPushButton(group);
        m_hiddenQuery->setObjectName(m_description.hiddenQueryButton);
        m_hiddenQuery->hide();
        ui::connectGuarded(m_hiddenQuery, &QPushButton::clicked, this, &MasterListScreen::runQuery);
    }
    row->addStretch();
    layout->addWidget(group);

    m_grid = new DataGrid(this,
                          m_description.plainGrid ? DataGrid::Mode::Plain : DataGrid::Mode::List);
    // The grid's object name follows its kind: DBGrid1 for the plain grid, dbgrid1 for the list
    // grid.
    m_grid->setObjectName(m_description.plainGrid ? QStringLiteral("DBGrid1")
                                                  : QStringLiteral("dbgrid1"));
    m_grid->setQuery(m_rows);
    // fitColumns sizes the given columns from the field lengths of m_description.table.
    m_grid->setColumns(fieldlengths::fitColumns(m_description.table, m_description.columns));
    layout->addWidget(m_grid, 1);

    if (m_description.showsRecordCount) {
        m_statusBar = new QStatusBar(this);
        m_statusBar->setObjectName(QStringLiteral("sb1"));
        m_statusBar->setSizeGripEnabled(false);
        auto *title = new QLabel(QStringLiteral("总记录数："), m_statusBar);
        title->setAlignment(Qt::AlignCenter);
        title->setFrameStyle(QFrame::Panel | QFrame::Raised);
        title->setFixedWidth(300);
        m_recordCount = new QLabel(m_statusBar);
        m_recordCount->setFixedWidth(300);
        m_statusBar->addWidget(title);
        m_statusBar->addWidget(m_recordCount);
        layout->addWidget(m_statusBar);
    }
}

QPushButton *MasterListScreen::button(const QString &name) const
{
    // The hidden query button is kept out of m_buttons, so its name is checked first.
    if (m_hiddenQuery && m_hiddenQuery->objectName() == name)
        return m_hiddenQuery;
    return m_buttons.value(name);
}

QWidget *MasterListScreen::filterBox(const QString &name) const
{
    return m_filters.value(name);
}

QString MasterListScreen::filterText(const QString &name) const
{
    const QWidget *box = m_filters.value(name);
    // An unknown name yields a null box. Both casts then fail and the text is empty.
    if (auto *edit = qobject_cast<const QLineEdit *>(box))
        return edit->text();
    if (auto *combo = qobject_cast<const QComboBox *>(box))
        return combo->currentText();
    return QString();
}

QString MasterListScreen::recordCountText() const
{
    return m_recordCount ? m_recordCount->text() : QString();
}

void MasterListScreen::perform(Operation operation)
{
    switch (operation) {
    case Operation::Query:
        // The same path serves "查询", first show and deleteAll, so a screen with a hidden button
        // always queries through its click.
        if (m_hiddenQuery)
            m_hiddenQuery->click();
        else
            runQuery();
        break;
    case Operation::Add:
        m_description.add(*this);
        break;
    case Operation::Change:
        m_description.change(*this);
        break;
    case Operation::Delete:
        deleteCurrentRow();
        break;
    case Operation::DeleteAll:
        deleteAll();
        break;
    case Operation::Import:
        m_description.import(*this);
        break;
    case Operation::Export:
        exportRows();
        break;
    case Operation::Close:
        close();
        break;
    }
}

void MasterListScreen::runQuery()
{
    Query *q = query();
    // The statement callback always gets a closed query with no SQL, so each query is built from
    // the current filter boxes alone.
    q->close();
    q->clearSql();
    m_description.statement(*q, *this);
    q->open();
    // The count label exists only on screens with showsRecordCount; the others skip this step.
    if (m_recordCount)
        m_recordCount->setText(QString::number(q->recordCount()));
}

bool MasterListScreen::hasCurrentRow() const
{
    const Query *q = query();
    // All three must hold: an open query, at least one row, and a current row index that is not
    // negative.
    return q->isActive() && q->recordCount() > 0 && q->currentRow() >= 0;
}

void MasterListScreen::deleteCurrentRow()
{
    const RowDelete &rowDelete = m_description.rowDelete;
    // Without a current row, the delete ends before any question is asked.
    if (!hasCurrentRow())
        return;
    if (!ui::askYesNoDefaultNo(rowDelete.question))
        return;
    Query *q = query();
    // The protected value is checked only after the clerk has answered yes. For the dispatch
    // stations, a bzfs of "所有" is refused at this point.
    if (!rowDelete.protectedField.isEmpty()
        && q->text(rowDelete.protectedField) == rowDelete.protectedValue)
        ui::refuse(rowDelete.protectedMessage);
    Query remove(&dbhouse->adoacccon, QStringLiteral("remove"));
    remove.addSql(rowDelete.statement);
    // Only the row's iid is bound, so every rowDelete statement must take :iid and nothing else.
    remove.setInt(QStringLiteral("iid"), q->toInt(QStringLiteral("iid")));
    remove.execute();
    // Reopen runs the unchanged statement again. QueryAgain rebuilds it from the filter boxes
    // through runQuery.
    if (rowDelete.refresh == Refresh::Reopen)
        reopenQuery(q);
    else
        runQuery();
}

void MasterListScreen::deleteAll()
{
    Query *q = query();
    // Asks nothing when the filter shows no row, although the table may hold some.
    if (!q->isActive() || q->recordCount() == 0)
        return;
    if (!ui::askYesNoDefaultNo(m_description.tableDelete.question))
        return;
    Query remove(&dbhouse->adoacccon, QStringLiteral("remove"));
    remove.addSql(m_description.tableDelete.statement);
    remove.execute();
    // The query runs through perform, so a hidden query button is clicked here just as on "查询".
    perform(Operation::Query);
}

void MasterListScreen::exportRows()
{
    Query *q = query();
    if (!q->isActive() || q->recordCount() == 0)
        return;
    // The employee list hands its rows to the spreadsheet program; every other list writes the
    // file itself. Both get only the grid's visible columns.
    if (m_description.exportsToSpreadsheetProgram)
        ExportGridToExcel(q, m_grid->visibleColumns());
    else
        ExportDataSetToXls(q, m_grid->visibleColumns());
}

void MasterListScreen::returnToRow(qint64 iid, const QVector<QPair<QString, QString>> &key)
{
    Query *q = query();
    if (!q->isActive())
        return;
    const int iidColumn = q->fieldIndex(QStringLiteral("iid"));
    for (int row = 0; row < q->recordCount(); ++row) {
        // The first pass looks for the same iid, which survives a plain update.
        if (q->valueAt(row, iidColumn).toLongLong() == iid) {
            q->setCurrentRow(row);
            return;
        }
    }
    // The second pass runs only when no row kept the iid. With an empty key every row matches, so
    // the first row becomes current. When no row matches, the current row stays where it was.
    for (int row = 0; row < q->recordCount(); ++row) {
        bool same = true;
        for (const auto &[field, value] : key) {
            const int column = q->fieldIndex(field);
            const QString stored
                = Query::displayText(q->valueAt(row, column), q->fieldTypeAt(column));
            // Values are compared by their display text, ignoring case. A key value "abc"
            // therefore finds a stored "ABC".
            same = same && stored.compare(value, Qt::CaseInsensitive) == 0;
        }
        if (same) {
            q->setCurrentRow(row);
            return;
        }
    }
}

int MasterListScreen::runModal(QDialog *dialog)
{
    return ui::execModal(dialog);
}

void MasterListScreen::followStores(MasterDialog &dialog)
{
    // Each rowStored signal rereads the list the way the description's afterStore says.
    connect(&dialog, &MasterDialog::rowStored, this, [this] { reread(m_description.afterStore); });
}

void MasterListScreen::followStores(ImportDialog &dialog)
{
    // After an import the reread is always the same: the statement stays unchanged, the list does
    // not move to its last row, and errors are ignored.
    connect(&dialog, &ImportDialog::rowsImported, this, [this] { reread({false, true}); });
}

void MasterListScreen::reread(const Reread &how)
{
    // A list that has not read its rows yet has none to read again.
    if (!m_rows->isActive())
        return;
    // A given statement replaces the SQL before the reopen. For the dispatch stations this shows
    // every station while their dialog is open.
    if (!how.statement.isEmpty()) {
        m_rows->close();
        m_rows->clearSql();
        m_rows->addSql(how.statement);
    }
    reopenQuery(m_rows, how.toLastRow, how.errorsIgnored);
}

void MasterListScreen::firstShow()
{
    if (m_description.clearsFilterOnShow) {
        // Only a line edit named Edit1 is cleared. The query that follows then runs with an empty
        // filter.
        if (auto *edit = qobject_cast<QLineEdit *>(filterBox(QStringLiteral("Edit1"))))
            edit->clear();
    }
    perform(Operation::Query);
}

void MasterListScreen::closeEvent(QCloseEvent *event)
{
    // A closed list lets go of its rows; the employee list keeps them.
    if (!m_description.keepsQueryOnClose)
        ui::guarded([this] { m_rows->close(); });
    QWidget::closeEvent(event);
}
