// Every screen the main window opens, opened for real in a main window of a 1280x800 desktop:
// what its boxes can show, its title, and the program's own icon and background.

#include "accounts/formxzysk.h"
#include "app/screens.h"
#include "frame/commandregistry.h"
#include "frame/formmain.h"
#include "frame/programicon.h"
#include "freight/formxzfhd.h"
#include "freight/formxztyd.h"
#include "logistics/formrkxg.h"
#include "logistics/formxzrk.h"
#include "logisticsfixture.h"
#include "masterdata/editdialogs.h"
#include "platform/ui/application.h"
#include "platform/ui/boxwidth.h"
#include "platform/ui/pickerbutton.h"
#include "support/fakeprompter.h"
#include "support/testenv.h"
#include "support/windows.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTest>
#include <memory>

namespace {

// A maximised main window on a 1280x800 desktop whose task bar takes 40 pixels.
const QSize desktopWindow(1280, 760);

// The text a box is meant to hold, by what the screen says the box holds: a date, a year, an
// amount, a plate, a telephone or a document number whole; a part of a name to search for in
// 10 Chinese characters; anything else (a box that says nothing) a name of 15 Chinese characters.
// A drop-down list shows its widest item.
QString sampleFor(const QWidget *box)
{
    switch (ui::boxContent(box).value_or(ui::BoxContent::Name)) {
    case ui::BoxContent::Date:
        return QStringLiteral("2026-12-31");
    case ui::BoxContent::Year:
        return QStringLiteral("2026");
    case ui::BoxContent::Amount:
        return QStringLiteral("-999999.99");
    case ui::BoxContent::Plate:
        return QStringLiteral("京AD12345挂");
    case ui::BoxContent::Telephone:
        return QStringLiteral("0571-88888888-8888");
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

// What is wrong with the boxes the operator sees now; empty when nothing is. The visible area is
// in the coordinates of the boxes' window.
QStringList narrowBoxes(QWidget *screen, const QRect &visibleArea)
{
    QStringList faults;
    const auto check = [&](QWidget *box, int room, const QString &needs) {
        const QString name = QStringLiteral("%1 \"%2\"").arg(box->objectName(), captionOf(box));
        const int needed = box->fontMetrics().horizontalAdvance(needs);
        if (room < needed)
            faults << QStringLiteral("%1: %2 px for \"%3\" (%4 px)")
                          .arg(name)
                          .arg(room)
                          .arg(needs)
                          .arg(needed);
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

// The editors and the add dialogs of the master-data screens, each at its own size.
void TestScreens::dialogBoxesShowWhatTheyHold_data()
{
    QTest::addColumn<DialogFactory>("create");
    QTest::newRow("logistics bill") << DialogFactory([] { return new TFormxzrk; });
    QTest::newRow("line change") << DialogFactory([] { return new TFormrkxg(nullptr); });
    QTest::newRow("waybill") << DialogFactory([] { return new TFormxztyd; });
    QTest::newRow("dispatch note") << DialogFactory([] { return new TFormxzfhd; });
    QTest::newRow("receipt") << DialogFactory([] { return new TFormxzysk; });
    QTest::newRow("vehicle") << DialogFactory([] { return new TFormxzcl(nullptr); });
    QTest::newRow("unit") << DialogFactory([] { return new TFormxzwdcl(nullptr); });
    QTest::newRow("goods name") << DialogFactory([] { return new TFormxzhwmc(nullptr); });
    QTest::newRow("goods name change") << DialogFactory([] { return new TFormxghwmc(nullptr); });
    QTest::newRow("station") << DialogFactory([] { return new TFormxzjsaddr(nullptr); });
    QTest::newRow("dispatch station") << DialogFactory([] { return new TFormxzksdz(nullptr); });
    QTest::newRow("employee") << DialogFactory([] { return new TFormxzyg(nullptr); });
}

void TestScreens::dialogBoxesShowWhatTheyHold()
{
    QFETCH(DialogFactory, create);
    std::unique_ptr<QDialog> dialog(create());
    dialog->show();
    settle();
    QVERIFY(dialog->width() <= desktopWindow.width());
    const QStringList faults = narrowBoxes(dialog.get(), dialog->rect());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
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

QTEST_MAIN(TestScreens)
#include "tst_screens.moc"
