/*
 * Turns the common lookup dialog over the shared query qzy into an editor of x_zyb summaries. The
 * base's read-only grid is swapped for a QTableView driven by SummaryModel, which makes the text
 * editable and writes each change through updateOpenedRow. When a write is refused, the model
 * remembers the row and the typed text, then asks the dialog through editAgain to reopen the cell
 * on the next event-loop turn. Searches match the beginning of the name. BitBtn3 deletes the
 * current row by iid and reopens qzy, and a double click or Enter on the grid still chooses a row.
 */
#include "accounts/formdczyxx.h"

#include "common/openedrow.h"
#include "data/dbhouse.h"
#include "data/fieldlengths.h"
#include "platform/error.h"
#include "platform/grid/celllimit.h"
#include "platform/sql/likepattern.h"
#include "platform/ui/guard.h"
#include "platform/ui/keys.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

// qzy with its summary texts editable: a changed text is written to x_zyb at once, unless
// another workstation changed or deleted that summary after this dialog read it. Then nothing is
// written and the cell opens again on the text the clerk typed.
class SummaryModel : public QueryModel
{
public:
    SummaryModel(Query *query, QObject *parent)
        : QueryModel(query, parent)
    {
        // A search shows other rows: a refused text belongs to none of them.
        connect(query, &Query::opened, this, [this] { m_refusedRow = -1; });
    }

    // Opens the cell's editor again once the refused edit has ended.
    std::function<void(const QModelIndex &)> editAgain;

    // Every column is made editable on top of the base flags; the dialog gives the model only the
    // zymc column.
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return QueryModel::flags(index) | Qt::ItemIsEditable;
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // While a refusal is pending, the editor of that row reads the typed text instead of the
        // stored one, so reopening the cell keeps what the clerk wrote.
        if (role == Qt::EditRole && index.isValid() && index.row() == m_refusedRow)
            return m_refusedText;
        return QueryModel::data(index, role);
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        // Only edits from the editor are handled; other roles return false without touching the
        // database.
        if (role != Qt::EditRole || !index.isValid())
            return false;
        Query *q = query();
        const int textColumn = fieldColumn(index.column());
        const QString text = value.toString();
        // Each new attempt clears the remembered refusal first, so a later unchanged or successful
        // edit shows the stored text again.
        m_refusedRow = -1;
        // An unchanged text writes nothing: leaving "abc" as "abc" returns false here and never
        // reaches x_zyb. A negative field column is treated as unmapped.
        if (!q || textColumn < 0 || q->valueAt(index.row(), textColumn).toString() == text)
            return false;
        // The row is described as this dialog read it: its iid and its zymc as currently held in
        // qzy. The extra binding passed below carries the new text for :zymc.
        OpenedRow opened;
        opened.table = QStringLiteral("x_zyb");
        opened.iid = q->valueAt(index.row(), q->fieldIndex(QStringLiteral("iid"))).toLongLong();
        opened.name
            = Query::displayText(q->valueAt(index.row(), textColumn), q->fieldTypeAt(textColumn));
        opened.values = {{QStringLiteral("zymc"), opened.name}};
        opened.kind = QStringLiteral("摘要");
        // guarded reports false instead of letting the failure out of setData, which is how a
        // refused write reaches the branch below.
        const bool written = ui::guarded([&] {
            updateOpenedRow(dbhouse->adoacccon,
                            opened,
                            QStringLiteral("update x_zyb set zymc= :zymc where iid= :iid "),
                            {{QStringLiteral("zymc"), text}});
        });
        // Row and text are stored before editAgain is called, because data() must already return
        // the typed text when the reopened editor reads it.
        if (!written) {
            m_refusedRow = index.row();
            m_refusedText = text;
            if (editAgain)
                editAgain(index);
            return false;
        }
        // The cached value in qzy is set only after the write succeeds, so the grid shows the new
        // text without rerunning the search.
        q->setValueAt(index.row(), textColumn, text);
        emit dataChanged(index, index);
        return true;
    }

private:
    // -1 means no refusal is pending. It is reset by every setData call and whenever qzy reopens.
    int m_refusedRow = -1;
    QString m_refusedText;
};

namespace {

// No search statement is set; the overridden runSearch builds the query instead.
LookupDialog::Setup summarySetup()
{
    LookupDialog::Setup setup;
    setup.formName = QStringLiteral("Formdczyxx");
    setup.caption = QStringLiteral("摘要信息查询");
    setup.query = dbhouse->qzy;
    setup.prompt = QStringLiteral("摘要名称");
    setup.columns = {{QStringLiteral("zymc"), QStringLiteral("摘要名称"), 320}};
    setup.acceptText = QStringLiteral("选择");
    setup.cancelText = QStringLiteral("返回");
    setup.searchName = QStringLiteral("spSkinButton1");
    setup.wheelMovesRow = false;
    return setup;
}

} // namespace

