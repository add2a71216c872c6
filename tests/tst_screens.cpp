// Every screen the main window opens, opened for real in a main window of a 1280x800 desktop:
// what its boxes can show, its title, and the program's own icon and background.

#include "accounts/formxzysk.h"
#include "admin/userdialogs.h"
#include "app/screens.h"
#include "common/datepicker.h"
#include "frame/commandregistry.h"
#include "frame/formmain.h"
#include "frame/loginfm.h"
#include "frame/programicon.h"
#include "freight/formxzfhd.h"
#include "freight/formxztyd.h"
#include "logistics/formrkxg.h"
#include "logistics/formxzrk.h"
#include "logisticsfixture.h"
#include "masterdata/editdialogs.h"
#include "masterdata/lookups.h"
#include "platform/grid/datagrid.h"
#include "platform/ui/application.h"
#include "platform/ui/boxlimit.h"
#include "platform/ui/boxwidth.h"
#include "platform/ui/pickerbutton.h"
#include "support/fakeprompter.h"
#include "support/testenv.h"
#include "support/windows.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTest>
#include <memory>

namespace {

// A maximised main window on a 1280x800 desktop whose task bar takes 40 pixels.
const QSize desktopWindow(1280, 760);

// The text a box or column is meant to hold, by what the screen says it holds: a date, a year,
// an amount, a plate, a telephone of 20 digits or a document number whole; a part of a name to
// search for in 10 Chinese characters; anything else a name of 15 Chinese characters.
QString sampleOf(ui::BoxContent content)
{
    switch (content) {
    case ui::BoxContent::Date:
        return QStringLiteral("2026-12-31");
    case ui::BoxContent::Year:
        return QStringLiteral("2026");
    case ui::BoxContent::Amount:
        return QStringLiteral("-999999.99");
    case ui::BoxContent::Plate:
        return QStringLiteral("京AD12345挂");
    case ui::BoxContent::Telephone:
        return QStringLiteral("05718888888888888888");
    case ui::BoxContent::Code:
        return QStringLiteral("TY2612120700001");
    case ui::BoxContent::Search:
        return QString(10, QChar(0x6C49)); // 汉
    case ui::BoxContent::Items:
        return QString();
    case ui::BoxContent::Name:
        break;
    }
    return QString(15, QChar(0x6C49));
}

// A box that says nothing holds a name; a password box its longest password, as the box shows
// it. A drop-down list shows its widest item.
QString sampleFor(const QWidget *box)
{
    const auto *edit = qobject_cast<const QLineEdit *>(box);
    if (!ui::boxContent(box) && edit && edit->echoMode() == QLineEdit::Password
        && ui::boxLimit(edit).isText()) {
        const QChar dot(
            edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit));
        return QString(ui::boxLimit(edit).length, dot);
    }
    return sampleOf(ui::boxContent(box).value_or(ui::BoxContent::Name));
}

// Pixels a line edit has for its text, with its picker button (if any) shown.
int textRoom(const QLineEdit *edit)
{
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    option.lineWidth
        = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
    const QRect contents
        = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    int right = edit->textMargins().right();
    if (const auto *picker = edit->findChild<PickerButton *>(QString(), Qt::FindDirectChildrenOnly))
        right = qMax(right, picker->width());
    // Qt keeps two pixels free on each side of the text.
    return contents.width() - edit->textMargins().left() - right - 4;
}

