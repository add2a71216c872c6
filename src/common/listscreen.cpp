/*
 * Builds a generic list screen from a Description: pages of filter boxes and buttons, a main grid,
 * optional status panels and an optional detail grid. The constructor creates each page's datasets
 * and widgets, then attaches pickers once every box exists. FormShow resets every box to its
 * default and queries page 0. runQuery turns the boxes into condition lines with binders,
 * assembles the list statement and an optional totals statement, opens them, fills the total
 * panels and loads the detail of the first row. Widgets are found again by object name through
 * named(), which throws when one is missing. Buttons and menu items register their actions by name
 * so that run() can trigger them.
 */
#include "common/listscreen.h"

#include "common/datepicker.h"
#include "common/daterange.h"
#include "common/exports.h"
#include "common/gridexport.h"
#include "common/lookupdialog.h"
#include "data/dbhouse.h"
#include "data/fieldlengths.h"
#include "frame/session.h"
#include "platform/error.h"
#include "platform/sql/likepattern.h"
#include "platform/text/conversions.h"
#include "platform/ui/guard.h"
#include "platform/ui/keys.h"
#include "platform/ui/pickerbutton.h"
#include "platform/ui/prompter.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <QWheelEvent>

// The first entry of every station box, and the CurrentOperatorStation value that means the
// operator is bound to no station; a station box showing it adds no condition.
const QString allStations = QStringLiteral("所有");

namespace {

// Item 0 of every month box; a month box showing it adds no condition.
const QString allMonths = QStringLiteral("所有");

using likepattern::contains;

// True only for an open query with at least one row; a null pointer counts as no rows.
bool holdsRows(const Query *query)
{
    return query && query->isActive() && !query->isEmpty();
}

// Closes the statement's query, sets the head, the condition lines and the tail, and binds
// every condition (a head box is bound in the head and adds no line).
template<typename Conditions>
void buildStatement(Query &query,
                    const QString &head,
                    const Conditions &conditions,
                    const QString &tail)
{
    query.close();
    query.clearSql();
    query.addSql(head);
    for (const auto &condition : conditions)
        if (!condition.line.isEmpty())
            query.addSql(condition.line);
    if (!tail.isEmpty())
        query.addSql(tail);
    // Binders run only after head, lines and tail are all added, so a binder may set a parameter
    // named in any of them.
    for (const auto &condition : conditions)
        condition.bind(query);
}

// Size hint for ui::fitBox: an explicit box.content wins; otherwise date, year and combo kinds get
// their own sizes, and every text kind falls through to the search size.
ui::BoxContent boxContent(const ListScreen::Box &box)
{
    using Box = ListScreen::Box;
    if (box.content)
        return *box.content;
    switch (box.kind) {
    case Box::DateFrom:
    case Box::DateTo:
        return ui::BoxContent::date();
    case Box::Year:
        return ui::BoxContent::year();
    case Box::Month:
    case Box::Station:
    case Box::Choice:
        return ui::BoxContent::items();
    case Box::Head:
    case Box::Options:
    case Box::Equal:
    case Box::Contains:
        break;
    }
    return ui::BoxContent::search();
}

QComboBox *newMonthBox(QWidget *parent)
{
    auto *months = new QComboBox(parent);
    // A typed month is accepted as well and converted when the query runs.
    months->setEditable(true);
    months->setInsertPolicy(QComboBox::NoInsert);
    // Items are allMonths followed by 1 to 12, so index 0 means no filter and index n is month n.
    months->addItem(allMonths);
    for (int month = 1; month <= 12; ++month)
        months->addItem(QString::number(month));
    return months;
}

} // namespace

// Refills a station combo from the bzfs column, after the allStations entry. An operator bound to
// one station gets the box locked on that station; findText returns -1 when the station is not
// listed, which leaves the box empty.
void fillStationFilter(QComboBox *box)
{
    Query stations(&dbhouse->adoacccon, QStringLiteral("stations"));
    stations.setSql(QStringLiteral("select * from x_bzfsb order by bzfs "));
    stations.open();
    box->clear();
    box->addItem(allStations);
    for (stations.first(); !stations.eof(); stations.next())
        box->addItem(stations.text(QStringLiteral("bzfs")));
    if (CurrentOperatorStation != allStations) {
        box->setCurrentIndex(box->findText(CurrentOperatorStation, Qt::MatchFixedString));
        box->setEnabled(false);
    } else {
        box->setCurrentIndex(0);
        box->setEnabled(true);
    }
}

