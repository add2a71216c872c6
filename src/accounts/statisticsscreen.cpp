/*
 * Builds a statistics screen entirely from a Description: one or more pages, each with a row of
 * filter boxes, query, export and close buttons, a list grid over the page's query, optional
 * status panels fed from a totals query, and an optional detail grid. Widgets are found again by
 * object name through named, which throws when a name is missing. runQuery turns the boxes into
 * Condition lines with their binders and builds the list and totals statements from those same
 * conditions. It opens them, then refreshes the detail from the list's first row. FormShow resets
 * every box to its default and runs the first page's query.
 */
#include "accounts/statisticsscreen.h"

#include "common/datepicker.h"
#include "common/exports.h"
#include "common/gridexport.h"
#include "common/lookupdialog.h"
#include "data/dbhouse.h"
#include "masterdata/lookups.h"
#include "platform/error.h"
#include "platform/sql/likepattern.h"
#include "platform/text/conversions.h"
#include "platform/ui/boxwidth.h"
#include "platform/ui/guard.h"
#include "platform/ui/keys.h"
#include "platform/ui/pickerbutton.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Both the first item of every month box and the text that means "no month condition".
const QString allMonths = QStringLiteral("所有");
const QString nothingFound = QStringLiteral("没有查询到您需要的记录！");

using likepattern::contains;

// A null, closed or empty query all count as having no rows.
bool hasRows(const Query *query)
{
    return query && query->isActive() && !query->isEmpty();
}

// Closes the statement's query, sets the head, the condition lines and the tail, and binds
// every condition (the plate's is bound in the head and adds no line).
template<typename Conditions>
void buildStatement(Query &query,
                    const QString &head,
                    const Conditions &conditions,
                    const QString &tail)
{
    // All lines are added before any parameter is bound. A condition with an empty line, such as
    // the plate's, still binds: its parameter sits in the head.
    query.close();
    query.clearSql();
    query.addSql(head);
    for (const auto &condition : conditions)
        if (!condition.line.isEmpty())
            query.addSql(condition.line);
    // An empty tail is skipped, so the totals statement, built with no tail, ends after the
    // conditions.
    if (!tail.isEmpty())
        query.addSql(tail);
    for (const auto &condition : conditions)
        condition.bind(query);
}

// Maps a box kind to the content fitBox sizes it for; Equal and Contains fall through to Search.
ui::BoxContent boxContent(StatisticsScreen::Box::Kind kind)
{
    using Box = StatisticsScreen::Box;
    switch (kind) {
    case Box::Plate:
        return ui::BoxContent::Plate;
    case Box::DateFrom:
    case Box::DateTo:
        return ui::BoxContent::Date;
    case Box::Year:
        return ui::BoxContent::Year;
    case Box::Month:
        return ui::BoxContent::Items;
    case Box::Equal:
    case Box::Contains:
        break;
    }
    return ui::BoxContent::Search;
}

} // namespace

template<typename T>
T *StatisticsScreen::named(const QString &name) const
{
    // findChild searches all descendants, so widgets on any page and inside groups are found. A
    // Description naming a widget that was never built fails with an Error naming the screen and
    // the missing name.
    T *widget = findChild<T *>(name);
    if (!widget)
        throw Error(QStringLiteral("Screen %1 has no %2").arg(objectName(), name));
    return widget;
}

// One label per caption, at least 120 wide. Panel indexes follow the order of the captions.
StatusPanels::StatusPanels(const QStringList &captions, QWidget *parent)
    : QStatusBar(parent)
{
    setSizeGripEnabled(false);
    for (const QString &caption : captions) {
        auto *panel = new QLabel(caption, this);
        panel->setMinimumWidth(120);
        addWidget(panel);
        m_panels.append(panel);
    }
}

QString StatusPanels::panelText(int panel) const
{
    // QList::value gives nullptr for an index out of range, so a wrong panel reads as empty text
    // here and is ignored by setPanelText.
    return m_panels.value(panel) ? m_panels[panel]->text() : QString();
}

void StatusPanels::setPanelText(int panel, const QString &text)
{
    if (QLabel *label = m_panels.value(panel))
        label->setText(text);
}