int textRoom(const QComboBox *combo)
{
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.rect = combo->rect();
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    const QRect field = combo->style()->subControlRect(
        QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    return field.width() - 4;
}

// The caption that labels a box, to name it in a failure.
QString captionOf(const QWidget *box)
{
    for (const QLabel *label : box->window()->findChildren<QLabel *>()) {
        if (label->buddy() == box)
            return label->text();
    }
    return QString();
}

bool isPartOfAnotherBox(const QWidget *widget)
{
    const QWidget *parent = widget->parentWidget();
    return qobject_cast<const QComboBox *>(parent)
           || qobject_cast<const QAbstractSpinBox *>(parent);
}

// "<name>: <room> px for "<text>" (<needed> px)" when the room is short of the text's width.
QStringList shortRoom(const QString &name, int room, const QString &text, const QFontMetrics &font)
{
    const int needed = font.horizontalAdvance(text);
    if (room >= needed)
        return {};
    return {
        QStringLiteral("%1: %2 px for \"%3\" (%4 px)").arg(name).arg(room).arg(text).arg(needed)};
}

// What is wrong with a grid column that says what it holds: a cell narrower than that, or, in a
// plain grid (a lookup), a column the operator has to scroll to.
QStringList columnFaults(const DataGrid *grid, int index)
{
    const GridColumn &column = grid->columns().at(index);
    const QTableView *view = grid->view();
    if (view->isColumnHidden(index) || !column.content)
        return {};
    const QHeaderView *header = view->horizontalHeader();
    const QString name
        = QStringLiteral("%1 column %2 \"%3\"").arg(grid->objectName(), column.field, column.title);
    // The view draws a cell's text between margins inside the grid line, and elides the rest.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const int room = header->sectionSize(index) - (view->showGrid() ? 1 : 0) - 2 * margin;
    QStringList faults = shortRoom(name, room, sampleOf(*column.content), view->fontMetrics());
    if (grid->mode() == DataGrid::Mode::Plain
        && header->sectionViewportPosition(index) + header->sectionSize(index)
               > view->viewport()->width())
        faults << name + QStringLiteral(" lies beyond the grid's right edge");
    return faults;
}

// What is wrong with the boxes and grid columns the operator sees now; empty when nothing is.
// The visible area is in the coordinates of the boxes' window.
QStringList narrowBoxes(QWidget *screen, const QRect &visibleArea)
{
    QStringList faults;
    const auto check = [&](QWidget *box, int room, const QString &needs) {
        const QString name = QStringLiteral("%1 \"%2\"").arg(box->objectName(), captionOf(box));
        faults << shortRoom(name, room, needs, box->fontMetrics());
        const QRect shown(box->mapTo(box->window(), QPoint(0, 0)), box->size());
        if (!visibleArea.contains(shown))
            faults << QStringLiteral("%1 lies outside the window").arg(name);
    };
    for (QLineEdit *edit : screen->findChildren<QLineEdit *>()) {
        if (edit->isVisibleTo(screen) && !isPartOfAnotherBox(edit))
            check(edit, textRoom(edit), sampleFor(edit));
    }
    for (QComboBox *combo : screen->findChildren<QComboBox *>()) {
        if (!combo->isVisibleTo(screen))
            continue;
        QString widest = combo->isEditable() ? sampleFor(combo) : QString();
        // A typed choice needs no more room than the list's own items, unless the screen says
        // otherwise.
        if (!ui::boxContent(combo))
            widest.clear();
        for (int i = 0; i < combo->count(); ++i) {
            const QString item = combo->itemText(i);
            if (combo->fontMetrics().horizontalAdvance(item)
                > combo->fontMetrics().horizontalAdvance(widest))
                widest = item;
        }
        check(combo, textRoom(combo), widest);
    }
    for (const DataGrid *grid : screen->findChildren<DataGrid *>()) {
        for (int column = 0; grid->isVisibleTo(screen) && column < grid->columns().size(); ++column)
            faults << columnFaults(grid, column);
    }
    return faults;
}

} // namespace

class TestScreens : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void boxesShowWhatTheyHold_data();
    void boxesShowWhatTheyHold();
    void dialogBoxesShowWhatTheyHold_data();
    void dialogBoxesShowWhatTheyHold();
    void columnsShowWhatTheyHold_data();
    void columnsShowWhatTheyHold();
    void childScreensOpenMaximised_data();
    void childScreensOpenMaximised();
    void loginDialogEndsWithItsHints();
    void titlesAreTheCaptions_data();
    void titlesAreTheCaptions();
    void programHasItsOwnIcon();
    void backgroundHasNoStaleBlock();