namespace {

// Turns a wheel step over a grid that has the focus into the arrow key, which moves its row.
class WheelMovesRow : public QObject
{
public:
    // The view parents the filter, so the filter is deleted together with the view.
    explicit WheelMovesRow(QTableView *view)
        : QObject(view)
        , m_view(view)
    {
        view->installEventFilter(this);
        // Wheel events over a scroll area's contents arrive at its viewport, so both objects are
        // watched.
        view->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Without the focus, the wheel keeps its normal scrolling.
        if (event->type() != QEvent::Wheel || !m_view->hasFocus())
            return QObject::eventFilter(watched, event);
        const auto *wheel = static_cast<QWheelEvent *>(event);
        // A positive vertical delta moves up one row; a zero or negative delta moves down.
        QKeyEvent key(QEvent::KeyPress,
                      wheel->angleDelta().y() > 0 ? Qt::Key_Up : Qt::Key_Down,
                      Qt::NoModifier);
        QApplication::sendEvent(m_view, &key);
        // Consuming the event keeps the view from also scrolling.
        return true;
    }

private:
    QTableView *m_view;
};

} // namespace

// Searches every descendant for the name and type. A missing or differently typed widget throws an
// Error naming the screen, so a misspelled name in a Description fails at once rather than
// yielding null.
template<typename T>
T *ListScreen::named(const QString &name) const
{
    T *widget = findChild<T *>(name);
    if (!widget)
        throw Error(QStringLiteral("Screen %1 has no %2").arg(objectName(), name));
    return widget;
}

// Adds one label per caption, at least 120 pixels wide, indexed from 0 in caption order.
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
    // value() gives null for an index out of range, so a bad panel index reads as empty text.
    return m_panels.value(panel) ? m_panels[panel]->text() : QString();
}

void StatusPanels::setPanelText(int panel, const QString &text)
{
    // A bad panel index is ignored.
    if (QLabel *label = m_panels.value(panel))
        label->setText(text);
}

// Makes the two boxes of a date range on column. The from box compares with >= on rq0; the to box
// compares with < on rq1, which conditions() binds to daterange::dayAfter of its text. Each box
// names the box that follows it: from names to, and to names next. FormShow starts the range
// daysBack days before today; for example, 7 starts it a week back.
QVector<ListScreen::Box> ListScreen::dateRange(const QString &caption,
                                               const QString &column,
                                               const QString &from,
                                               const QString &fromPicker,
                                               const QString &to,
                                               const QString &toPicker,
                                               const QString &next,
                                               int daysBack)
{
    Box first{Box::DateFrom,
              from,
              caption,
              QStringLiteral(" and %1>= :rq0 ").arg(column),
              {QStringLiteral("rq0")},
              Box::DatePicker,
              fromPicker,
              to};
    first.daysBack = daysBack;
    return {first,
            {Box::DateTo,
             to,
             QStringLiteral("到"),
             QStringLiteral(" and %1< :rq1 ").arg(column),
             {QStringLiteral("rq1")},
             Box::DatePicker,
             toPicker,
             next}};
}

// The same range on the usual names Edit2 and BitBtn7 for the start, Edit3 and BitBtn8 for the
// end.
QVector<ListScreen::Box> ListScreen::dateRange(const QString &caption,
                                               const QString &column,
                                               const QString &next,
                                               int daysBack)
{
    return dateRange(caption,
                     column,
                     QStringLiteral("Edit2"),
                     QStringLiteral("BitBtn7"),
                     QStringLiteral("Edit3"),
                     QStringLiteral("BitBtn8"),
                     next,
                     daysBack);
}

QVector<ListScreen::Box> ListScreen::partiesAndDates(const Parties &parties)
{
    // A head box has no line of its own; conditions() binds its text to consigneeColumn as a
    // contains pattern within the head statement.
    Box consignee{Box::Head,
                  QStringLiteral("Edit1"),
                  parties.consigneeCaption,
                  QString(),
                  {parties.consigneeColumn}};
    // The parameter takes the consignor column's own name, so the line and its binding stay in
    // step.
    Box consignor{Box::Contains,
                  QStringLiteral("Edit4"),
                  parties.consignorCaption,
                  QStringLiteral(" and %1 like :%1 escape '\\' ").arg(parties.consignorColumn),
                  {parties.consignorColumn}};
    // Without a pick action, the box keeps the picker its initializer gave it; with one, a button
    // of the given name runs the action.
    const auto pickedBy = [](Box &box, const QString &pickerName, const Action &pick) {
        if (!pick)
            return;
        box.picker = Box::OwnPicker;
        box.pickerName = pickerName;
        box.pick = pick;
    };
    pickedBy(consignee, QStringLiteral("BitBtn9"), parties.pickConsignee);
    pickedBy(consignor, QStringLiteral("BitBtn10"), parties.pickConsignor);
    // The order is consignee, the drq date range, then consignor. The range's next box is Edit4,
    // the consignor box.
    QVector<Box> boxes{consignee};
    boxes += dateRange(QStringLiteral("登记日期从"),
                       QStringLiteral("drq"),
                       QStringLiteral("Edit4"),
                       parties.daysBack);
    boxes << consignor;
    return boxes;
}

