#pragma once

#include "frame/childscreen.h"
#include "platform/grid/datagrid.h"
#include "platform/ui/boxwidth.h"

#include <QStatusBar>
#include <functional>
#include <memory>
#include <optional>

class LookupDialog;
class QAbstractButton;
class QAction;
class QBoxLayout;
class QCheckBox;
class PickerButton;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class Query;

// A status bar of fixed panels ("合计维修金额", the sum, ...), as some lists show their totals.
class StatusPanels : public QStatusBar
{
    Q_OBJECT
public:
    StatusPanels(const QStringList &captions, QWidget *parent = nullptr);

    int panelCount() const { return m_panels.size(); }
    QString panelText(int panel) const;
    void setPanelText(int panel, const QString &text);

private:
    QVector<QLabel *> m_panels;
};

// Every list and query screen: filter boxes and buttons over a grid of the rows they find, and
// below it, where there is one, a grid of the current row's lines. A screen is this class with a
// description of its own; the class builds the form, fills the default filters when the screen
// is first shown, builds the statement line by line from the boxes that hold text, opens the
// grid's query and shows the totals. What a screen does beyond that (open an editor, delete,
// print) is an action of its description.
class ListScreen : public ChildScreen
{
    Q_OBJECT
public:
    using Action = std::function<void(ListScreen &screen)>;

    // A lookup dialog that offers the box's values: it runs its own search for the box's text,
    // and the chosen row's field goes into the box.
    struct ListLookup
    {
        QString field;
        std::function<std::unique_ptr<LookupDialog>(QWidget *owner)> dialog;

        template<typename Dialog>
        static ListLookup of(const QString &field)
        {
            return {field, [](QWidget *owner) { return std::make_unique<Dialog>(owner); }};
        }
    };

    // A radio button of an Options box: the line it adds while chosen (none when empty).
    struct Option
    {
        QString name;
        QString caption;
        QString line;
    };

    struct Box
    {
        enum Kind {
            Head,     // the statement head's parameters take "%" + box + "%", empty too
            DateFrom, // line with the box's date
            DateTo,   // line with the day after the box's date: the whole last day is in
            Equal,    // line with the box's text in each parameter
            Contains, // line with "%" + box + "%" in each parameter
            Year,     // line with the box's whole number
            Month,    // a month list ("所有", "1" to "12"); "所有" adds nothing
            Choice,   // the items below, a value may be typed; the first item adds nothing
            Station,  // the dispatch stations ("所有" adds nothing); locked for a one-station
                      // operator
            Options   // radio buttons (options), the first chosen when shown
        };
        enum Picker { NoPicker, DatePicker, ListPicker, OwnPicker };

        Kind kind;
        QString name;    // "Edit1", "cbyf"
        QString caption; // "车牌号"
        QString line;    // " and djrq>= :rq0 "; empty for a head box
        QStringList parameters;
        Picker picker = NoPicker;
        QString pickerName = {}; // "BitBtn9"
        QString focusAfter = {}; // the box that takes the focus after a pick; empty: not moved
        ListLookup lookup = {};  // ListPicker
        // How wide the box is; by default what its kind holds (a search text for text boxes).
        std::optional<ui::BoxContent> content = {};
        int daysBack = 90; // DateFrom: how far back the box starts
        // Choice: its items. OwnPicker: what the picker runs.
        QStringList items = {};
        Action pick = {};
        // On the row of the buttons, when they have their own, to keep a wide screen's boxes in
        // one screen width.
        bool onButtonRow = false;
        // Head: these parameters take box + "%" (the text at the start) instead.
        QStringList prefixParameters = {};
        QVector<Option> options = {}; // Options
        // Kept out of sight with its caption; it still fills and filters as its kind says.
        bool hidden = false;
    };

    // A button of the filter area. Query, Export and Close do what the page says; an Action
    // button runs its action.
    struct Button
    {
        enum Role { Query, Export, Close, Run };
        QString name;
        QString caption;
        Role role = Run;
        Action action = {};
        bool hidden = false; // kept for its click only
        // A tick box, whose click runs the action.
        bool checkBox = false;
    };

    // An item of a grid's pop-up menu; an item without a name is a separator.
    struct MenuItem
    {
        QString name;
        QString caption;
        Action action = {};
    };

