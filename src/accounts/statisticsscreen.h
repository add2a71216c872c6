#pragma once

#include "frame/childscreen.h"
#include "platform/grid/datagrid.h"

#include <QStatusBar>
#include <functional>
#include <memory>

class LookupDialog;
class PickerButton;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class Query;

// A status bar of fixed panels ("合计维修金额", the sum, ...), as the statistics screens show
// their totals.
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

// The read-only statistics screens. Each is this class with a description of its own: per page
// the criteria boxes, the statements, the grid, the totals and the export; the screen builds the
// form, fills the default criteria when shown, builds each query line by line from the boxes that
// hold text, and shows the totals as grid footers or in status-bar panels.
class StatisticsScreen : public ChildScreen
{
    Q_OBJECT
public:
    // A search over the shared query qty whose row the operator picks in a lookup dialog.
    struct ListLookup
    {
        QString statement;      // with the parameters below
        QStringList parameters; // each bound to "%" + box + "%"
        QString field;          // copied into the box on a choice
        std::function<std::unique_ptr<LookupDialog>(QWidget *owner)> dialog;
    };

    struct Box
    {
        enum Kind {
            Plate,    // the plate condition of the statement head, "%" + box + "%"
            DateFrom, // line with the box's date
            DateTo,   // line with the day after the box's date, so the whole day is in
            Equal,    // line with the box's text
            Contains, // line with "%" + box + "%"
            Year,     // line with the box's whole number
            Month     // a month list ("所有", "1" to "12"); "所有" adds nothing
        };
        enum Picker { NoPicker, DatePicker, VehiclePicker, ListPicker };

        Kind kind;
        QString name;    // "Edit1", "cbyf"
        QString caption; // "车牌号"
        QString line;    // " and djrq>= :rq0 "; empty for the plate
        QString parameter;
        Picker picker = NoPicker;
        QString pickerName = {}; // "BitBtn9"
        QString focusAfter = {}; // the box that takes the focus after a pick; empty: not moved
        ListLookup lookup = {};  // ListPicker
    };

    // A second grid below the list that shows the rows of the list's first row, filled once per
    // query.
    struct Detail
    {
        QString groupName;
        QString groupCaption;
        QString gridName;
        Query *query = nullptr;
        QVector<GridColumn> columns;
        QString statement;   // takes :parameter
        QString masterField; // of the list's current row
        QString parameter;
    };

    enum class Export { GridToFile, DataSetToXls };

    struct Page
    {
        QString title; // the tab's title; empty on a screen without tabs
        QString groupName = QStringLiteral("GroupBox1");
        QVector<Box> boxes;
        QString queryButton = QStringLiteral("BitBtn1");
        QString exportButton = QStringLiteral("BitBtn5");
        QString closeButton = QStringLiteral("BitBtn6");

        QString gridName = QStringLiteral("dbgrid1");
        Query *list = nullptr;
        QVector<GridColumn> columns;
        bool wholeRows = true;
        QString listHead; // "select * from w_ysmxb where cphm like :cphm escape '\\' "
        QString listTail; // " order by djh,iid "
        // A condition every statement of the page carries: line, parameter, text value.
        QString fixedLine, fixedParameter, fixedValue;

        // Totals on qsum with the same conditions, shown in status-bar panels.
        QString totalHead;
        QString statusName = QStringLiteral("sb1");
        QStringList panelCaptions;
        QVector<QPair<int, QString>> totals; // panel, field of qsum

        Export exportKind = Export::GridToFile;
        std::shared_ptr<Detail> detail;
    };

    struct Description
    {
        QString formName; // "Formclyscx"
        QString caption;
        QVector<Page> pages;
        // Run the first page's query whenever the focus comes into its criteria group from
        // elsewhere on the screen.
        bool queriesOnGroupEnter = false;
    };

    explicit StatisticsScreen(Description description, QWidget *parent = nullptr);
    ~StatisticsScreen() override;

    const Description &description() const { return m_description; }

    // The screen's widgets by their names; throws Error for a name the screen lacks.
    QLineEdit *edit(const QString &name) const;
    QComboBox *combo(const QString &name) const;
    QPushButton *button(const QString &name) const;
    PickerButton *picker(const QString &name) const;
    DataGrid *grid(const QString &name) const;
    StatusPanels *statusPanels(const QString &name) const;
    QGroupBox *group(const QString &name) const;
    // The page control pg1; nullptr on a screen without tabs.
    QTabWidget *pages() const { return m_pageControl; }

    // The buttons' operations for one page.
    void runQuery(int page);
    void exportRows(int page);

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent *event) override;

private:
    struct PageWidgets
    {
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
    void attachPicker(const Box &box);
    QVector<Condition> conditions(const Page &page) const;
    void pickVehicle(const Box &box);
    void pickFromList(const Box &box);
    void refreshDetail(int page);
    void focusChanged(QWidget *old, QWidget *now);
    template<typename T>
    T *named(const QString &name) const;

    Description m_description;
    QVector<PageWidgets> m_pageWidgets;
    QTabWidget *m_pageControl = nullptr;
    QVector<QMetaObject::Connection> m_connections;
};