// A date range that is never shown but still filters. FormShow sets it to the last 180 days, and
// conditions() reads hidden boxes like visible ones.
QVector<ListScreen::Box> ListScreen::hiddenLastHalfYear(const QString &caption,
                                                        const QString &column)
{
    QVector<Box> dates = dateRange(caption,
                                   column,
                                   QStringLiteral("Edit2"),
                                   QStringLiteral("BitBtn2"),
                                   QStringLiteral("Edit4"),
                                   QStringLiteral("BitBtn3"),
                                   QStringLiteral("Edit6"),
                                   180);
    for (Box &date : dates)
        date.hidden = true;
    return dates;
}

ListScreen::ListScreen(Description description, QWidget *parent)
    : ChildScreen(parent)
    , m_description(std::move(description))
    , m_totals(new Query(&dbhouse->adoacccon, QStringLiteral("totals"), this))
{
    setObjectName(m_description.formName);
    setWindowTitle(m_description.caption);
    setWindowState(Qt::WindowMaximized);

    // A page that lists no buttons gets Query, Export and Close as BitBtn1, BitBtn5 and BitBtn6.
    for (Page &page : m_description.pages)
        if (page.buttons.isEmpty())
            page.buttons
                = {{QStringLiteral("BitBtn1"), QStringLiteral("查询"), Button::Query},
                   {QStringLiteral("BitBtn5"), QStringLiteral("导出Excel"), Button::Export},
                   {QStringLiteral("BitBtn6"), QStringLiteral("返回"), Button::Close}};

    // The datasets exist before any page is built because buildPage hands them to the grids.
    m_pageWidgets.resize(m_description.pages.size());
    for (int page = 0; page < m_description.pages.size(); ++page) {
        const Page &described = m_description.pages[page];
        m_pageWidgets[page].rows = ownDataset(described.list.dataset);
        if (described.detail)
            m_pageWidgets[page].lines = ownDataset(described.detail->grid.dataset);
    }

    auto *layout = new QVBoxLayout(this);
    // A single page goes straight into the screen. Several pages go into tabs of pg1, and
    // m_pageControl stays null otherwise, which FormShow checks.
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

    // Focus entering the first page's filter group reruns page 0's query. The connection is kept
    // so the destructor can break it.
    if (m_description.queriesOnGroupEnter)
        m_connections << connect(
            qApp, &QApplication::focusChanged, this, &ListScreen::focusChanged);
}

ListScreen::~ListScreen()
{
    // The children's destruction moves the focus and may move a shared query; neither may reach
    // this half-destroyed screen.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
}