StatisticsScreen::StatisticsScreen(Description description, QWidget *parent)
    : ChildScreen(parent)
    , m_description(std::move(description))
{
    setObjectName(m_description.formName);
    setWindowTitle(m_description.caption);
    setWindowState(Qt::WindowMaximized);

    auto *layout = new QVBoxLayout(this);
    // Sized first, because buildPage fills the entries by page index.
    m_pageWidgets.resize(m_description.pages.size());
    // A single page goes straight into the layout with no tab widget; FormShow checks
    // m_pageControl before switching tabs.
    if (m_description.pages.size() == 1) {
        layout->addWidget(buildPage(0, this), 1);
    } else {
        m_pageControl = new QTabWidget(this);
        m_pageControl->setObjectName(QStringLiteral("pg1"));
        for (int page = 0; page < m_description.pages.size(); ++page)
            m_pageControl->addTab(buildPage(page, m_pageControl), m_description.pages[page].title);
        layout->addWidget(m_pageControl, 1);
    }
    // Pickers name the box that follows them, so they come once every box exists.
    for (const Page &page : std::as_const(m_description.pages))
        for (const Box &box : page.boxes)
            attachPicker(box);
    ui::disableAutoDefaultButtons(this);

    // Only when the Description asks for it: entering the first page's criteria group runs that
    // page's query. The connection is kept so the destructor can cut it.
    if (m_description.queriesOnGroupEnter)
        m_connections << connect(
            qApp, &QApplication::focusChanged, this, &StatisticsScreen::focusChanged);
}

StatisticsScreen::~StatisticsScreen()
{
    // The children's destruction moves the focus and may move a shared query; neither may reach
    // this half-destroyed screen.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
}

QWidget *StatisticsScreen::buildPage(int pageIndex, QWidget *parent)
{
    const Page &page = m_description.pages[pageIndex];
    PageWidgets &widgets = m_pageWidgets[pageIndex];
    auto *pageWidget = new QWidget(parent);
    auto *layout = new QVBoxLayout(pageWidget);
    // Margins are removed only for pages that sit inside the tab widget.
    if (parent != this)
        layout->setContentsMargins(0, 0, 0, 0);

    widgets.group = new QGroupBox(QStringLiteral("查询条件"), pageWidget);
    widgets.group->setObjectName(page.groupName);
    auto *row = new QHBoxLayout(widgets.group);
    for (const Box &box : page.boxes) {
        auto *label = new QLabel(box.caption, widgets.group);
        QWidget *input;
        // Item 0 is "所有", followed by 1 to 12, so index 0 means no month condition.
        if (box.kind == Box::Month) {
            auto *months = new QComboBox(widgets.group);
            // A typed month is accepted as well and converted when the query runs.
            months->setEditable(true);
            months->setInsertPolicy(QComboBox::NoInsert);
            months->addItem(allMonths);
            for (int month = 1; month <= 12; ++month)
                months->addItem(QString::number(month));
            input = months;
        } else {
            input = new QLineEdit(widgets.group);
        }
        input->setObjectName(box.name);
        ui::fitBox(input, boxContent(box.kind));
        label->setBuddy(input);
        row->addWidget(label);
        row->addWidget(input);
    }
    QPushButton *query = new QPushButton(QStringLiteral("查询"), widgets.group);
    QPushButton *exportButton = new QPushButton(QStringLiteral("导出Excel"), widgets.group);
    QPushButton *closeButton = new QPushButton(QStringLiteral("返回"), widgets.group);
    // Names come from the page, so that named lookups and other boxes' focusAfter can find these
    // buttons.
    query->setObjectName(page.queryButton);
    exportButton->setObjectName(page.exportButton);
    closeButton->setObjectName(page.closeButton);
    for (QPushButton *button : {query, exportButton, closeButton})
        row->addWidget(button);
    row->addStretch();
    layout->addWidget(widgets.group);

    widgets.grid = new DataGrid(pageWidget);
    widgets.grid->setObjectName(page.gridName);
    widgets.grid->setQuery(page.list);
    widgets.grid->setColumns(page.columns);
    widgets.grid->setWholeRowSelection(page.wholeRows);
    layout->addWidget(widgets.grid, 1);

    // Status panels exist only with captions. runQuery writes totals into them unchecked, so a
    // page with totals needs panel captions.
    if (!page.panelCaptions.isEmpty()) {
        widgets.status = new StatusPanels(page.panelCaptions, pageWidget);
        widgets.status->setObjectName(page.statusName);
        layout->addWidget(widgets.status);
    }

    if (const Detail *detail = page.detail.get()) {
        auto *detailGroup = new QGroupBox(detail->groupCaption, pageWidget);
        detailGroup->setObjectName(detail->groupName);
        auto *detailLayout = new QVBoxLayout(detailGroup);
        widgets.detailGrid = new DataGrid(detailGroup);
        widgets.detailGrid->setObjectName(detail->gridName);
        widgets.detailGrid->setQuery(detail->query);
        widgets.detailGrid->setColumns(detail->columns);
        widgets.detailGrid->setWholeRowSelection(true);
        detailLayout->addWidget(widgets.detailGrid);
        layout->addWidget(detailGroup, 1);
    }

    // pageIndex is captured by value, so each page's buttons act on their own page.
    ui::connectGuarded(
        query, &QPushButton::clicked, this, [this, pageIndex] { runQuery(pageIndex); });
    ui::connectGuarded(
        exportButton, &QPushButton::clicked, this, [this, pageIndex] { exportRows(pageIndex); });
    ui::connectGuarded(closeButton, &QPushButton::clicked, this, [this] { close(); });
    return pageWidget;
}