private:
    QWidget *open(const QString &command);

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<FakePrompter> m_fake;
    std::unique_ptr<TFormmain> m_main;
    int m_escapedBefore = 0;
};

void TestScreens::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
    // An operator of every station: no filter box is locked.
    logisticstest::logIn(QStringLiteral("所有"));
    logisticstest::seedMasterData(*m_env);
    m_env->exec("insert into x_bzfsb (bzfs) values ('北京站')");
    m_env->exec("insert into x_cxmcb (cxmc) values ('厢式')");
    m_env->exec("insert into x_cxmcb (cxmc) values ('冷藏保温厢式货车')");
    registerScreens();
    setProgramIcon();
    m_main = std::make_unique<TFormmain>();
    m_main->setGeometry(QRect(QPoint(0, 0), desktopWindow));
    m_main->show();
    m_main->Timer1->stop();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
}

void TestScreens::init()
{
    m_fake = std::make_unique<FakePrompter>();
    m_escapedBefore = QuenlorApplication::escapedErrors();
}

void TestScreens::cleanup()
{
    m_main->CloseOtherForms();
    settle();
    QCOMPARE(QuenlorApplication::escapedErrors(), m_escapedBefore);
    QVERIFY2(m_fake->unexpected.isEmpty(), qPrintable(m_fake->unexpected.join('\n')));
    QVERIFY2(m_fake->boxes.isEmpty(), qPrintable(m_fake->texts().join('\n')));
    m_fake.reset();
}

void TestScreens::cleanupTestCase()
{
    m_main.reset();
    m_env.reset();
}

QWidget *TestScreens::open(const QString &command)
{
    QWidget *screen = m_main->OpenScreen(command);
    settle();
    return screen;
}

void TestScreens::boxesShowWhatTheyHold_data()
{
    QTest::addColumn<QString>("command");
    registerScreens();
    for (const QString &command : frame::registeredScreens())
        QTest::newRow(qPrintable(command)) << command;
}

void TestScreens::boxesShowWhatTheyHold()
{
    QFETCH(QString, command);
    QWidget *screen = open(command);
    QVERIFY(screen);
    const QRect area(m_main->mdiArea->viewport()->mapTo(m_main.get(), QPoint(0, 0)),
                     m_main->mdiArea->viewport()->size());
    QStringList faults = narrowBoxes(screen, area);
    // Every page of a page control, in turn.
    for (QTabWidget *pages : screen->findChildren<QTabWidget *>()) {
        for (int page = 1; page < pages->count(); ++page) {
            pages->setCurrentIndex(page);
            settle();
            for (const QString &fault : narrowBoxes(screen, area))
                faults << pages->tabText(page) + ": " + fault;
        }
    }
    if (!faults.isEmpty())
        faults << QStringLiteral("screen needs %1 px, the area has %2 px")
                      .arg(screen->parentWidget()->minimumSizeHint().width())
                      .arg(area.width());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
}

using DialogFactory = std::function<QDialog *()>;
Q_DECLARE_METATYPE(DialogFactory)