    struct Grid
    {
        QString name = QStringLiteral("dbgrid1");
        // The name of the dataset the grid shows ("qhchz"). Every screen makes its own, so that
        // nothing done in one screen moves the rows of another.
        QString dataset;
        // The table the rows come from: a column of its fields is as wide as what the field
        // holds (fieldlengths), unless the column says what it holds itself.
        QString table = {};
        QVector<GridColumn> columns;
        // A group box around the grid; no caption: none.
        QString groupName = {}, groupCaption = {};
        bool wholeRows = true;
        // A tick column written through as it is set, from the row of the grid's own dataset.
        QString checkField = {};
        std::function<void(const Query &rows, int queryRow, bool checked)> onCheck = {};
        QVector<MenuItem> menu = {};
        QString menuName = {};
        QString toolTip = {};
        // While the grid has the focus, a wheel step moves its current row as an arrow key does.
        bool wheelMovesRow = false;
        // Instead of a group box: a tab control of this name, the grid on its first tab
        // (groupName, groupCaption); the further tabs (name, title) are empty and hidden.
        QString tabsName = {};
        QVector<QPair<QString, QString>> hiddenTabs = {};
    };

    // The lines of the list's current row, in a second grid below it.
    struct Detail
    {
        Grid grid;
        QString statement; // takes :parameter
        QString parameter;
        QString masterField; // of the list's current row
        // Also when a row of the list is clicked (else once per query, for the first row).
        bool followsClick = false;
        // A row under the grid: the hint, then buttons for what is done with the lines.
        QString hint = {};
        QVector<Button> buttons = {};
    };

    enum class Export { GridToFile, DataSetToXls };

    struct Page
    {
        QString title; // the tab's title; empty on a screen without tabs
        QString groupName = QStringLiteral("GroupBox1");
        // The filter area: a group box with this caption, or a plain area when empty.
        QString groupCaption = QStringLiteral("查询条件");
        QVector<Box> boxes;
        // The buttons; none given: "查询" BitBtn1, "导出Excel" BitBtn5, "返回" BitBtn6.
        QVector<Button> buttons;
        bool buttonsOnOwnRow = false;
        // Buttons of a row of their own between the filter area and the list.
        QVector<Button> tools = {};
        QString hint = {};     // a red hint after the buttons
        QString hintName = {}; // its object name

        Grid list;
        QString listHead; // "select * from w_ysmxb where cphm like :cphm escape '\\' "
        QString listTail; // " order by djh,iid "
        // Once the boxes are converted, before the list is opened.
        Action beforeQuery = {};
        // A condition every statement of the page carries: line, parameter, text value.
        QString fixedLine = {}, fixedParameter = {}, fixedValue = {};

        // Totals with the same conditions, shown in status-bar panels.
        QString totalHead = {};
        QString statusName = QStringLiteral("sb1");
        QStringList panelCaptions = {};
        QVector<QPair<int, QString>> totals = {}; // panel, field of the totals statement

        Export exportKind = Export::GridToFile;
        std::shared_ptr<Detail> detail = {};
        // After the list is open (and its detail shown).
        Action afterQuery = {};
        // A click on a list row, instead of the detail's own following.
        std::function<void(ListScreen &screen, int queryRow)> rowClicked = {};
    };

    struct Description
    {
        QString formName; // "Formclyscx"
        QString caption;
        QVector<Page> pages;
        // Run the first page's query whenever the focus comes into its filter area from
        // elsewhere on the screen.
        bool queriesOnGroupEnter = false;
        // When first shown, after the default filters and before the first query.
        Action onShow = {};
    };

    // The boxes "<caption> [from] 到 [to]" over a date column, bound as :rq0 and :rq1, each with
    // its date picker; a pick moves on to the next box, the last to `next`.
    static QVector<Box> dateRange(const QString &caption,
                                  const QString &column,
                                  const QString &from,
                                  const QString &fromPicker,
                                  const QString &to,
                                  const QString &toPicker,
                                  const QString &next,
                                  int daysBack = 90);
    // The same over the boxes most lists name Edit2 and Edit3, with the pickers BitBtn7 and
    // BitBtn8.
    static QVector<Box> dateRange(const QString &caption,
                                  const QString &column,
                                  const QString &next,
                                  int daysBack = 90);

    // The parties and dates of a waybill or bill list: "<consignee> [Edit1]" bound in the
    // statement head, "登记日期从 [Edit2] 到 [Edit3]" over drq (pickers BitBtn7 and BitBtn8, on to
    // Edit4), and "<consignor> [Edit4]", a text its column contains. A party with a pick action
    // has its picker: BitBtn9 for the consignee, BitBtn10 for the consignor.
    struct Parties
    {
        QString consigneeCaption, consigneeColumn; // "收货单位", "shdw"
        QString consignorCaption, consignorColumn; // "发货单位", "fhdw"
        Action pickConsignee = {}, pickConsignor = {};
        int daysBack = 90;
    };
    static QVector<Box> partiesAndDates(const Parties &parties);