QWidget *ListScreen::buildFilters(int pageIndex, QWidget *parent)
{
    const Page &page = m_description.pages[pageIndex];
    QWidget *area;
    // The group box is recorded in PageWidgets only when the page has a caption. The area always
    // carries groupName, so focusChanged can find either kind of area.
    if (page.groupCaption.isEmpty())
        area = new QWidget(parent);
    else
        area = m_pageWidgets[pageIndex].group = new QGroupBox(page.groupCaption, parent);
    area->setObjectName(page.groupName);

    auto *boxes = new QHBoxLayout;
    // With buttonsOnOwnRow the buttons get a second row; otherwise both share one layout, and the
    // comparisons with boxes keep a single stretch.
    auto *buttons = page.buttonsOnOwnRow ? new QHBoxLayout : boxes;
    auto *rows = new QVBoxLayout(area);
    rows->addLayout(boxes);
    if (buttons != boxes)
        rows->addLayout(buttons);
    for (const Box &box : page.boxes) {
        // Options become unlabelled radio buttons in one exclusive group. FormShow checks the
        // first one, and conditions() reads each by its option name.
        if (box.kind == Box::Options) {
            auto *choice = new QButtonGroup(area);
            for (const Option &option : box.options) {
                auto *radio = new QRadioButton(option.caption, area);
                radio->setObjectName(option.name);
                choice->addButton(radio);
                boxes->addWidget(radio);
            }
            continue;
        }
        auto *label = new QLabel(box.caption, area);
        QWidget *input;
        if (box.kind == Box::Month) {
            input = newMonthBox(area);
        } else if (box.kind == Box::Station) {
            // Stays empty until FormShow calls fillStationFilter.
            auto *stations = new QComboBox(area);
            stations->setEditable(false);
            stations->setMinimumContentsLength(8);
            input = stations;
        } else if (box.kind == Box::Choice) {
            // Editable with NoInsert, so typed text is read but never added. Item 0 means no
            // filter.
            auto *choices = new QComboBox(area);
            choices->setEditable(true);
            choices->setInsertPolicy(QComboBox::NoInsert);
            choices->addItems(box.items);
            input = choices;
        } else {
            // Every other kind, dates and years included, is a line edit.
            input = new QLineEdit(area);
        }
        input->setObjectName(box.name);
        ui::fitBox(input, boxContent(box));
        label->setBuddy(input);
        // onButtonRow places the box beside the buttons, which is the same row unless
        // buttonsOnOwnRow is set.
        QHBoxLayout *row = box.onButtonRow ? buttons : boxes;
        row->addWidget(label);
        row->addWidget(input);
        // Hidden boxes are still built and named, so edit() finds them and their values still
        // enter the query.
        if (box.hidden) {
            label->hide();
            input->hide();
        }
    }
    if (buttons != boxes)
        boxes->addStretch();

    // Hidden buttons come back as nullptr and stay out of the layout, but their actions are still
    // registered.
    for (const Button &button : page.buttons)
        if (QAbstractButton *widget = buildButton(pageIndex, button, area))
            buttons->addWidget(widget);
    if (!page.hint.isEmpty()) {
        auto *hint = new QLabel(page.hint, area);
        hint->setObjectName(page.hintName);
        hint->setStyleSheet(QStringLiteral("color: red;"));
        buttons->addWidget(hint);
    }
    buttons->addStretch();
    return area;
}

// The button's widget, or nullptr for a hidden one.
QAbstractButton *ListScreen::buildButton(int page, const Button &button, QWidget *parent)
{
    QAbstractButton *widget;
    if (button.checkBox)
        widget = new QCheckBox(button.caption, parent);
    else
        widget = new QPushButton(button.caption, parent);
    widget->setObjectName(button.name);
    // The action is registered under the button's name whether or not the button is hidden, so
    // run() can trigger it.
    const std::function<void()> action = actionOf(page, button);
    m_actions.insert(button.name, action);
    ui::connectGuarded(widget, &QAbstractButton::clicked, this, action);
    if (!button.hidden)
        return widget;
    widget->hide();
    return nullptr;
}

// The built-in roles act on the button's own page; Close closes the whole screen; Run calls the
// button's action with the screen.
std::function<void()> ListScreen::actionOf(int page, const Button &button)
{
    switch (button.role) {
    case Button::Query:
        return [this, page] { runQuery(page); };
    case Button::Export:
        return [this, page] { exportRows(page); };
    case Button::Close:
        return [this] { close(); };
    case Button::Run:
        break;
    }
    return [this, action = button.action] { action(*this); };
}

Query *ListScreen::ownDataset(const QString &name)
{
    // Each dataset is a Query on the shared connection, with the screen as its QObject parent.
    return new Query(&dbhouse->adoacccon, name, this);
}