// The editors, the add dialogs of the master-data screens, the lookups, the date picker and the
// operator dialogs, each at its own size.
void TestScreens::dialogBoxesShowWhatTheyHold_data()
{
    QTest::addColumn<DialogFactory>("create");
    QTest::newRow("logistics bill") << DialogFactory([] { return new TFormxzrk; });
    QTest::newRow("line change") << DialogFactory([] { return new TFormrkxg(nullptr); });
    // Reset while open, as after a save: the drop-down lists are filled again.
    QTest::newRow("waybill") << DialogFactory([] {
        auto *editor = new TFormxztyd;
        editor->show();
        editor->BitBtn1Click();
        return editor;
    });
    QTest::newRow("dispatch note") << DialogFactory([] { return new TFormxzfhd; });
    QTest::newRow("receipt") << DialogFactory([] { return new TFormxzysk; });
    QTest::newRow("vehicle") << DialogFactory([] { return new TFormxzcl(nullptr); });
    QTest::newRow("unit") << DialogFactory([] { return new TFormxzwdcl(nullptr); });
    QTest::newRow("goods name") << DialogFactory([] { return new TFormxzhwmc(nullptr); });
    QTest::newRow("goods name change") << DialogFactory([] { return new TFormxghwmc(nullptr); });
    QTest::newRow("station") << DialogFactory([] { return new TFormxzjsaddr(nullptr); });
    QTest::newRow("dispatch station") << DialogFactory([] { return new TFormxzksdz(nullptr); });
    QTest::newRow("employee") << DialogFactory([] { return new TFormxzyg(nullptr); });
    QTest::newRow("vehicle lookup") << DialogFactory([] { return new TFormdcld; });
    QTest::newRow("unit lookup") << DialogFactory(
        [] { return new TFormdcdwxx(UnitKind::Consignee); });
    QTest::newRow("goods lookup") << DialogFactory([] { return new TFormdchwxx; });
    QTest::newRow("date picker") << DialogFactory([] { return new TBrDateForm; });
    QTest::newRow("password") << DialogFactory([] { return new TDialogfm; });
    QTest::newRow("password change") << DialogFactory([] { return new Tmmlr1_fm; });
    QTest::newRow("operator name") << DialogFactory([] { return new TFormxgxm; });
    QTest::newRow("operator station") << DialogFactory([] {
        auto *dialog = new TFormxgzdmc;
        dialog->ComboBox2->addItems(stationChoices());
        return dialog;
    });
}

void TestScreens::dialogBoxesShowWhatTheyHold()
{
    QFETCH(DialogFactory, create);
    std::unique_ptr<QDialog> dialog(create());
    dialog->show();
    settle();
    QVERIFY(dialog->width() <= desktopWindow.width());
    // A dialog of fixed size squeezes what it cannot hold.
    QVERIFY2(dialog->width() >= dialog->minimumSizeHint().width(),
             qPrintable(QStringLiteral("%1 px wide, its boxes need %2 px")
                            .arg(dialog->width())
                            .arg(dialog->minimumSizeHint().width())));
    const QStringList faults = narrowBoxes(dialog.get(), dialog->rect());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
}

// The columns that hold names, telephones, plates and numbers, in the lookups (each at its own
// size) and in the screens (in the main window).
void TestScreens::columnsShowWhatTheyHold_data()
{
    QTest::addColumn<QString>("where"); // a screen command or a lookup's form
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("field");
    QTest::addColumn<ui::BoxContent>("holds");
    using Holds = ui::BoxContent;
    const struct
    {
        const char *where, *grid, *field;
        Holds holds;
    } rows[] = {
        {"Formdcld", "DBGrid1", "cphm", Holds::Plate},
        {"Formdcld", "DBGrid1", "czxm", Holds::Name},
        {"Formdcld", "DBGrid1", "lxdh", Holds::Telephone},
        {"Formdcdwxx", "DBGrid1", "dwmc", Holds::Name},
        {"Formdcdwxx", "DBGrid1", "lxdh", Holds::Telephone},
        {"Formdcdwxx", "DBGrid1", "addr", Holds::Name},
        {"Formdchwxx", "DBGrid1", "hwmc", Holds::Name},
        {"TFormjsaddrgl", "dbgrid1", "jsaddr", Holds::Name},
        {"TFormksaddrgl", "dbgrid1", "bzfs", Holds::Name},
        {"TFormclxxgl", "dbgrid1", "czxm", Holds::Name},
        {"TFormclxxgl", "dbgrid1", "lxdh", Holds::Telephone},
        {"TFormwdclgl", "dbgrid1", "dwmc", Holds::Name},
        {"TFormwdclgl", "dbgrid1", "lxdh", Holds::Telephone},
        {"TFormhwmcgl", "dbgrid1", "hwmc", Holds::Name},
        {"TFormygcx", "DBGrid1", "lxdh", Holds::Telephone},
        {"TFormrkgl", "dbgrid3", "sgdh", Holds::Code},
        {"TFormrkgl", "dbgrid3", "ddbh", Holds::Code},
        {"TFormrkgl", "dbgrid3", "lxdh", Holds::Telephone},
    };
    for (const auto &row : rows)
        QTest::addRow("%s %s", row.where, row.field)
            << QString::fromLatin1(row.where) << QString::fromLatin1(row.grid)
            << QString::fromLatin1(row.field) << row.holds;
}

