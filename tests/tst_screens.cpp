// Every screen the main window opens, opened for real in a main window of a 1280x800 desktop:
// what its boxes can show, its title, and the program's own icon and background.

#include "accounts/formdckh.h"
#include "accounts/formdcpjgys.h"
#include "accounts/formdcwxc.h"
#include "accounts/formdczyxx.h"
#include "accounts/formxzysk.h"
#include "admin/userdialogs.h"
#include "app/screens.h"
#include "common/datepicker.h"
#include "common/listscreen.h"
#include "common/lookupdialog.h"
#include "data/dbhouse.h"
#include "data/fieldlengths.h"
#include "frame/commandregistry.h"
#include "frame/formmain.h"
#include "frame/loginfm.h"
#include "frame/programicon.h"
#include "freight/formdctyd.h"
#include "freight/formhdgl.h"
#include "freight/formxzfhd.h"
#include "freight/formxztyd.h"
#include "logistics/formrkxg.h"
#include "logistics/formxzrk.h"
#include "logisticsfixture.h"
#include "masterdata/editdialogs.h"
#include "masterdata/lookups.h"
#include "masterdata/masterlist.h"
#include "platform/grid/datagrid.h"
#include "platform/sql/querymodel.h"
#include "platform/ui/application.h"
#include "platform/ui/boxlimit.h"
#include "platform/ui/boxwidth.h"
#include "platform/ui/pickerbutton.h"
#include "support/fakeprompter.h"
#include "support/testenv.h"
#include "support/windows.h"

#include <QAbstractProxyModel>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <memory>

