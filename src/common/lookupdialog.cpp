/*
 * Builds the common lookup dialog and runs its choice. The constructor lays out the "查询条件" row
 * (accept, cancel, prompt, Edit1, search) over a plain grid bound to the caller's query, sizes the
 * window to the columns, and routes each button, double click and Enter through guarded slots.
 * choose() runs the dialog modally and copies the query's current row only when it closed with 6;
 * searchAndChoose() first fills the query through runSearch, which a subclass may replace. The
 * dialog's event filter catches wheel steps over the grid's viewport to move the current row.
 */
#include "common/lookupdialog.h"

#include "platform/sql/likepattern.h"
#include "platform/sql/query.h"
#include "platform/ui/boxwidth.h"
#include "platform/ui/guard.h"
#include "platform/ui/keys.h"
#include "platform/ui/prompter.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWheelEvent>

void LookupSearch::run(Query &query, const QString &text) const
{
    // The same pattern goes into every parameter, so a statement may search several columns for
    // one text.
    const QString pattern = likepattern::contains(text);
    // Closed before the statement is replaced, so the new statement and its parameters take effect
    // when it opens again.
    query.close();
    query.setSql(statement);
    for (const QString &parameter : parameters)
        query.setText(parameter, pattern);
    query.open();
}

LookupDialog::LookupDialog(const Setup &setup, QWidget *owner)
    : QDialog(owner)
    , GroupBox1(new QGroupBox(QStringLiteral("查询条件"), this))
    , acceptButton(new QPushButton(setup.acceptText, GroupBox1))
    , cancelButton(new QPushButton(setup.cancelText, GroupBox1))
    , Label1(new QLabel(setup.prompt, GroupBox1))
    , Edit1(new QLineEdit(GroupBox1))
    , searchButton(new QPushButton(QStringLiteral("查询"), GroupBox1))
    , DBGrid1(new DataGrid(this, DataGrid::Mode::Plain))
    , m_buttonRow(new QHBoxLayout(GroupBox1))
    , m_query(setup.query)
    , m_search(setup.search)
    , m_focusGridOnShow(setup.focusGridOnShow)
    , m_wheelMovesRow(setup.wheelMovesRow)
{
    setObjectName(setup.formName);
    setWindowTitle(setup.caption);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    acceptButton->setObjectName(setup.acceptName);
    cancelButton->setObjectName(setup.cancelName);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    ui::fitBox(Edit1, ui::BoxContent::search());
    searchButton->setObjectName(setup.searchName);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));

    m_buttonRow->addWidget(acceptButton);
    m_buttonRow->addWidget(cancelButton);
    m_buttonRow->addSpacing(12);
    m_buttonRow->addWidget(Label1);
    m_buttonRow->addWidget(Edit1, 1);
    m_buttonRow->addWidget(searchButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addWidget(DBGrid1, 1);

    DBGrid1->setColumns(setup.columns);
    DBGrid1->setQuery(m_query);
    // Wide enough for every column side by side, as far as the screen allows.
    const QMargins margins = layout->contentsMargins();
    // At least 640 wide; columns of 900 plus margins of 9 and 9 ask for 918, which a screen 800
    // wide cuts to 800.
    int width = qMax(640, DBGrid1->widthForAllColumns() + margins.left() + margins.right());
    if (const QScreen *screen = this->screen())
        width = qMin(width, screen->availableGeometry().width());
    resize(width, 420);

    // With no auto-default button, Enter in Edit1 does not press accept; Enter in the grid accepts
    // through onEnter below.
    ui::disableAutoDefaultButtons(this);
    ui::connectGuarded(acceptButton, &QPushButton::clicked, this, &LookupDialog::acceptChoice);
    ui::connectGuarded(cancelButton, &QPushButton::clicked, this, &LookupDialog::reject);
    ui::connectGuarded(searchButton, &QPushButton::clicked, this, &LookupDialog::searchClick);
    ui::connectGuarded(DBGrid1, &DataGrid::rowDoubleClicked, this, &LookupDialog::acceptChoice);
    ui::onEnter(DBGrid1->view(), [this] { acceptChoice(); });
    // Wheel events go to the viewport, not the view, so the filter sits there.
    DBGrid1->view()->viewport()->installEventFilter(this);
    installEventFilter(this);
}

std::optional<LookupRow> LookupDialog::choose()
{
    // A dialog closed with 6 but standing on no row still yields nothing.
    if (ui::execModal(this) != ui::mrYes || m_query->currentRow() < 0)
        return std::nullopt;
    return LookupRow::currentOf(*m_query);
}

std::optional<LookupRow> LookupDialog::searchAndChoose(const QString &text)
{
    runSearch(*m_query, text);
    // ui::refuse does not return, so an empty search never opens the dialog.
    if (m_query->isEmpty())
        ui::refuse(QStringLiteral("没有查询到您需要的记录！"));
    return choose();
}

void LookupDialog::runSearch(Query &query, const QString &text)
{
    m_search.run(query, text);
}

void LookupDialog::acceptChoice()
{
    // An empty list has no row the caller could take.
    if (!m_query || !m_query->isActive() || m_query->isEmpty())
        throw SilentAbort{};
    done(ui::mrYes);
}

void LookupDialog::searchClick()
{
    runSearch(*m_query, Edit1->text());
}

void LookupDialog::accept()
{
    // Wrapped so that an accept raised by QDialog itself (a default button) gets the same guard as
    // the clicks.
    ui::guarded([this] { acceptChoice(); });
}

void LookupDialog::reject()
{
    done(ui::mrNo);
}

void LookupDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_focusGridOnShow)
        DBGrid1->setFocus(Qt::OtherFocusReason);
    else
        Edit1->setFocus(Qt::OtherFocusReason);
}

bool LookupDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel && m_wheelMovesRow
        && moveRowByWheel(static_cast<QWheelEvent *>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

bool LookupDialog::moveRowByWheel(QWheelEvent *wheel)
{
    QTableView *view = DBGrid1->view();
    const int delta = wheel->angleDelta().y();
    // Without the focus or without a vertical step the event goes on to the grid's own scrolling.
    if (!view->hasFocus() || delta == 0)
        return false;
    const QModelIndex current = view->currentIndex();
    const int rows = view->model()->rowCount();
    // An empty grid still swallows the step, so the view does not scroll.
    if (rows == 0)
        return true;
    const int row = current.isValid() ? current.row() : 0;
    // A step away from the user (delta > 0) moves up: row 3 goes to 2; row 0 stays 0, clamped.
    const int target = qBound(0, row + (delta > 0 ? -1 : 1), rows - 1);
    // With no current row the target is still set, so the first step picks row 0 or row 1.
    if (target != row || !current.isValid())
        view->setCurrentIndex(
            view->model()->index(target, current.isValid() ? current.column() : 0));
    return true;
}