void TestScreens::columnsShowWhatTheyHold()
{
    QFETCH(QString, where);
    QFETCH(QString, grid);
    QFETCH(QString, field);
    QFETCH(ui::BoxContent, holds);
    std::unique_ptr<QDialog> lookup;
    QWidget *window = nullptr;
    if (where == QLatin1String("Formdcld"))
        lookup = std::make_unique<TFormdcld>();
    else if (where == QLatin1String("Formdcdwxx"))
        lookup = std::make_unique<TFormdcdwxx>(UnitKind::Consignee);
    else if (where == QLatin1String("Formdchwxx"))
        lookup = std::make_unique<TFormdchwxx>();
    if (lookup) {
        lookup->show();
        settle();
        window = lookup.get();
    } else {
        window = open(where);
    }
    QVERIFY(window);
    auto *dataGrid = window->findChild<DataGrid *>(grid);
    QVERIFY(dataGrid);
    const int column = dataGrid->columnIndex(field);
    QVERIFY(column >= 0);
    // The screen says so, and the column is as wide as that.
    QCOMPARE(dataGrid->columns().at(column).content, std::optional<ui::BoxContent>(holds));
    const QStringList faults = columnFaults(dataGrid, column);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
}

void TestScreens::childScreensOpenMaximised_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("maximised");
    registerScreens();
    for (const QString &command : frame::registeredScreens()) {
        // The support page alone has a fixed size of its own.
        QTest::newRow(qPrintable(command)) << command << (command != QLatin1String("TFormzxbz"));
    }
}

void TestScreens::childScreensOpenMaximised()
{
    QFETCH(QString, command);
    QFETCH(bool, maximised);
    QWidget *screen = open(command);
    QVERIFY(screen);
    auto *window = qobject_cast<QMdiSubWindow *>(screen->parentWidget());
    QVERIFY(window);
    QCOMPARE(window->isMaximized(), maximised);
    if (maximised)
        QCOMPARE(window->size(), m_main->mdiArea->viewport()->size());
}

void TestScreens::titlesAreTheCaptions_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("caption");
    const char *const captions[][2] = {
        {"TFormjsaddrgl", "发站到达站和中转站管理"},
        {"TFormksaddrgl", "包装方式设置"},
        {"TFormclxxgl", "车辆/驾驶员信息管理"},
        {"TFormwdclgl", "收发货单位设置"},
        {"TFormhwmcgl", "货物名称管理"},
        {"TFormsfxmgl", "付款方式/结算方式设置"},
        {"TFormjjgl", "交接方式设置"},
        {"TFormcxgl", "车型名称设置管理"},
        {"TFormygcx", "员工信息查询"},
        {"TFormqtcs", "打印报表抬头名称设置"},
        {"Tuserfm", "用户管理"},
        {"Tyhsqglfm", "用户授权管理"},
        {"TFormxtcsh", "系统初始化"},
        {"TFormzxbz", "在线技术支持"},
        {"TFormrkgl", "物流单管理"},
        {"TFormtydcx", "物流单明细"},
        {"Tformtydgl", "托运单管理"},
        {"TFormfhdgl", "装车发货管理"},
        {"TFormhdgl", "回单管理"},
        {"TFormhwztcx", "货物状态查询"},
        {"TFormclzccx", "车辆支出统计"},
        {"TFormysyskgl", "运输应收款管理"},
        {"TFormkhysktj", "运费查询统计(对账)"},
        {"TFormkhhkmx", "运费收款明细查询"},
        {"TFormclyscx", "车辆运输查询"},
        {"TFormclllcx", "利润查询统计"},
        {"TFormsjgzcx", "按车牌号查询工资"},
        {"TFormwdhcmx", "外调回车明细查询"},
        {"TFormclwxcx", "车辆维修查询统计(按车牌号和维修厂)"},
        {"TFormclwxcxgys", "车辆维修查询(按供应商查询)"},
    };
    for (const auto &[command, caption] : captions)
        QTest::newRow(command) << QString::fromUtf8(command) << QString::fromUtf8(caption);
}