    // The date boxes Edit2 and Edit4 over the column (pickers BitBtn2 and BitBtn3, on to Edit6),
    // out of sight: the list always covers the last 180 days.
    static QVector<Box> hiddenLastHalfYear(const QString &caption, const QString &column);

    explicit ListScreen(Description description, QWidget *parent = nullptr);
    ~ListScreen() override;

    const Description &description() const { return m_description; }

    // The screen's widgets by their names; throws Error for a name the screen lacks.
    QLineEdit *edit(const QString &name) const;
    QComboBox *combo(const QString &name) const;
    QPushButton *button(const QString &name) const;
    QCheckBox *checkBox(const QString &name) const;
    PickerButton *picker(const QString &name) const;
    DataGrid *grid(const QString &name) const;
    StatusPanels *statusPanels(const QString &name) const;
    QGroupBox *group(const QString &name) const;
    QMenu *menu(const QString &name) const;
    QAction *menuItem(const QString &name) const;
    // The page control pg1; nullptr on a screen without tabs.
    QTabWidget *pages() const { return m_pageControl; }

    // The screen's own datasets: the list of a page and its detail (nullptr without one).
    Query *list(int page = 0) const { return m_pageWidgets[page].rows; }
    Query *detail(int page = 0) const { return m_pageWidgets[page].lines; }
    // A statement of the screen's own on the business database, made on first use and kept
    // with the screen, so that an action run again and again prepares it once.
    Query &statement(const QString &name);
    // True while the page's list is open and shows a row.
    bool hasRows(int page = 0) const;
    // A field of the list's current row; empty when the list shows none.
    QString currentText(const QString &field, int page = 0) const;
    // The number of the row clicked last in the list, kept by the screen that showed it, so that
    // each open list returns to its own after an editor or a requery; empty until one is.
    void setClickedNumber(const QString &number) { m_clickedNumber = number; }
    QString clickedNumber() const { return m_clickedNumber; }

    // The buttons' operations for one page.
    void runQuery(int page = 0);
    // The list's rows read again as the last search left them; a list never searched stays empty.
    void rereadList();
    void exportRows(int page = 0);
    // Runs what the named button or menu item does, without the guard of a click: errors reach
    // the caller.
    void run(const QString &name);
    // Shows the detail lines of a master value (the detail statement's parameter).
    void showDetail(const QString &masterValue, int page = 0);

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent *event) override;

private:
    struct PageWidgets
    {
        Query *rows = nullptr;
        Query *lines = nullptr;
        QGroupBox *group = nullptr;
        DataGrid *grid = nullptr;
        StatusPanels *status = nullptr;
        DataGrid *detailGrid = nullptr;
    };
    struct Condition
    {
        QString line;
        std::function<void(Query &)> bind;
    };

    QWidget *buildPage(int page, QWidget *parent);
    QWidget *buildFilters(int page, QWidget *parent);
    QAbstractButton *buildButton(int page, const Button &button, QWidget *parent);
    Query *ownDataset(const QString &name);
    DataGrid *buildGrid(const Grid &grid, Query *rows, QWidget *parent, QBoxLayout *layout);
    void attachPicker(const Box &box);
    QVector<Condition> conditions(const Page &page) const;
    void pickFromList(const Box &box);
    void detailFirstRow(int page);
    void rowClicked(int page, int queryRow);
    void focusChanged(QWidget *old, QWidget *now);
    std::function<void()> actionOf(int page, const Button &button);
    template<typename T>
    T *named(const QString &name) const;

    Description m_description;
    QVector<PageWidgets> m_pageWidgets;
    QTabWidget *m_pageControl = nullptr;
    // The totals run on the screen's own statement.
    Query *m_totals = nullptr;
    QHash<QString, std::function<void()>> m_actions;
    QHash<QString, Query *> m_statements;
    QVector<QMetaObject::Connection> m_connections;
    QString m_clickedNumber;
};

// The dispatch station filter's item that means every station.
extern const QString allStations;

// Fills a station filter: "所有", then every dispatch station. An operator of one station finds
// that station chosen and the box locked (a station that no longer exists leaves it empty); an
// operator of "所有" may choose any.
void fillStationFilter(QComboBox *box);