namespace {

// A maximised main window on a 1280x800 desktop whose task bar takes 40 pixels.
const QSize desktopWindow(1280, 760);

const QChar chinese(0x6C49); // 汉: as wide as any Chinese character

// A code as wide as codes and hand-written numbers come: the widest upper-case letters with a
// digit after each ("W0M1W2M3…"), wider than digits alone or than the alphabet in turn.
QString codeText(int length)
{
    QString text;
    for (int i = 0; i < length; ++i)
        text += i % 2 == 1 ? QChar(u'0' + (i / 2) % 10) : i % 4 == 0 ? QChar(u'W') : QChar(u'M');
    return text;
}

QString fullNumber(int digits, int decimals)
{
    return QLatin1Char('-') + QString(digits, QLatin1Char('9'))
           + (decimals > 0 ? QLatin1Char('.') + QString(decimals, QLatin1Char('9')) : QString());
}

QString plateText(int length)
{
    return QStringLiteral("粤") + codeText(length - 2) + QStringLiteral("挂");
}

const QString documentNumber = QStringLiteral("CW2612310700001");
const QString day = QStringLiteral("2026-12-31");

// A value of the kind at its full accepted length: Chinese text, a code of letters and digits,
// a telephone's digits, a plate, a number with every digit, a document number or a date.
QString acceptedValue(fieldlengths::Kind kind)
{
    using K = fieldlengths::Kind;
    const FieldLimit limit = fieldlengths::limitOf(kind);
    switch (kind) {
    case K::Telephone:
        return QStringLiteral("0571") + QString(limit.length - 4, QLatin1Char('8'));
    case K::Plate:
        return plateText(limit.length);
    case K::Code:
    case K::OperatorCode:
    case K::OperatorId:
    case K::Password:
    case K::Host:
        return codeText(limit.length);
    case K::Pieces:
    case K::Weight:
    case K::Amount:
        return fullNumber(limit.integerDigits, limit.decimals);
    case K::DocumentNumber:
        return documentNumber;
    case K::Date:
        return day;
    default:
        return QString(limit.length, chinese);
    }
}

// A value of what a box says it holds, where it names no column.
QString valueOf(const ui::BoxContent &content)
{
    using Script = ui::BoxContent::Script;
    switch (content.script) {
    case Script::Chinese:
    case Script::Search:
        break;
    case Script::Code:
        return codeText(content.length);
    case Script::Digits:
        return QString(content.length, QLatin1Char('8'));
    case Script::Number:
        return fullNumber(content.length, content.decimals);
    case Script::Date:
        return day;
    case Script::Year:
        return QStringLiteral("2026");
    case Script::Plate:
        return plateText(content.length);
    case Script::Document:
        return documentNumber;
    case Script::Items:
        return QString();
    }
    return QString(content.length, chinese);
}

bool isRemark(fieldlengths::Kind kind)
{
    using K = fieldlengths::Kind;
    return kind == K::Remark || kind == K::BillRemark || kind == K::Summary;
}

// What a box must show, and the widest it grows for it.
struct Shown
{
    QString value;
    ui::BoxContent widest = ui::widestBox;
};

// A value of the box's column at its accepted length, up to the widest box; a remark as much of
// it as its box shows at once. A box limited without a column: Chinese text or a number of its
// length, a password as the box shows it; a box that only says what it holds: that; any other a
// name.
Shown shownIn(const QWidget *box)
{
    const QString field = fieldlengths::fieldOf(box);
    if (const auto kind = fieldlengths::kindOf(field.section(QLatin1Char('.'), 0, 0),
                                               field.section(QLatin1Char('.'), 1)))
        return {acceptedValue(*kind),
                isRemark(*kind) ? ui::BoxContent::chinese(fieldlengths::remarkShown)
                                : ui::widestBox};
    const FieldLimit limit = ui::boxLimit(box);
    const auto *edit = qobject_cast<const QLineEdit *>(box);
    if (edit && edit->echoMode() == QLineEdit::Password && limit.isText())
        return {QString(limit.length,
                        QChar(char16_t(edit->style()->styleHint(
                            QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit))))};
    if (limit.isNumber())
        return {fullNumber(limit.integerDigits, limit.decimals)};
    if (limit.isText())
        return {QString(limit.length, chinese)};
    return {valueOf(ui::boxContent(box).value_or(ui::BoxContent::chinese(15)))};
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

// "<name>: <room> px for "<text>", <n> px missing" when the room is short of what it must show:
// the text whole, or as much of it as the widest box or column shows.
QStringList shortRoom(const QString &name,
                      int room,
                      const QString &text,
                      const ui::BoxContent &widest,
                      const QFontMetrics &font)
{
    const int needed = qMin(font.horizontalAdvance(text), font.horizontalAdvance(valueOf(widest)));
    if (room >= needed)
        return {};
    const QString shown
        = text.size() > 20
              ? QStringLiteral("%1… (%2 characters)").arg(text.left(10)).arg(text.size())
              : text;
    return {QStringLiteral("%1: %2 px for \"%3\", %4 px missing")
                .arg(name)
                .arg(room)
                .arg(shown)
                .arg(needed - room)};
}

// The table a statement reads: the first named after a "from" outside parentheses.
QString mainTable(QString sql)
{
    static const QRegularExpression inner(QStringLiteral("\\([^()]*\\)"));
    while (sql.contains(inner))
        sql.remove(inner);
    static const QRegularExpression from(QStringLiteral("\\bfrom\\s+(\\w+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    return from.match(sql).captured(1).toLower();
}

const QueryModel *queryModelOf(const QAbstractItemModel *model)
{
    while (const auto *proxy = qobject_cast<const QAbstractProxyModel *>(model))
        model = proxy->sourceModel();
    return qobject_cast<const QueryModel *>(model);
}

// What is wrong with the columns of the grids the operator sees now: a column of a field the
// lengths name, filled with a value of its accepted length, is narrower than that value (or than
// the widest column, past which a cell elides its text); in a lookup a column the operator has to
// scroll to.
QStringList narrowColumns(QWidget *window)
{
    QStringList faults;
    for (const QTableView *view : window->findChildren<QTableView *>()) {
        const QueryModel *model = queryModelOf(view->model());
        if (!view->isVisibleTo(window) || !model)
            continue;
        const auto *grid = qobject_cast<const DataGrid *>(view->parentWidget());
        const QString gridName = grid ? grid->objectName() : view->objectName();
        const QString table = mainTable(model->query()->sql());
        if (table.isEmpty()) {
            faults << window->objectName() + QLatin1Char('.') + gridName
                          + QStringLiteral(" shows no statement: its rows are unknown");
            continue;
        }
        const QHeaderView *header = view->horizontalHeader();
        // The view draws a cell's text between margins inside the grid line.
        const int margin
            = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        for (int index = 0; index < model->columns().size() && index < header->count(); ++index) {
            const QueryModel::Column &column = model->columns().at(index);
            const auto kind = fieldlengths::kindOf(table, column.field);
            if (view->isColumnHidden(index) || !kind)
                continue;
            const QString name
                = QStringLiteral("%1.%2 column %3.%4 \"%5\"")
                      .arg(window->objectName(), gridName, table, column.field, column.title);
            const int room = header->sectionSize(index) - (view->showGrid() ? 1 : 0) - 2 * margin;
            faults << shortRoom(
                name, room, acceptedValue(*kind), ui::widestColumn, view->fontMetrics());
            if (qobject_cast<LookupDialog *>(window)
                && header->sectionViewportPosition(index) + header->sectionSize(index)
                       > view->viewport()->width())
                faults << name + QStringLiteral(" lies beyond the grid's right edge");
        }
    }
    return faults;
}

// What is wrong with the boxes and grid columns the operator sees now; empty when nothing is.
// The visible area is in the coordinates of the boxes' window.
QStringList narrowBoxes(QWidget *screen, const QRect &visibleArea)
{
    QStringList faults;
    const auto check = [&](QWidget *box, int room, const Shown &needs) {
        const QString name = QStringLiteral("%1.%2 \"%3\"")
                                 .arg(screen->objectName(), box->objectName(), captionOf(box));
        faults << shortRoom(name, room, needs.value, needs.widest, box->fontMetrics());
        const QRect shown(box->mapTo(box->window(), QPoint(0, 0)), box->size());
        if (!visibleArea.contains(shown))
            faults << QStringLiteral("%1 lies outside the window").arg(name);
    };
    for (QLineEdit *edit : screen->findChildren<QLineEdit *>()) {
        if (edit->isVisibleTo(screen) && !isPartOfAnotherBox(edit))
            check(edit, textRoom(edit), shownIn(edit));
    }
    for (QComboBox *combo : screen->findChildren<QComboBox *>()) {
        if (!combo->isVisibleTo(screen))
            continue;
        // A list shows its widest item; one that takes typed text its value too.
        Shown widest = combo->isEditable() ? shownIn(combo) : Shown();
        for (int i = 0; i < combo->count(); ++i) {
            const QString item = combo->itemText(i);
            if (combo->fontMetrics().horizontalAdvance(item)
                > combo->fontMetrics().horizontalAdvance(widest.value))
                widest.value = item;
        }
        check(combo, textRoom(combo), widest);
    }
    return faults + narrowColumns(screen);
}

// The boxes whose text is stored or printed and that take any length: a line edit at Qt's
// default of 32,767 characters, a memo without a limit. A list screen's boxes are its filters;
// a box that says it holds a date, a year, a search text or a list's choice is converted,
// searched for or chosen, never stored as typed.
QStringList unlimitedBoxes(QWidget *window)
{
    if (qobject_cast<ListScreen *>(window) || qobject_cast<MasterListScreen *>(window))
        return {};
    // The login's operator code and password are compared with what is stored, never stored
    // themselves: an operator stored by an earlier version with a longer one still logs in.
    static const QStringList compared{QStringLiteral("loginfm.Edit1"),
                                      QStringLiteral("loginfm.Edit2")};
    const auto isFree = [](const QWidget *box) {
        using Script = ui::BoxContent::Script;
        const auto content = ui::boxContent(box);
        return content
               && (content->script == Script::Date || content->script == Script::Year
                   || content->script == Script::Search || content->script == Script::Items);
    };
    QStringList faults;
    const auto check = [&](QWidget *box, bool unlimited) {
        const QString name = window->objectName() + QLatin1Char('.') + box->objectName();
        // A box out of sight is filled by the program only.
        if (unlimited && box->isVisibleTo(window) && !isFree(box) && !compared.contains(name))
            faults << QStringLiteral("%1 \"%2\" takes any length").arg(name, captionOf(box));
    };
    for (QLineEdit *edit : window->findChildren<QLineEdit *>()) {
        if (!edit->isReadOnly() && !isPartOfAnotherBox(edit))
            check(edit,
                  edit->maxLength() == 32767 && !ui::boxLimit(edit).isText()
                      && !ui::boxLimit(edit).isNumber());
    }
    for (QComboBox *combo : window->findChildren<QComboBox *>()) {
        if (combo->isEditable())
            check(combo, combo->lineEdit()->maxLength() == 32767 && !ui::boxLimit(combo).isText());
    }
    for (QPlainTextEdit *memo : window->findChildren<QPlainTextEdit *>()) {
        if (!memo->isReadOnly())
            check(memo, !ui::boxLimit(memo).isText());
    }
    return faults;
}

} // namespace

using DialogFactory = std::function<QDialog *()>;
Q_DECLARE_METATYPE(DialogFactory)

// Every dialog a screen opens: the editors, the add dialogs of the master-data screens, the
// lookups, the pickers, the login and the operator dialogs, each at its own size. A lookup shows
// the rows of its own search.
void addDialogRows()
{
    const auto row
        = [](const char *name) -> QTestData & { return QTest::newRow(name) << QString(); };
    // The editors open on a new document, as their lists open them, with their scratch lines.
    row("logistics bill") << DialogFactory([] {
        auto *editor = new TFormxzrk;
        editor->ini->click();
        return editor;
    });
    row("line change") << DialogFactory([] { return new TFormrkxg(nullptr); });
    // Reset while open, as after a save: the drop-down lists are filled again.
    row("waybill") << DialogFactory([] {
        auto *editor = new TFormxztyd;
        editor->show();
        editor->BitBtn1Click();
        return editor;
    });
    row("dispatch note") << DialogFactory([] {
        auto *editor = new TFormxzfhd;
        editor->BitBtn1Click();
        return editor;
    });
    row("waybill picker") << DialogFactory([] {
        // The dispatch-note editor fills the picker's rows with the waybills in stock.
        dbhouse->qwty->close();
        dbhouse->qwty->setSql(QStringLiteral("select * from x_tyb where hwzt= '在库' "));
        dbhouse->qwty->open();
        return new TFormdctyd;
    });
    row("return state") << DialogFactory([] { return new TFormshsz; });
    row("receipt") << DialogFactory([] { return new TFormxzysk; });
    row("vehicle") << DialogFactory([] { return new TFormxzcl(nullptr); });
    row("unit") << DialogFactory([] { return new TFormxzwdcl(nullptr); });
    row("goods name") << DialogFactory([] { return new TFormxzhwmc(nullptr); });
    row("goods name change") << DialogFactory([] { return new TFormxghwmc(nullptr); });
    row("station") << DialogFactory([] { return new TFormxzjsaddr(nullptr); });
    row("station change") << DialogFactory([] { return new TFormxgzmc(nullptr); });
    row("dispatch station") << DialogFactory([] { return new TFormxzksdz(nullptr); });
    row("settlement method") << DialogFactory([] { return new TFormxzsfxm(nullptr); });
    row("handover method") << DialogFactory([] { return new TFormxzjjfs(nullptr); });
    row("vehicle type") << DialogFactory([] { return new TFormcxmcgl(nullptr); });
    row("employee") << DialogFactory([] { return new TFormxzyg(nullptr); });
    row("vehicle lookup") << DialogFactory([] { return new TFormdcld; });
    row("unit lookup") << DialogFactory([] { return new TFormdcdwxx(UnitKind::Consignee); });
    row("goods lookup") << DialogFactory([] { return new TFormdchwxx; });
    row("customer lookup") << DialogFactory([] { return new TFormdckh; });
    row("repair shop lookup") << DialogFactory([] { return new TFormdcwxc; });
    row("supplier lookup") << DialogFactory([] { return new TFormdcpjgys; });
    row("summary lookup") << DialogFactory([] { return new TFormdczyxx; });
    row("date picker") << DialogFactory([] { return new TBrDateForm; });
    row("login") << DialogFactory([] {
        auto *login = new Tloginfm;
        login->Timer1->stop();
        return login;
    });
    row("password") << DialogFactory([] { return new TDialogfm; });
    row("password change") << DialogFactory([] { return new Tmmlr1_fm; });
    row("operator name") << DialogFactory([] { return new TFormxgxm; });
    row("operator station") << DialogFactory([] {
        auto *dialog = new TFormxgzdmc;
        dialog->ComboBox2->addItems(stationChoices());
        return dialog;
    });
}

// Where the lowest visible control of the dialog ends, in the dialog.
int lowestChildEnd(const QWidget *dialog)
{
    int lowest = 0;
    for (const QWidget *child : dialog->findChildren<QWidget *>()) {
        if (child->isVisibleTo(dialog))
            lowest = qMax(lowest, child->mapTo(dialog, QPoint(0, child->height())).y());
    }
    return lowest;
}

std::unique_ptr<QDialog> showDialog(const DialogFactory &create)
{
    std::unique_ptr<QDialog> dialog(create());
    dialog->show();
    settle();
    if (auto *lookup = qobject_cast<LookupDialog *>(dialog.get()))
        lookup->searchClick();
    return dialog;
}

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
    void storedValuesAreLimited_data();
    void storedValuesAreLimited();
    void childScreensOpenMaximised_data();
    void childScreensOpenMaximised();
    void loginDialogEndsWithItsHints();
    void masterDialogsKeepTheirSize_data();
    void masterDialogsKeepTheirSize();
    void titlesAreTheCaptions_data();
    void titlesAreTheCaptions();
    void programHasItsOwnIcon();
    void backgroundHasNoStaleBlock();

private:
    QWidget *open(const QString &command);
    QWidget *openWithRows(const QString &command);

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
    // A document of each kind, so that every list shows a row and the lines under it.
    m_env->exec("insert into dd_ckhzb (ddbh, khbh, khmc) values ('TY2612120700001', '赵师傅', "
                "'京A12345')");
    m_env->exec("insert into dd_ckmxb (ddbh, shr, spmc) values ('TY2612120700001', '华南商行', "
                "'螺丝')");
    m_env->exec("insert into x_tyb (djh, sgdjh, hwzt, hwmc, shdw, fhdw) values "
                "('TY2612120700002', 'TY2612120700002', '在库', '螺丝', '华南商行', '华东机械厂')");
    m_env->exec("insert into x_fhhzb (djh, cphm) values ('FH2612120700001', '京A12345')");
    m_env->exec("insert into x_fhmxb (djh, hwmc, tydjh) values ('FH2612120700001', '螺丝', "
                "'TY2612120700002')");
    m_env->exec("insert into dd_hkb (zddh, qkdh, khmc, bz) values ('CW2612120700001', "
                "'TY2612120700002', '华东机械厂', '应收款')");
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

// The screen with the rows of its every page, and their lines.
QWidget *TestScreens::openWithRows(const QString &command)
{
    QWidget *screen = open(command);
    if (auto *list = qobject_cast<ListScreen *>(screen)) {
        for (int page = 0; page < list->description().pages.size(); ++page)
            list->runQuery(page);
        settle();
    }
    return screen;
}

void TestScreens::storedValuesAreLimited_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<DialogFactory>("create");
    registerScreens();
    for (const QString &command : frame::registeredScreens())
        QTest::newRow(qPrintable(command)) << command << DialogFactory();
    addDialogRows();
}

// Every box of every screen and dialog whose text is stored or printed takes no more than its
// column holds.
void TestScreens::storedValuesAreLimited()
{
    QFETCH(QString, command);
    QFETCH(DialogFactory, create);
    std::unique_ptr<QDialog> dialog;
    QWidget *window = nullptr;
    if (create) {
        dialog = showDialog(create);
        window = dialog.get();
    } else {
        window = open(command);
    }
    QVERIFY(window);
    const QStringList faults = unlimitedBoxes(window);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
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
    QWidget *screen = openWithRows(command);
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

void TestScreens::dialogBoxesShowWhatTheyHold_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<DialogFactory>("create");
    addDialogRows();
}

void TestScreens::dialogBoxesShowWhatTheyHold()
{
    QFETCH(DialogFactory, create);
    const std::unique_ptr<QDialog> dialog = showDialog(create);
    QVERIFY(dialog->width() <= desktopWindow.width());
    // A dialog of fixed size squeezes what it cannot hold.
    QVERIFY2(dialog->width() >= dialog->minimumSizeHint().width(),
             qPrintable(QStringLiteral("%1 px wide, its boxes need %2 px")
                            .arg(dialog->width())
                            .arg(dialog->minimumSizeHint().width())));
    const QStringList faults = narrowBoxes(dialog.get(), dialog->rect());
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
    const QString alone = QStringLiteral("Quenlor");
    QCOMPARE(m_main->windowTitle(), alone);
    // A maximised child window shares the main window's frame, as child windows do there:
    // "Quenlor - [caption]", and only while it is open.
    const auto titleWith = [&](QWidget *screen) {
        return screen->parentWidget()->isMaximized() ? QStringLiteral("Quenlor - [%1]").arg(caption)
                                                     : alone;
    };
    QPointer<QWidget> screen = open(command);
    QVERIFY(screen);
    QCOMPARE(screen->windowTitle(), caption);
    QCOMPARE(screen->parentWidget()->windowTitle(), caption);
    QCOMPARE(m_main->windowTitle(), titleWith(screen));

    // The command again while its screen is open: the old one closes and a new one opens.
    screen = open(command);
    QVERIFY(screen);
    QCOMPARE(m_main->windowTitle(), titleWith(screen));

    // Closed by its own hand ("返回"), then opened again.
    screen->close();
    settle();
    QVERIFY(!screen);
    QCOMPARE(m_main->windowTitle(), alone);
    screen = open(command);
    QVERIFY(screen);
    QCOMPARE(m_main->windowTitle(), titleWith(screen));

    // Back to the front after another window of the program had it.
    QWidget elsewhere;
    elsewhere.setWindowTitle(QStringLiteral("别处"));
    showActive(&elsewhere, "other window");
    elsewhere.close();
    showActive(m_main.get(), "main window");
    settle();
    QCOMPARE(m_main->windowTitle(), titleWith(screen));

    // Closed by the next command.
    m_main->CloseOtherForms();
    settle();
    QCOMPARE(m_main->windowTitle(), alone);
    screen = open(command);
    QCOMPARE(m_main->windowTitle(), titleWith(screen));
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
    const int lowest = lowestChildEnd(&dialog);
    QCOMPARE(lowest, dialog.Label5->geometry().bottom() + 1);
    QCOMPARE(dialog.height() - lowest, dialog.layout()->contentsMargins().bottom());
}

void TestScreens::masterDialogsKeepTheirSize_data()
{
    QTest::addColumn<DialogFactory>("create");
    QTest::newRow("vehicle") << DialogFactory([] { return new TFormxzcl(nullptr); });
    QTest::newRow("unit") << DialogFactory([] { return new TFormxzwdcl(nullptr); });
    QTest::newRow("goods name") << DialogFactory([] { return new TFormxzhwmc(nullptr); });
    QTest::newRow("goods name change") << DialogFactory([] { return new TFormxghwmc(nullptr); });
    QTest::newRow("station") << DialogFactory([] { return new TFormxzjsaddr(nullptr); });
    QTest::newRow("station change") << DialogFactory([] { return new TFormxgzmc(nullptr); });
    QTest::newRow("dispatch station") << DialogFactory([] { return new TFormxzksdz(nullptr); });
    QTest::newRow("settlement method") << DialogFactory([] { return new TFormxzsfxm(nullptr); });
    QTest::newRow("handover method") << DialogFactory([] { return new TFormxzjjfs(nullptr); });
    QTest::newRow("vehicle type") << DialogFactory([] { return new TFormcxmcgl(nullptr); });
    QTest::newRow("employee") << DialogFactory([] { return new TFormxzyg(nullptr); });
}

// A dialog that can be resized gets a sizing handle from the window manager: a bar with grips
// along its bottom edge. The master-data dialogs keep the size their boxes need, and their
// buttons are the last thing in them.
void TestScreens::masterDialogsKeepTheirSize()
{
    QFETCH(DialogFactory, create);
    const std::unique_ptr<QDialog> dialog = showDialog(create);
    QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
    QCOMPARE(dialog->size(), dialog->sizeHint());
    QVERIFY(!dialog->isSizeGripEnabled());
    QCOMPARE(dialog->height() - lowestChildEnd(dialog.get()),
             dialog->layout()->contentsMargins().bottom());
}

QTEST_MAIN(TestScreens)
#include "tst_screens.moc"