void TestScreens::titlesAreTheCaptions()
{
    QFETCH(QString, command);
    QFETCH(QString, caption);
    // No display name, which the window system would add to every title.
    QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    QCOMPARE(m_main->windowTitle(), QStringLiteral("Quenlor"));
    QWidget *screen = open(command);
    QVERIFY(screen);
    QCOMPARE(screen->windowTitle(), caption);
    QCOMPARE(screen->parentWidget()->windowTitle(), caption);
    // A maximised child window shares the main window's frame, as child windows do there:
    // "Quenlor - [caption]", and only while it is open.
    if (screen->parentWidget()->isMaximized())
        QCOMPARE(m_main->windowTitle(), QStringLiteral("Quenlor - [%1]").arg(caption));
    else
        QCOMPARE(m_main->windowTitle(), QStringLiteral("Quenlor"));
    m_main->CloseOtherForms();
    settle();
    QCOMPARE(m_main->windowTitle(), QStringLiteral("Quenlor"));
}

void TestScreens::programHasItsOwnIcon()
{
    const QIcon icon = programIcon();
    QVERIFY(!icon.isNull());
    for (int size : {16, 32, 48, 256})
        QVERIFY2(icon.availableSizes().contains(QSize(size, size)),
                 qPrintable(QString::number(size)));
    const QImage own = icon.pixmap(32).toImage();
    QCOMPARE(QApplication::windowIcon().pixmap(32).toImage(), own);
    QWidget *screen = open(QStringLiteral("TFormrkgl"));
    QVERIFY(screen);
    // The main window and the child window both show it (the child's also in the menu bar when
    // maximised).
    QCOMPARE(m_main->windowIcon().pixmap(32).toImage(), own);
    QCOMPARE(screen->parentWidget()->windowIcon().pixmap(32).toImage(), own);
}

void TestScreens::backgroundHasNoStaleBlock()
{
    QWidget *viewport = m_main->mdiArea->viewport();
    const QImage whole = viewport->grab().toImage();
    // Repainting only the part a closed child window uncovered paints it as the whole area is
    // painted.
    const QRect uncovered(viewport->width() / 2, viewport->height() / 2, 200, 150);
    QImage part(viewport->size(), QImage::Format_ARGB32_Premultiplied);
    part.fill(Qt::black);
    viewport->render(&part, uncovered.topLeft(), QRegion(uncovered));
    for (const QPoint &point :
         {uncovered.topLeft(), uncovered.center(), uncovered.bottomRight() - QPoint(1, 1)}) {
        QCOMPARE(part.pixelColor(point).name(), whole.pixelColor(point).name());
    }
}

// A dialog border: the dialog keeps the size its content needs, so no window manager frames it
// with a sizing handle along the bottom, and its last hint is the last thing in it.
void TestScreens::loginDialogEndsWithItsHints()
{
    Tloginfm dialog(m_main.get());
    dialog.Timer1->stop();
    dialog.show();
    settle();
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QCOMPARE(dialog.size(), dialog.sizeHint());
    int lowest = 0;
    for (const QWidget *child : dialog.findChildren<QWidget *>()) {
        if (child->isVisibleTo(&dialog))
            lowest = qMax(lowest, child->mapTo(&dialog, QPoint(0, child->height())).y());
    }
    QCOMPARE(lowest, dialog.Label5->geometry().bottom() + 1);
    QCOMPARE(dialog.height() - lowest, dialog.layout()->contentsMargins().bottom());
}

QTEST_MAIN(TestScreens)
#include "tst_screens.moc"