void StatisticsScreen::attachPicker(const Box &box)
{
    // An unknown focusAfter name throws here, while the screen is being built.
    QWidget *focusAfter = box.focusAfter.isEmpty() ? nullptr : named<QWidget>(box.focusAfter);
    PickerButton *button = nullptr;
    switch (box.picker) {
    case Box::NoPicker:
        return;
    case Box::DatePicker:
        // The vehicle and list pickers capture a copy of the Box, which carries the box name,
        // focus target and lookup.
        button = attachDatePicker(edit(box.name), box.pickerName, focusAfter);
        break;
    case Box::VehiclePicker:
        button = new PickerButton(edit(box.name), [this, box] { pickVehicle(box); });
        break;
    case Box::ListPicker:
        button = new PickerButton(edit(box.name), [this, box] { pickFromList(box); });
        break;
    }
    button->setObjectName(box.pickerName);
}

void StatisticsScreen::FormShow()
{
    // DateFrom gets today minus 90 days, DateTo today, Year the current year, Month "所有"; every
    // other box is cleared.
    const QDate today = QDate::currentDate();
    for (const Page &page : std::as_const(m_description.pages)) {
        for (const Box &box : page.boxes) {
            switch (box.kind) {
            case Box::DateFrom:
                edit(box.name)->setText(dateToText(today.addDays(-90)));
                break;
            case Box::DateTo:
                edit(box.name)->setText(dateToText(today));
                break;
            case Box::Year:
                edit(box.name)->setText(QString::number(today.year()));
                break;
            case Box::Month:
                // If the index is already 0, setCurrentIndex changes nothing and a typed month
                // would stay; setting the edit text resets it too.
                combo(box.name)->setCurrentIndex(0);
                combo(box.name)->setEditText(allMonths);
                break;
            default:
                edit(box.name)->clear();
            }
        }
    }
    if (m_pageControl)
        m_pageControl->setCurrentIndex(0);
    // Only the first page is queried on show; the other pages wait for their query button.
    runQuery(0);
}

void StatisticsScreen::closeEvent(QCloseEvent *event)
{
    // Every page's list and detail query is closed, along with its footer sums.
    for (int page = 0; page < m_pageWidgets.size(); ++page) {
        m_pageWidgets[page].grid->setFooterSumsEnabled(false);
        m_description.pages[page].list->close();
        if (const Detail *detail = m_description.pages[page].detail.get())
            detail->query->close();
    }
    ChildScreen::closeEvent(event);
}