// Puts the grid in a tab widget when tabsName is set: the first tab holds the grid, and hiddenTabs
// are added but hidden. Otherwise it goes into a captioned group, or else straight into the given
// parent and layout. Returns the grid with its columns fitted to the table's field lengths.
DataGrid *ListScreen::buildGrid(const Grid &grid, Query *rows, QWidget *parent, QBoxLayout *layout)
{
    QWidget *holder = parent;
    QBoxLayout *holderLayout = layout;
    if (!grid.tabsName.isEmpty()) {
        auto *tabs = new QTabWidget(parent);
        tabs->setObjectName(grid.tabsName);
        holder = new QWidget(tabs);
        holder->setObjectName(grid.groupName);
        tabs->addTab(holder, grid.groupCaption);
        for (const auto &[name, title] : grid.hiddenTabs) {
            auto *tab = new QWidget(tabs);
            tab->setObjectName(name);
            tabs->setTabVisible(tabs->addTab(tab, title), false);
        }
        holderLayout = new QVBoxLayout(holder);
        // The container, not the grid, takes the stretch in the outer layout.
        layout->addWidget(tabs, 1);
    } else if (!grid.groupCaption.isEmpty()) {
        auto *group = new QGroupBox(grid.groupCaption, parent);
        group->setObjectName(grid.groupName);
        holderLayout = new QVBoxLayout(group);
        layout->addWidget(group, 1);
        holder = group;
    }
    auto *dataGrid = new DataGrid(holder);
    dataGrid->setObjectName(grid.name);
    dataGrid->setQuery(rows);
    dataGrid->setColumns(fieldlengths::fitColumns(grid.table, grid.columns));
    dataGrid->setWholeRowSelection(grid.wholeRows);
    if (!grid.checkField.isEmpty())
        dataGrid->setCheckColumn(grid.checkField,
                                 [rows, onCheck = grid.onCheck](int queryRow, bool checked) {
                                     onCheck(*rows, queryRow, checked);
                                 });
    if (!grid.toolTip.isEmpty())
        dataGrid->setToolTip(grid.toolTip);
    if (grid.wheelMovesRow)
        new WheelMovesRow(dataGrid->view());
    holderLayout->addWidget(dataGrid, 1);

    if (!grid.menu.isEmpty()) {
        // The menu is parented to the screen, so menu() finds it by menuName.
        auto *popup = new QMenu(this);
        popup->setObjectName(grid.menuName);
        for (const MenuItem &item : grid.menu) {
            // An entry with an empty name becomes a separator.
            if (item.name.isEmpty()) {
                popup->addSeparator();
                continue;
            }
            QAction *action = popup->addAction(item.caption);
            action->setObjectName(item.name);
            const std::function<void()> run
                = [this, itemAction = item.action] { itemAction(*this); };
            // Registered like a button, so run() reaches menu items too.
            m_actions.insert(item.name, run);
            ui::connectGuarded(action, &QAction::triggered, this, run);
        }
        dataGrid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(dataGrid->view(),
                &QWidget::customContextMenuRequested,
                this,
                [popup, dataGrid](const QPoint &at) {
                    // The requested point is in viewport coordinates, so it is mapped through the
                    // viewport.
                    popup->popup(dataGrid->view()->viewport()->mapToGlobal(at));
                });
    }
    return dataGrid;
}

QWidget *ListScreen::buildPage(int pageIndex, QWidget *parent)
{
    const Page &page = m_description.pages[pageIndex];
    PageWidgets &widgets = m_pageWidgets[pageIndex];
    auto *pageWidget = new QWidget(parent);
    auto *layout = new QVBoxLayout(pageWidget);
    layout->setContentsMargins(0, 0, 0, 0);

    // Top to bottom: filters, tools row, list grid, status panels, then the detail grid.
    layout->addWidget(buildFilters(pageIndex, pageWidget));
    if (!page.tools.isEmpty()) {
        auto *tools = new QHBoxLayout;
        for (const Button &button : page.tools)
            if (QAbstractButton *widget = buildButton(pageIndex, button, pageWidget))
                tools->addWidget(widget);
        tools->addStretch();
        layout->addLayout(tools);
    }
    widgets.grid = buildGrid(page.list, widgets.rows, pageWidget, layout);
    // A clicked cell reports its query row to rowClicked for this page.
    ui::connectGuarded(widgets.grid, &DataGrid::cellClicked, this, [this, pageIndex](int row) {
        rowClicked(pageIndex, row);
    });

    // runQuery writes totals into this bar, so a page that lists totals also needs panelCaptions.
    if (!page.panelCaptions.isEmpty()) {
        widgets.status = new StatusPanels(page.panelCaptions, pageWidget);
        widgets.status->setObjectName(page.statusName);
        layout->addWidget(widgets.status);
    }
    if (const Detail *detail = page.detail.get()) {
        widgets.detailGrid = buildGrid(detail->grid, widgets.lines, pageWidget, layout);
        if (!detail->hint.isEmpty() || !detail->buttons.isEmpty()) {
            // The row goes under the grid, inside its group or tab.
            QWidget *holder = widgets.detailGrid->parentWidget();
            auto *row = new QHBoxLayout;
            if (!detail->hint.isEmpty())
                row->addWidget(new QLabel(detail->hint, holder));
            row->addStretch();
            for (const Button &button : detail->buttons)
                if (QAbstractButton *widget = buildButton(pageIndex, button, holder))
                    row->addWidget(widget);
            // The holder is the tab page or group that buildGrid gave a QVBoxLayout, or else the
            // page widget, whose layout is also a QVBoxLayout, so the cast holds in each case.
            static_cast<QBoxLayout *>(holder->layout())->addLayout(row);
        }
    }
    return pageWidget;
}