// Label2 and BitBtn3 are parented to the base's GroupBox1, which already exists because
// LookupDialog is built before these members. m_model wraps the same query() that the base
// searches.
TFormdczyxx::TFormdczyxx(QWidget *owner)
    : LookupDialog(summarySetup(), owner)
    , Label2(new QLabel(QStringLiteral("(支持模糊查询)"), GroupBox1))
    , BitBtn3(new QPushButton(QStringLiteral("删除"), GroupBox1))
    , summaryGrid(new QTableView(this))
    , m_model(new SummaryModel(query(), this))
{
    Label2->setObjectName(QStringLiteral("Label2"));
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn3->setAutoDefault(false);
    m_buttonRow->insertWidget(m_buttonRow->indexOf(Edit1) + 1, Label2);
    m_buttonRow->addWidget(BitBtn3);

    // The names are swapped so that the visible, editable view carries the object name DBGrid1.
    DBGrid1->setObjectName(QStringLiteral("DBGrid1ReadOnly"));
    summaryGrid->setObjectName(QStringLiteral("DBGrid1"));
    // The third value is the limit fieldlengths holds for x_zyb.zymc, the column the update
    // writes.
    m_model->setColumns({{QStringLiteral("zymc"),
                          QStringLiteral("摘要名称"),
                          fieldlengths::limit(QStringLiteral("x_zyb"), QStringLiteral("zymc"))}});
    summaryGrid->setModel(m_model);
    summaryGrid->setItemDelegate(new LimitedCellDelegate(summaryGrid));
    summaryGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    summaryGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing or F2 edits a text; a double click chooses it, as in every lookup.
    summaryGrid->setEditTriggers(QAbstractItemView::EditKeyPressed
                                 | QAbstractItemView::AnyKeyPressed);
    summaryGrid->horizontalHeader()->setStretchLastSection(true);
    // This ties the view's highlighted row to qzy's current row, which BitBtn3Click reads.
    syncCurrentRow(summaryGrid, m_model);
    // The reopen is queued with a zero timer because setData runs while the current editor is
    // still closing. The persistent index drops the request if the rows were reset in the
    // meantime.
    m_model->editAgain = [this](const QModelIndex &index) {
        const QPersistentModelIndex cell(index);
        QTimer::singleShot(0, summaryGrid, [this, cell] {
            if (cell.isValid())
                summaryGrid->edit(cell);
        });
    };
    // summaryGrid takes DBGrid1's place in the dialog layout; DBGrid1 stays alive but hidden.
    layout()->replaceWidget(DBGrid1, summaryGrid);
    DBGrid1->hide();

    ui::connectGuarded(BitBtn3, &QPushButton::clicked, this, &TFormdczyxx::BitBtn3Click);
    ui::connectGuarded(summaryGrid, &QTableView::doubleClicked, this, &LookupDialog::acceptChoice);
    ui::onEnter(summaryGrid, [this] { acceptChoice(); });
}

// This matches zymc by its beginning only, with the same statement that BitBtn4Click of the
// receipt dialog uses.
void TFormdczyxx::runSearch(Query &query, const QString &text)
{
    query.close();
    query.setSql(
        QStringLiteral("select * from x_zyb where zymc like :zymc escape '\\' order by zymc "));
    query.setText(QStringLiteral("zymc"), likepattern::startsWith(text));
    query.open();
}

void TFormdczyxx::showEvent(QShowEvent *event)
{
    LookupDialog::showEvent(event);
    summaryGrid->setFocus(Qt::OtherFocusReason);
}

void TFormdczyxx::BitBtn3Click()
{
    Query *q = query();
    // With no open query or no current row, the delete stops through SilentAbort, leaving the list
    // as it was.
    if (!q->isActive() || q->currentRow() < 0)
        throw SilentAbort{};
    // The delete runs on its own Query over adoacccon. qzy is then closed and reopened with its
    // statement and parameters unchanged, which also emits opened and clears any pending refusal.
    Query up(&dbhouse->adoacccon, QStringLiteral("BitBtn3Click"));
    up.setSql(QStringLiteral("delete from x_zyb where iid= :iid "));
    up.setValue(QStringLiteral("iid"), q->value(QStringLiteral("iid")));
    up.execute();
    q->close();
    q->open();
}