QVector<StatisticsScreen::Condition> StatisticsScreen::conditions(const Page &page) const
{
    QVector<Condition> result;
    for (const Box &box : page.boxes) {
        const QString parameter = box.parameter;
        // A plate always adds a binder but no line, even when its box is empty, since its
        // parameter is bound in the statement's head.
        if (box.kind == Box::Plate) {
            const QString plate = contains(edit(box.name)->text());
            result.append(
                {QString(), [parameter, plate](Query &q) { q.setText(parameter, plate); }});
            continue;
        }
        const QString text
            = box.kind == Box::Month ? combo(box.name)->currentText() : edit(box.name)->text();
        // An empty box, or a month box showing "所有", adds neither line nor binding.
        if (text.isEmpty() || (box.kind == Box::Month && text == allMonths))
            continue;
        switch (box.kind) {
        case Box::DateFrom: {
            const QDate from = textToDate(text);
            result.append({box.line, [parameter, from](Query &q) { q.setDate(parameter, from); }});
            break;
        }
        case Box::DateTo: {
            // Registration and repair dates carry a time of day: "up to" means up to the end
            // of that day.
            const QDate dayAfter = textToDate(text).addDays(1);
            result.append(
                {box.line, [parameter, dayAfter](Query &q) { q.setDate(parameter, dayAfter); }});
            break;
        }
        case Box::Year:
        case Box::Month: {
            // Year and a typed or chosen month are bound as integers, so a month box reading "3"
            // binds 3.
            const int number = textToInt(text);
            result.append(
                {box.line, [parameter, number](Query &q) { q.setInt(parameter, number); }});
            break;
        }
        case Box::Equal:
            result.append({box.line, [parameter, text](Query &q) { q.setText(parameter, text); }});
            break;
        case Box::Contains: {
            const QString pattern = contains(text);
            result.append(
                {box.line, [parameter, pattern](Query &q) { q.setText(parameter, pattern); }});
            break;
        }
        case Box::Plate:
            break;
        }
    }
    // The page's fixed condition comes last and is always bound as text.
    if (!page.fixedLine.isEmpty()) {
        const QString parameter = page.fixedParameter;
        const QString value = page.fixedValue;
        result.append(
            {page.fixedLine, [parameter, value](Query &q) { q.setText(parameter, value); }});
    }
    return result;
}

void StatisticsScreen::runQuery(int pageIndex)
{
    const Page &page = m_description.pages[pageIndex];
    PageWidgets &widgets = m_pageWidgets[pageIndex];
    widgets.grid->setFooterSumsEnabled(false);
    page.list->close();
    if (page.detail)
        page.detail->query->close();
    // The totals go with the rows they sum: a refused query leaves neither.
    for (const auto &[panel, field] : page.totals)
        widgets.status->setPanelText(panel, QString());
    // A box that does not convert ends the query here, with the list closed.
    const QVector<Condition> lines = conditions(page);
    // Totals use the shared qsum only when the page has a totals head. The guard closes it on
    // every way out, after the panels have been read.
    Query *total = page.totalHead.isEmpty() ? nullptr : dbhouse->qsum;
    const auto closeTotal = qScopeGuard([total] {
        if (total)
            total->close();
    });
    // The totals statement gets the same conditions as the list but no tail, so it is filtered
    // like the rows shown.
    if (total)
        buildStatement(*total, page.totalHead, lines, QString());
    buildStatement(*page.list, page.listHead, lines, page.listTail);
    page.list->open();
    // Sums come on only after the list is open.
    widgets.grid->setFooterSumsEnabled(true);
    // The detail shows the lines of the first row, once per query; moving through the list
    // leaves it as it is.
    if (page.detail)
        refreshDetail(pageIndex);

    // Opened after the list and detail; each (panel, field) pair writes that total as formatted
    // text.
    if (total) {
        total->open();
        for (const auto &[panel, field] : page.totals)
            widgets.status->setPanelText(panel, floatToText(total->toFloat(field)));
    }
}

void StatisticsScreen::refreshDetail(int pageIndex)
{
    const Page &page = m_description.pages[pageIndex];
    const Detail &detail = *page.detail;
    Query *goods = detail.query;
    goods->close();
    // With the list closed, the detail stays closed. With no current row, an empty master value is
    // bound.
    if (!page.list->isActive())
        return;
    goods->clearSql();
    goods->addSql(detail.statement);
    goods->setText(detail.parameter,
                   page.list->currentRow() < 0 ? QString() : page.list->text(detail.masterField));
    goods->open();
}