void ListScreen::attachPicker(const Box &box)
{
    // Runs after every page exists because focusAfter may name a box built later.
    QWidget *focusAfter = box.focusAfter.isEmpty() ? nullptr : named<QWidget>(box.focusAfter);
    PickerButton *button = nullptr;
    // edit() throws unless the box is a QLineEdit, so only line-edit boxes may have pickers.
    switch (box.picker) {
    case Box::NoPicker:
        return;
    case Box::DatePicker:
        button = attachDatePicker(edit(box.name), box.pickerName, focusAfter);
        break;
    case Box::ListPicker:
        // The box is copied into the lambda, which keeps its own lookup and focusAfter.
        button = new PickerButton(edit(box.name), [this, box] { pickFromList(box); });
        break;
    case Box::OwnPicker:
        button = new PickerButton(edit(box.name), [this, pick = box.pick] { pick(*this); });
        break;
    }
    button->setObjectName(box.pickerName);
}

void ListScreen::FormShow()
{
    // Resets every page's boxes, but queries only page 0.
    const QDate today = QDate::currentDate();
    for (const Page &page : std::as_const(m_description.pages)) {
        for (const Box &box : page.boxes) {
            switch (box.kind) {
            case Box::DateFrom:
                // For example, daysBack 180 fills the box with the date 180 days before today.
                edit(box.name)->setText(dateToText(today.addDays(-box.daysBack)));
                break;
            case Box::DateTo:
                edit(box.name)->setText(dateToText(today));
                break;
            case Box::Year:
                edit(box.name)->setText(QString::number(today.year()));
                break;
            case Box::Month:
                combo(box.name)->setCurrentIndex(0);
                // On an editable combo, setCurrentIndex(0) leaves typed text alone when the index
                // is already 0, so the text is reset as well.
                combo(box.name)->setEditText(allMonths);
                break;
            case Box::Station:
                fillStationFilter(combo(box.name));
                break;
            case Box::Choice:
                combo(box.name)->setCurrentIndex(0);
                break;
            case Box::Options:
                if (!box.options.isEmpty())
                    named<QRadioButton>(box.options.first().name)->setChecked(true);
                break;
            // Head, Equal and Contains boxes are cleared.
            default:
                edit(box.name)->clear();
            }
        }
    }
    if (m_pageControl)
        m_pageControl->setCurrentIndex(0);
    // onShow runs after the defaults, so it can override them, and before the query, so its values
    // are used.
    if (m_description.onShow)
        m_description.onShow(*this);
    runQuery(0);
}

void ListScreen::closeEvent(QCloseEvent *event)
{
    // Each page's footer sums are switched off before its detail and list queries close.
    for (int page = 0; page < m_pageWidgets.size(); ++page) {
        m_pageWidgets[page].grid->setFooterSumsEnabled(false);
        if (m_pageWidgets[page].detailGrid)
            m_pageWidgets[page].detailGrid->setFooterSumsEnabled(false);
        if (Query *lines = detail(page))
            lines->close();
        list(page)->close();
    }
    ChildScreen::closeEvent(event);
}

// Turns the page's boxes into pairs of an SQL line and a binder. Values are read now and captured
// by copy, so the binders use the boxes as they stood when conditions() ran.
QVector<ListScreen::Condition> ListScreen::conditions(const Page &page) const
{
    QVector<Condition> result;
    for (const Box &box : page.boxes) {
        const QStringList parameters = box.parameters;
        const QString parameter = parameters.value(0);
        // A head box is never skipped: even empty, its text binds as a contains pattern to every
        // parameter and as a starts-with pattern to every prefix parameter.
        if (box.kind == Box::Head) {
            const QString text = edit(box.name)->text();
            const QString pattern = contains(text);
            const QString prefix = likepattern::startsWith(text);
            const QStringList prefixParameters = box.prefixParameters;
            result.append({QString(), [parameters, pattern, prefixParameters, prefix](Query &q) {
                               for (const QString &name : parameters)
                                   q.setText(name, pattern);
                               for (const QString &name : prefixParameters)
                                   q.setText(name, prefix);
                           }});
            continue;
        }
        // Only checked options with a line add one, and those lines bind nothing.
        if (box.kind == Box::Options) {
            for (const Option &option : box.options)
                if (named<QRadioButton>(option.name)->isChecked() && !option.line.isEmpty())
                    result.append({option.line, [](Query &) {}});
            continue;
        }
        QString text;
        // currentText of an editable combo is the typed text, so a month typed as 3 reads as "3".
        if (box.kind == Box::Month || box.kind == Box::Station || box.kind == Box::Choice)
            text = combo(box.name)->currentText();
        else
            text = edit(box.name)->text();
        // A locked station box left empty (the operator's station no longer exists) still
        // filters: on nothing.
        if (box.kind == Box::Station
                ? text == allStations
                : text.isEmpty() || (box.kind == Box::Month && text == allMonths)
                      || (box.kind == Box::Choice && text == box.items.value(0)))
            continue;
        switch (box.kind) {
        case Box::DateFrom: {
            const QDate from = daterange::firstDay(text);
            result.append({box.line, [parameter, from](Query &q) { q.setDate(parameter, from); }});
            break;
        }
        case Box::DateTo: {
            const QDate end = daterange::dayAfter(text);
            result.append({box.line, [parameter, end](Query &q) { q.setDate(parameter, end); }});
            break;
        }
        case Box::Year:
        case Box::Month: {
            // For example, month "3" binds setInt(parameter, 3) to the box's first parameter.
            const int number = textToInt(text);
            result.append(
                {box.line, [parameter, number](Query &q) { q.setInt(parameter, number); }});
            break;
        }
        case Box::Equal:
        case Box::Station:
        case Box::Choice:
        case Box::Contains: {
            // Only Contains wraps the text in a pattern; Equal, Station and Choice bind it as
            // typed. Every listed parameter gets the same value.
            const QString value = box.kind == Box::Contains ? contains(text) : text;
            result.append({box.line, [parameters, value](Query &q) {
                               for (const QString &name : parameters)
                                   q.setText(name, value);
                           }});
            break;
        }
        case Box::Head:
        case Box::Options:
            break;
        }
    }
    // The fixed condition is appended last, whatever the boxes hold.
    if (!page.fixedLine.isEmpty()) {
        const QString parameter = page.fixedParameter;
        const QString value = page.fixedValue;
        result.append(
            {page.fixedLine, [parameter, value](Query &q) { q.setText(parameter, value); }});
    }
    return result;
}