void StatisticsScreen::exportRows(int pageIndex)
{
    const Page &page = m_description.pages[pageIndex];
    // No rows ends the export by throwing SilentAbort.
    if (!hasRows(page.list))
        throw SilentAbort{};
    DataGrid *grid = m_pageWidgets[pageIndex].grid;
    // GridToFile exports through the grid; otherwise the list's data set is exported with only the
    // grid's visible columns.
    if (page.exportKind == Export::GridToFile)
        ExportGridToFile(this, grid);
    else
        ExportDataSetToXls(page.list, grid->visibleColumns());
}

void StatisticsScreen::pickVehicle(const Box &box)
{
    QLineEdit *plate = edit(box.name);
    Query *vehicles = dbhouse->qdcty;
    // The shared vehicle query is closed on every way out, including the refusal and a cancelled
    // choice.
    const auto closeVehicles = qScopeGuard([vehicles] { vehicles->close(); });
    vehicles->close();
    vehicles->clearSql();
    vehicles->addSql(
        QStringLiteral("select * from w_clxxb where cphm like :cphm escape '\\' order by cphm "));
    vehicles->setText(QStringLiteral("cphm"), contains(plate->text()));
    vehicles->open();
    if (vehicles->isEmpty())
        ui::refuse(nothingFound);
    TFormdcld dialog(this);
    if (!dialog.choose())
        return;
    // The plate is read from the vehicle query's current row once the dialog reports a choice.
    plate->setText(vehicles->text(QStringLiteral("cphm")));
    if (!box.focusAfter.isEmpty())
        named<QWidget>(box.focusAfter)->setFocus(Qt::OtherFocusReason);
}

void StatisticsScreen::pickFromList(const Box &box)
{
    QLineEdit *target = edit(box.name);
    Query *list = dbhouse->qty;
    const auto closeList = qScopeGuard([list] { list->close(); });
    list->close();
    list->clearSql();
    // Same shape as the vehicle picker, but statement, parameters, dialog and result field all
    // come from the box's lookup. Every parameter is bound to the same pattern of the box text.
    list->addSql(box.lookup.statement);
    for (const QString &parameter : box.lookup.parameters)
        list->setText(parameter, contains(target->text()));
    list->open();
    if (list->isEmpty())
        ui::refuse(nothingFound);
    // The lookup's factory makes the dialog, and unique_ptr owns it for this call.
    const std::unique_ptr<LookupDialog> dialog = box.lookup.dialog(this);
    if (!dialog->choose())
        return;
    target->setText(list->text(box.lookup.field));
    if (!box.focusAfter.isEmpty())
        named<QWidget>(box.focusAfter)->setFocus(Qt::OtherFocusReason);
}

void StatisticsScreen::focusChanged(QWidget *old, QWidget *now)
{
    // Only the first page's group is watched.
    QGroupBox *criteria = m_pageWidgets.first().group;
    // Only a move within this screen counts: coming back from a picker or a message is no entry.
    if (!old || !now || !isAncestorOf(old) || !criteria->isAncestorOf(now)
        || criteria->isAncestorOf(old))
        return;
    // Wrapped in ui::guarded, as this runs from a focus signal rather than a guarded button
    // connection.
    ui::guarded([this] { runQuery(0); });
}

QLineEdit *StatisticsScreen::edit(const QString &name) const
{
    // Each typed accessor goes through named, so a wrong name or type throws rather than returning
    // null.
    return named<QLineEdit>(name);
}

QComboBox *StatisticsScreen::combo(const QString &name) const
{
    return named<QComboBox>(name);
}

QPushButton *StatisticsScreen::button(const QString &name) const
{
    return named<QPushButton>(name);
}

PickerButton *StatisticsScreen::picker(const QString &name) const
{
    return named<PickerButton>(name);
}

DataGrid *StatisticsScreen::grid(const QString &name) const
{
    return named<DataGrid>(name);
}

StatusPanels *StatisticsScreen::statusPanels(const QString &name) const
{
    return named<StatusPanels>(name);
}

QGroupBox *StatisticsScreen::group(const QString &name) const
{
    return named<QGroupBox>(name);
}