Query &ListScreen::statement(const QString &name)
{
    // Created on first use and kept for the screen's life; the same name always returns the same
    // Query.
    Query *&query = m_statements[name];
    if (!query)
        query = new Query(&dbhouse->adoacccon, name, this);
    return *query;
}

bool ListScreen::hasRows(int page) const
{
    return holdsRows(list(page));
}

QString ListScreen::currentText(const QString &field, int page) const
{
    const Query *rows = list(page);
    // Empty when the list is closed or has no current row.
    if (!rows->isActive() || rows->currentRow() < 0)
        return QString();
    return rows->text(field);
}

void ListScreen::rereadList()
{
    Query *rows = list();
    // A closed list stays closed; an open one is reopened with its current SQL and bindings.
    if (!rows->isActive())
        return;
    rows->close();
    rows->open();
}

void ListScreen::runQuery(int pageIndex)
{
    const Page &page = m_description.pages[pageIndex];
    PageWidgets &widgets = m_pageWidgets[pageIndex];
    // Sums are switched off before the list closes and back on only after it reopens.
    widgets.grid->setFooterSumsEnabled(false);
    Query *rows = widgets.rows;
    rows->close();
    if (Query *lines = detail(pageIndex))
        lines->close();
    // The totals go with the rows they sum: a refused query leaves neither.
    for (const auto &[panel, field] : page.totals)
        widgets.status->setPanelText(panel, QString());
    // A box that does not convert ends the query here, with the list closed.
    const QVector<Condition> lines = conditions(page);
    // Totals run only when totalHead is set; m_totals is a single query that every page uses in
    // turn.
    Query *total = page.totalHead.isEmpty() ? nullptr : m_totals;
    // Closes the totals on every exit, a thrown error included, after their values are copied into
    // the panels.
    const auto closeTotal = qScopeGuard([total] {
        if (total)
            total->close();
    });
    // Runs after the boxes are read, so changes it makes to them do not reach this query.
    if (page.beforeQuery)
        page.beforeQuery(*this);
    if (total)
        buildStatement(*total, page.totalHead, lines, QString());
    buildStatement(*rows, page.listHead, lines, page.listTail);
    rows->open();
    rows->first();
    widgets.grid->setFooterSumsEnabled(true);
    // The detail shows the lines of the first row; moving through the list leaves it as it is.
    if (page.detail && !page.detail->statement.isEmpty())
        detailFirstRow(pageIndex);

    if (total) {
        total->open();
        for (const auto &[panel, field] : page.totals)
            widgets.status->setPanelText(panel, floatToText(total->toFloat(field)));
    }
    if (page.afterQuery)
        page.afterQuery(*this);
}

// A closed list closes the detail. Otherwise the detail is loaded for the current row's
// masterField, which is empty text when there is no row.
void ListScreen::detailFirstRow(int pageIndex)
{
    const Page &page = m_description.pages[pageIndex];
    if (!list(pageIndex)->isActive()) {
        detail(pageIndex)->close();
        return;
    }
    showDetail(currentText(page.detail->masterField, pageIndex), pageIndex);
}

// Rebuilds the detail SQL on every call and binds the master value to its one parameter.
void ListScreen::showDetail(const QString &masterValue, int pageIndex)
{
    const Detail &lines = *m_description.pages[pageIndex].detail;
    DataGrid *grid = m_pageWidgets[pageIndex].detailGrid;
    grid->setFooterSumsEnabled(false);
    Query *rows = detail(pageIndex);
    rows->close();
    rows->clearSql();
    rows->addSql(lines.statement);
    rows->setText(lines.parameter, masterValue);
    rows->open();
    grid->setFooterSumsEnabled(true);
}

void ListScreen::rowClicked(int pageIndex, int queryRow)
{
    const Page &page = m_description.pages[pageIndex];
    // A page's own click handler replaces the default detail behaviour.
    if (page.rowClicked) {
        page.rowClicked(*this, queryRow);
        return;
    }
    // By default the detail follows a click only when followsClick is set and the list has rows.
    if (page.detail && page.detail->followsClick && hasRows(pageIndex))
        showDetail(currentText(page.detail->masterField, pageIndex), pageIndex);
}

void ListScreen::exportRows(int pageIndex)
{
    const Page &page = m_description.pages[pageIndex];
    // An empty or closed list ends the action through SilentAbort.
    if (!hasRows(pageIndex))
        throw SilentAbort{};
    DataGrid *grid = m_pageWidgets[pageIndex].grid;
    if (page.exportKind == Export::GridToFile)
        ExportGridToFile(this, grid);
    else
        ExportDataSetToXls(list(pageIndex), *grid); // a tick column as the grid shows it
}

// Runs any button or menu action registered by name; an unknown name throws an Error.
void ListScreen::run(const QString &name)
{
    const auto action = m_actions.constFind(name);
    if (action == m_actions.cend())
        throw Error(QStringLiteral("Screen %1 has no action %2").arg(objectName(), name));
    (*action)();
}

void ListScreen::pickFromList(const Box &box)
{
    QLineEdit *target = edit(box.name);
    // Opens the box's lookup dialog seeded with the edit's text. A cancel leaves the edit and the
    // focus unchanged.
    const std::unique_ptr<LookupDialog> dialog = box.lookup.dialog(this);
    // The choice goes back as a value: the dialog's rows are not kept.
    const auto closeList = qScopeGuard([rows = dialog->query()] { rows->close(); });
    const std::optional<LookupRow> chosen = dialog->searchAndChoose(target->text());
    if (!chosen)
        return;
    // Copies lookup.field of the chosen row into the edit, then moves the focus on when focusAfter
    // is set.
    target->setText(chosen->text(box.lookup.field));
    if (!box.focusAfter.isEmpty())
        named<QWidget>(box.focusAfter)->setFocus(Qt::OtherFocusReason);
}

void ListScreen::focusChanged(QWidget *old, QWidget *now)
{
    // Only the first page's filter area is watched, and only page 0 is queried.
    QWidget *criteria = findChild<QWidget *>(m_description.pages.first().groupName);
    // Only a move within this screen counts: coming back from a picker or a message is no entry.
    if (!criteria || !old || !now || !isAncestorOf(old) || !criteria->isAncestorOf(now)
        || criteria->isAncestorOf(old))
        return;
    // Wrapped in ui::guarded, as button actions are wrapped in connectGuarded.
    ui::guarded([this] { runQuery(0); });
}

// Typed lookups by object name: each goes through named() and throws when the widget is missing or
// of another type.
QLineEdit *ListScreen::edit(const QString &name) const
{
    return named<QLineEdit>(name);
}

QComboBox *ListScreen::combo(const QString &name) const
{
    return named<QComboBox>(name);
}

QPushButton *ListScreen::button(const QString &name) const
{
    return named<QPushButton>(name);
}

QCheckBox *ListScreen::checkBox(const QString &name) const
{
    return named<QCheckBox>(name);
}

PickerButton *ListScreen::picker(const QString &name) const
{
    return named<PickerButton>(name);
}

DataGrid *ListScreen::grid(const QString &name) const
{
    return named<DataGrid>(name);
}

StatusPanels *ListScreen::statusPanels(const QString &name) const
{
    return named<StatusPanels>(name);
}

QGroupBox *ListScreen::group(const QString &name) const
{
    return named<QGroupBox>(name);
}

QMenu *ListScreen::menu(const QString &name) const
{
    return named<QMenu>(name);
}

QAction *ListScreen::menuItem(const QString &name) const
{
    // Menu actions are found through the screen because their menu is the screen's child and
    // buildGrid names each action.
    return named<QAction>(name);
}
