/*
 * Drives the master-data list screens and their add and change dialogs with Qt Test, checking both
 * what the widgets show and what the tables hold afterwards. Each test builds a TestEnvironment
 * for one database engine and usually seeds rows. It installs a FakePrompter that records every
 * message box and handles each modal dialog through the callbacks registered with onDialog, taken
 * in the order the dialogs open. It then shows a screen by its command name and clicks buttons by
 * object name. Helpers in the anonymous namespace find widgets, fill them from "name=text"
 * settings and read results back through a probe Query on dbhouse's connection. The
 * multi-workstation tests use TwoWorkstations or OverlappingTransaction to check that a later save
 * never writes over an earlier one.
 */
#include "app/screens.h"
#include "data/dbhouse.h"
#include "frame/commandregistry.h"
#include "masterdata/editdialogs.h"
#include "masterdata/masterscreens.h"
#include "platform/error.h"
#include "platform/xls/workbookreader.h"
#include "support/fakeprompter.h"
#include "support/queries.h"
#include "support/sqlverify.h"
#include "support/testenv.h"
#include "support/workstations.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// Builds, without showing it, the list screen for a command name, using a fixed table of nine
// screens. A name outside the table makes value() return an empty std::function, and calling that
// throws std::bad_function_call, so callers must pass one of these names.
std::unique_ptr<MasterListScreen> makeScreen(const QString &command)
{
    // Function-local static, built once on first use. Each entry returns a new screen with no
    // parent, and the unique_ptr below takes ownership of it.
    static const QHash<QString, std::function<MasterListScreen *()>> factories{
        {"TFormksaddrgl", [] { return new TFormksaddrgl; }},
        {"TFormjsaddrgl", [] { return new TFormjsaddrgl; }},
        {"TFormclxxgl", [] { return new TFormclxxgl; }},
        {"TFormwdclgl", [] { return new TFormwdclgl; }},
        {"TFormhwmcgl", [] { return new TFormhwmcgl; }},
        {"TFormsfxmgl", [] { return new TFormsfxmgl; }},
        {"TFormjjgl", [] { return new TFormjjgl; }},
        {"TFormcxgl", [] { return new TFormcxgl; }},
        {"TFormygcx", [] { return new TFormygcx; }},
    };
    return std::unique_ptr<MasterListScreen>(factories.value(command)());
}

// A shown screen: showing it runs its query.
std::unique_ptr<MasterListScreen> showScreen(const QString &command)
{
    auto screen = makeScreen(command);
    // listFilters checks that the query is active straight after show. Tests that read
    // screen->query() right away rely on this call.
    screen->show();
    return screen;
}

// "Edit1=text" or "cbdwmc=收货单位" into the named boxes of a dialog or screen.
void fillBoxes(QWidget *form, const QStringList &settings)
{
    // Each setting is split at its first '='. section(0, 0) gives the object name and section(1)
    // keeps everything after it, so the text may itself contain '='. For example "cbdwmc=收货单位"
    // gives the name cbdwmc and the text 收货单位.
    for (const QString &setting : settings) {
        const QString name = setting.section('=', 0, 0);
        const QString text = setting.section('=', 1);
        QWidget *box = form->findChild<QWidget *>(name);
        // QVERIFY2 returns from this void helper when it fails, so the remaining settings are
        // skipped. The calling test goes on unless it checks QTest::currentTestFailed afterwards,
        // as several dialog tests do.
        QVERIFY2(box, qPrintable(name));
        // A fixed-list combo can only show an item it holds, so the text is chosen by index.
        // findText returns -1 for unknown text, and that leaves the combo with no selection.
        // Editable combos and line edits get their text through MasterDialog::setBoxText instead.
        if (auto *combo = qobject_cast<QComboBox *>(box); combo && !combo->isEditable())
            combo->setCurrentIndex(combo->findText(text));
        else
            MasterDialog::setBoxText(box, text);
    }
}

// findChildren searches the whole subtree, so line edits inside nested widgets, including the one
// inside an editable combo, are cleared too. Nothing is queried; the caller decides when to run
// the query.
void clearFilters(QWidget *screen)
{
    for (auto *edit : screen->findChildren<QLineEdit *>())
        edit->clear();
}

// Finds a push button by object name anywhere under the form and clicks it synchronously. When the
// click opens a modal dialog, the FakePrompter callback runs and the dialog closes before click()
// returns. A missing name fails through QVERIFY2 and nothing is clicked.
void click(QWidget *form, const QString &name)
{
    auto *button = form->findChild<QPushButton *>(name);
    QVERIFY2(button, qPrintable(name));
    button->click();
}

// The shown button with this caption.
QPushButton *captioned(QWidget *form, const QString &caption)
{
    for (auto *button : form->findChildren<QPushButton *>()) {
        if (button->text() == caption && !button->isHidden())
            return button;
    }
    return nullptr;
}

// The alias expr1001 is the field name scalar() reads, so every statement passed to scalar must
// name its single value this way.
QString countOf(const QString &table)
{
    return QStringLiteral("SELECT count(*) AS expr1001 FROM ") + table;
}

// Runs one statement on a new Query over the application's own connection and returns the expr1001
// field of the row the query stands on after open(), as an integer. Because the connection is
// shared, it sees rows the screens and dialogs have written.
qint64 scalar(const QString &statement)
{
    Query q(&dbhouse->adoacccon, "probe");
    q.setSql(statement);
    q.open();
    return q.toInt("expr1001");
}

// Works like scalar but returns the text of one field for every row through fieldTexts, in the
// statement's order. Callers pass ORDER BY iid, so the list follows the order the rows were
// inserted.
QStringList tableValues(const QString &statement, const QString &field)
{
    Query q(&dbhouse->adoacccon, "probe");
    q.setSql(statement);
    q.open();
    return fieldTexts(q, field);
}

// Returns true when no QLineEdit under the dialog holds text; the line edit of an editable combo
// counts too. Tests use it to check that a fresh add dialog starts empty and that a save cleared
// the boxes for the next entry.
bool allLineEditsEmpty(QWidget *dialog)
{
    for (auto *edit : dialog->findChildren<QLineEdit *>()) {
        if (!edit->text().isEmpty())
            return false;
    }
    return true;
}

// The seeded rows are picked for the filter tests: a name stored under two kinds, plates and
// telephone numbers that share prefixes, and upper-case quick codes, so that lower-case filters
// also test that case is ignored.
void seedMasterData(TestEnvironment &env)
{
    // A fresh environment's x_bzfsb already holds the 所有 row
    // (deleteOfDefaultDispatchStationIsRefused counts it as 1), so after this insert the table has
    // four rows. Two of the three new names contain 站, which the filter 站 relies on.
    env.exec("INSERT INTO x_bzfsb (bzfs) VALUES ('长沙站'), ('株洲站'), ('岳阳')");
    // 长沙 is stored twice, once as 到站 and once as 发站. The station list therefore shows one name
    // under two kinds, and the quick code cs matches both rows.
    env.exec("INSERT INTO w_jsaddrb (jsaddr, pyzjh, bz) VALUES ('长沙', 'CS', '到站'), "
             "('株洲', 'ZZ', '发站'), ('长沙', 'CS', '发站'), ('衡阳', 'HY', '中转站')");
    // Only 湘A11111 contains A1, so the filter a1 finds one plate. Two plates start with 湘, so 湘
    // shows two of the three rows.
    env.exec("INSERT INTO w_clxxb (cphm, czxm, lxdh, bzsm) VALUES ('湘A11111', '张三', '1', ''), "
             "('湘A21111', '李四', '2', ''), ('粤B12345', '王五', '3', '')");
    // The filter 138 matches one unit by the start of its name (138五金) and one by the start of its
    // telephone (13800001111). 0138000 contains 138 but does not start with it, so 株洲机电 stays out.
    env.exec("INSERT INTO x_dwmcb (bz, dwmc, lxdh, addr, bzsm) VALUES "
             "('收货单位', '长沙五金', '13800001111', '', ''), "
             "('发货单位', '138五金', '0731-1', '', ''), "
             "('收货单位', '株洲机电', '0138000', '', '')");
    // A1 is the model number of 钢材 and the start of the name A1螺丝, so the filter A1 matches one
    // row by name and one by number. Only 钢材 has the quick code GC.
    env.exec("INSERT INTO x_hwmcb (hwmc, xhgg, pyzjh) VALUES ('钢材', 'A1', 'GC'), "
             "('水泥', 'B2', ''), ('A1螺丝', '', '')");
    // Two of the three methods contain 付, and the settlement filter test expects exactly those
    // two.
    env.exec("INSERT INTO x_jsfsb (jsfs) VALUES ('月结'), ('现付'), ('到付')");
    env.exec("INSERT INTO x_jjfsb (jjfs) VALUES ('自提'), ('送货')");
    env.exec("INSERT INTO x_cxmcb (cxmc) VALUES ('厢式货车'), ('平板车')");
    // Only the first name starts with 张, although a second name contains it. Two employees share
    // the contact 138, so an exact contact of 138 returns two rows and 13 returns none.
    env.exec("INSERT INTO jf_ygb (ygxm, pyzjh, lxdh, bzsm) VALUES ('张三', 'ZS', '138', ''), "
             "('小张', 'XZ', '139', ''), ('李四', 'LS', '138', '')");
}

// An insert of `value` into table.column fails inside the database, as a broken row would.
void failInsertsOf(TestEnvironment &env,
                   const QString &table,
                   const QString &column,
                   const QString &value)
{
    // SQLite lets a trigger body abort the statement with RAISE(ABORT). PostgreSQL needs a
    // separate plpgsql trigger function, so two statements are run. The value is spliced into the
    // SQL text as it stands, so it must hold no quote; the tests pass boom.
    if (env.engine() == Engine::SQLite) {
        // The trigger is named refuse_<table>, so each table can take only one such trigger per
        // environment. The text 'refused by test' is what failingInsertKeepsTheOldRow looks for in
        // the error box.
        env.exec(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE INSERT ON %1 WHEN NEW.%2 = '%3' "
                                "BEGIN SELECT RAISE(ABORT, 'refused by test'); END")
                     .arg(table, column, value));
    } else {
        env.exec(
            QStringLiteral("CREATE FUNCTION refuse_%1() RETURNS trigger LANGUAGE plpgsql AS $$ "
                           "BEGIN IF NEW.%2 = '%3' THEN RAISE EXCEPTION 'refused by test'; END IF; "
                           "RETURN NEW; END $$")
                .arg(table, column, value));
        // FOR EACH ROW hands every inserted row to the function as NEW, so the insert fails
        // whenever one of its rows carries the value.
        env.exec(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE INSERT ON %1 FOR EACH ROW "
                                "EXECUTE FUNCTION refuse_%1()")
                     .arg(table));
    }
}

// How a test adds and deletes through one list: the dialog's boxes for a new row and a seeded
// value whose row it deletes.
struct ListWork
{
    // The table and key column the list shows, then the object names of the list's add button, of
    // the add dialog's save button and of the list's delete button.
    QString table, addButton, saveButton, deleteButton, field;
    // Settings typed into the add dialog, in the "name=text" form that fillBoxes reads.
    QStringList newRow;
    // added is the key value the new row shows in the list. doomed is a seeded key value whose row
    // the delete removes.
    QString added, doomed;
};

// Returns the add-and-delete steps for six of the list screens. Any other command gives a default
// ListWork with empty names, so only these six can be the watched or worked list in
// twoListsKeepTheirOwnRows.
ListWork workOf(const QString &command)
{
    // Each doomed value occurs once in its seeded table (衡阳 rather than 长沙, which is stored
    // twice), so locate() lands on exactly the row whose iid the test later counts.
    static const QHash<QString, ListWork> work{
        {"TFormksaddrgl",
         {"x_bzfsb",
          "spSkinButton1",
          "BitBtn1",
          "spSkinButton3",
          "bzfs",
          {"Edit2=湘潭站"},
          "湘潭站",
          "岳阳"}},
        {"TFormjsaddrgl",
         {"w_jsaddrb",
          "spSkinButton1",
          "BitBtn1",
          "spSkinButton3",
          "jsaddr",
          {"Edit2=湘潭", "ComboBox1=到站"},
          "湘潭",
          "衡阳"}},
        {"TFormclxxgl",
         {"w_clxxb",
          "BitBtn2",
          "BitBtn1",
          "BitBtn6",
          "cphm",
          {"Edit1=湘Z99999"},
          "湘Z99999",
          "粤B12345"}},
        {"TFormwdclgl",
         {"x_dwmcb",
          "BitBtn2",
          "BitBtn1",
          "BitBtn6",
          "dwmc",
          {"cbdwmc=收货单位", "Edit1=湘潭电机"},
          "湘潭电机",
          "株洲机电"}},
        {"TFormhwmcgl",
         {"x_hwmcb", "BitBtn2", "BitBtn1", "BitBtn3", "hwmc", {"Edit1=玻璃"}, "玻璃", "水泥"}},
        {"TFormsfxmgl",
         {"x_jsfsb", "BitBtn2", "BitBtn1", "BitBtn3", "jsfs", {"Edit1=回单付"}, "回单付", "现付"}},
    };
    return work.value(command);
}

// Fills the add dialog with the list's new row, saves once and closes it.
void addThrough(FakePrompter &fake, MasterListScreen &screen, const ListWork &work)
{
    // The callback runs when the add button opens its dialog. It saves once and answers mrCancel,
    // which closes the dialog as the cancel button would. It captures work by reference, and work
    // lives until click() returns.
    fake.onDialog([&](QDialog *dialog) {
        fillBoxes(dialog, work.newRow);
        click(dialog, work.saveButton);
        return int(ui::mrCancel);
    });
    // By the time this returns, the dialog has closed and the list has re-read its rows, which the
    // callers check straight afterwards.
    click(&screen, work.addButton);
}

// An add dialog as the logistics-bill editor opens it: without a list behind it.
std::unique_ptr<QDialog> openAddDialog(const QString &dialog)
{
    // The vehicle and unit dialogs are prepared by clicking their ini button, as
    // dialogsOpenedWithoutTheirList also does before typing; the goods dialog gets no such step.
    // Any name other than the first two gives the goods dialog.
    if (dialog == "TFormxzcl") {
        auto vehicle = std::make_unique<TFormxzcl>(nullptr);
        vehicle->ini->click();
        return vehicle;
    }
    if (dialog == "TFormxzwdcl") {
        auto unit = std::make_unique<TFormxzwdcl>(nullptr);
        unit->ini->click();
        return unit;
    }
    return std::make_unique<TFormxzhwmc>(nullptr);
}

// Every row of a table, iid first, one text per row.
QStringList tableRows(const QString &table)
{
    Query q(&dbhouse->adoacccon, "probe");
    q.setSql("SELECT * FROM " + table + " ORDER BY iid");
    q.open();
    QStringList rows;
    // Each row becomes one text with its fields joined by '|'. Comparing two snapshots therefore
    // shows whether any value of any row changed, or whether a row appeared or went away.
    for (q.first(); !q.eof(); q.next()) {
        QStringList fields;
        // The fields follow the column order that SELECT * returns for the table.
        for (int i = 0; i < q.fieldCount(); ++i)
            fields << q.text(q.fieldName(i));
        rows << fields.join('|');
    }
    return rows;
}

// What a dialog says when another workstation saved or deleted its row after it opened.
QString changedText(const QString &row)
{
    // The row label goes in front of the fixed sentence; for example, changedText("车辆“湘A1”") is
    // that label followed by the sentence. Tests compare it with the whole text of a message box,
    // so it must match the dialogs' wording character for character.
    return row
           + "在本窗口打开后已被其他工作站修改并保存，本次保存没有写入，以免覆盖对方的修改。"
             "请关闭后重新打开再修改。";
}

// Counterpart for a row that another workstation deleted. saveWaitsForAnOverlappingSave expects it
// after the other side empties x_hwmcb.
QString deletedText(const QString &row)
{
    return row
           + "在本窗口打开后已被其他工作站删除，本次保存没有写入。请关闭后重新打开查看，需要时"
             "再新增。";
}

// Each box named in the settings still holds its text.
void expectBoxes(QWidget *form, const QStringList &settings)
{
    for (const QString &setting : settings) {
        auto *box = form->findChild<QWidget *>(setting.section('=', 0, 0));
        QVERIFY2(box, qPrintable(setting));
        // Reads back through MasterDialog::boxText, so line edits and combos are compared the same
        // way. Used after a refused save to check that the dialog kept what was typed.
        QCOMPARE(MasterDialog::boxText(box), setting.section('=', 1));
    }
}
} // namespace

// Qt Test runs each private slot as a test function. A slot named X_data fills the table of rows
// that X then runs once per row, and QFETCH reads the columns of the current row.
class TestMasterData : public QObject
{
    Q_OBJECT
private slots:
    void screensAreRegistered();
    void listFilters_data();
    void listFilters();
    void deleteCurrentRow_data();
    void deleteCurrentRow();
    // These _data slots only call addEngineRows, and their tests read nothing but currentEngine(),
    // so each of them runs once per engine row.
    void deleteOfDefaultDispatchStationIsRefused_data() { addEngineRows(); }
    void deleteOfDefaultDispatchStationIsRefused();
    void deleteAll_data();
    void deleteAll();
    void exportGuardsAndFiles_data() { addEngineRows(); }
    void exportGuardsAndFiles();
    void closingEmptiesTheList();
    void twoListsKeepTheirOwnRows_data();
    void twoListsKeepTheirOwnRows();
    void addDialogRefreshesTheListThatOpenedIt_data() { addEngineRows(); }
    void addDialogRefreshesTheListThatOpenedIt();
    void refuseDuplicateDispatchStation_data() { addEngineRows(); }
    void refuseDuplicateDispatchStation();
    void refuseDuplicateStation_data() { addEngineRows(); }
    void refuseDuplicateStation();
    void replaceByKey_data();
    void replaceByKey();
    void dialogsOpenedWithoutTheirList_data() { addEngineRows(); }
    void dialogsOpenedWithoutTheirList();
    void requiredBoxes_data();
    void requiredBoxes();
    void failingInsertKeepsTheOldRow_data();
    void failingInsertKeepsTheOldRow();
    void uniqueIndexesRefuseASecondRow_data();
    void uniqueIndexesRefuseASecondRow();
    void stationRenameTakesNewQuickCode_data() { addEngineRows(); }
    void stationRenameTakesNewQuickCode();
    void goodsNameChange_data() { addEngineRows(); }
    void goodsNameChange();
    void vehicleChangeReturnsToItsRow_data() { addEngineRows(); }
    void vehicleChangeReturnsToItsRow();
    void unitChangeWithUnknownCategory_data() { addEngineRows(); }
    void unitChangeWithUnknownCategory();
    void employeeQuickCodeAndOrder_data() { addEngineRows(); }
    void employeeQuickCodeAndOrder();
    void secondSaveOfTwoWorkstationsKeepsTheFirst_data();
    void secondSaveOfTwoWorkstationsKeepsTheFirst();
    void saveWaitsForAnOverlappingSave_data();
    void saveWaitsForAnOverlappingSave();
    void addKeepsARowCommittedAfterTheDialogOpened_data();
    void addKeepsARowCommittedAfterTheDialogOpened();
};

// Checks the registry the main frame creates screens from. For each command, createScreen must
// return an object whose class name is the command, whose objectName is the command without its
// first character, and whose title is the caption at the same index. The two lists are paired by
// index, so they must keep the same length and order.
void TestMasterData::screensAreRegistered()
{
    TestEnvironment env;
    // The registry is global. It is cleared before registering, so earlier registrations cannot
    // satisfy a lookup, and cleared again at the end, so later tests do not inherit it.
    frame::clearScreenRegistry();
    registerScreens();
    const QStringList commands{"TFormksaddrgl",
                               "TFormjsaddrgl",
                               "TFormclxxgl",
                               "TFormwdclgl",
                               "TFormhwmcgl",
                               "TFormsfxmgl",
                               "TFormjjgl",
                               "TFormcxgl",
                               "TFormygcx"};
    const QStringList captions{"包装方式设置",
                               "发站到达站和中转站管理",
                               "车辆/驾驶员信息管理",
                               "收发货单位设置",
                               "货物名称管理",
                               "付款方式/结算方式设置",
                               "交接方式设置",
                               "车型名称设置管理",
                               "员工信息查询"};
    for (int i = 0; i < commands.size(); ++i) {
        // The created widget is owned here and deleted at the end of each loop pass.
        std::unique_ptr<QWidget> screen(frame::createScreen(commands[i]));
        QVERIFY2(screen, qPrintable(commands[i]));
        QCOMPARE(screen->metaObject()->className(), qPrintable(commands[i]));
        // mid(1) drops the first character: TFormclxxgl gives Formclxxgl.
        QCOMPARE(screen->objectName(), commands[i].mid(1));
        QCOMPARE(screen->windowTitle(), captions[i]);
    }
    frame::clearScreenRegistry();
}

// Each row names a screen, the filter boxes to fill, the field to read and the exact values the
// query must return, in order. forEachEngine repeats all rows for each engine and fills the engine
// column.
void TestMasterData::listFilters_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("expected");
    forEachEngine([](auto row) {
        // With an empty box the dispatch list also shows the default 所有 row. The expected order is
        // the order the screen's query returns.
        row("dispatch stations, empty box lists all")
            << "TFormksaddrgl" << QStringList{} << "bzfs"
            << QStringList{"岳阳", "所有", "株洲站", "长沙站"};
        row("dispatch stations contain") << "TFormksaddrgl" << QStringList{"Edit1=站"} << "bzfs"
                                         << QStringList{"株洲站", "长沙站"};
        // The kind box left at 所有 lists all four stations, 长沙 twice.
        row("stations, kind 所有 lists every kind") << "TFormjsaddrgl" << QStringList{} << "jsaddr"
                                                    << QStringList{"衡阳", "长沙", "株洲", "长沙"};
        row("stations of one kind")
            << "TFormjsaddrgl" << QStringList{"ComboBox1=到站"} << "jsaddr" << QStringList{"长沙"};
        // Lower-case cs matches the quick code CS of both 长沙 rows; the bz field tells the two rows
        // apart.
        row("stations by quick code")
            << "TFormjsaddrgl" << QStringList{"Edit1=cs"} << "bz" << QStringList{"到站", "发站"};
        row("vehicles by plate") << "TFormclxxgl" << QStringList{"Edit1=a1"} << "cphm"
                                 << QStringList{"湘A11111"};
        // Name or telephone must start with 138. The unit whose telephone is 0138000 only contains
        // 138 and is left out.
        row("units by name or telephone start") << "TFormwdclgl" << QStringList{"Edit1=138"}
                                                << "dwmc" << QStringList{"138五金", "长沙五金"};
        row("goods by name or number")
            << "TFormhwmcgl" << QStringList{"Edit1=A1"} << "hwmc" << QStringList{"A1螺丝", "钢材"};
        row("goods by quick code")
            << "TFormhwmcgl" << QStringList{"Edit1=gc"} << "hwmc" << QStringList{"钢材"};
        row("settlement methods") << "TFormsfxmgl" << QStringList{"Edit1=付"} << "jsfs"
                                  << QStringList{"到付", "现付"};
        row("handover methods") << "TFormjjgl" << QStringList{} << "jjfs"
                                << QStringList{"自提", "送货"};
        row("vehicle types") << "TFormcxgl" << QStringList{"Edit1=车"} << "cxmc"
                             << QStringList{"厢式货车", "平板车"};
        // A match must be at the start: the second name that contains 张 is left out.
        row("employees match at the start")
            << "TFormygcx" << QStringList{"Edit1=张"} << "ygxm" << QStringList{"张三"};
        // z matches only the quick code that starts with Z. XZ contains Z but does not start with
        // it.
        row("employees by quick code")
            << "TFormygcx" << QStringList{"Edit1=z"} << "ygxm" << QStringList{"张三"};
        // Edit2 is the contact box. 138 returns both employees that have it, and the row below
        // shows that 13 returns nothing, because the contact must match in full.
        row("employees by exact contact")
            << "TFormygcx" << QStringList{"Edit2=138"} << "ygxm" << QStringList{"张三", "李四"};
        row("employees, contact is exact")
            << "TFormygcx" << QStringList{"Edit2=13"} << "ygxm" << QStringList{};
    });
}

// Shows the screen, types the filters, presses 查询, and then compares the query's values, the
// grid's row count and, for the employee list, the record counter with the expected list. No
// message box may appear along the way.
void TestMasterData::listFilters()
{
    QFETCH(QString, command);
    QFETCH(QStringList, filters);
    QFETCH(QString, field);
    QFETCH(QStringList, expected);
    TestEnvironment env(currentEngine());
    FakePrompter fake;
    QVERIFY_SQL(seedMasterData(env));
    auto screen = showScreen(command);
    QVERIFY(screen->query()->isActive()); // showing ran the query
    fillBoxes(screen.get(), filters);
    // The query button is found by caption because its object name differs between screens:
    // spSkinButton4 on the station lists and BitBtn1 on the vehicle list.
    captioned(screen.get(), "查询")->click();
    QCOMPARE(fieldTexts(*screen->query(), field), expected);
    // The grid must show as many rows as the query holds, which shows that the view follows the
    // query that was run again.
    QCOMPARE(screen->grid()->view()->model()->rowCount(), expected.size());
    // Only the employee screen has a record counter that this test reads.
    if (command == "TFormygcx")
        QCOMPARE(screen->recordCountText(), QString::number(expected.size()));
    QVERIFY(fake.boxes.isEmpty());
}

// Each row gives the screen, its delete button, a filter that shows exactly two seeded rows, the
// confirmation text and the table. rowsAfter depends on how the screen refreshes after a delete.
// Screens that re-open keep the filter they showed and show 1 row. Screens that query again read
// the boxes, which are empty by then, and show every remaining row: for example the goods list
// goes from 3 seeded rows to 2.
void TestMasterData::deleteCurrentRow_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("filter"); // shows two rows
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("rowsAfter"); // re-open: the old filter; query again: the empty box
    // Two wordings of the question are used across the screens, and the employee screen has a
    // third.
    const QString thisRow = "您确定要删除此条记录吗？";
    const QString chosenRow = "您确定要删除你选择的这条记录吗？";
    forEachEngine([&](auto row) {
        row("dispatch stations re-open")
            << "TFormksaddrgl"
            << "spSkinButton3" << QStringList{"Edit1=站"} << thisRow << "x_bzfsb" << 1;
        row("stations re-open") << "TFormjsaddrgl"
                                << "spSkinButton3" << QStringList{"Edit1=长沙"} << thisRow
                                << "w_jsaddrb" << 1;
        row("vehicles re-open") << "TFormclxxgl"
                                << "BitBtn6" << QStringList{"Edit1=湘"} << thisRow << "w_clxxb"
                                << 1;
        row("units re-open") << "TFormwdclgl"
                             << "BitBtn6" << QStringList{"Edit1=138"} << thisRow << "x_dwmcb" << 1;
        row("goods query again") << "TFormhwmcgl"
                                 << "BitBtn3" << QStringList{"Edit1=A1"} << chosenRow << "x_hwmcb"
                                 << 2;
        row("settlement query again")
            << "TFormsfxmgl"
            << "BitBtn3" << QStringList{"Edit1=付"} << chosenRow << "x_jsfsb" << 2;
        row("handover query again") << "TFormjjgl"
                                    << "BitBtn3" << QStringList{} << chosenRow << "x_jjfsb" << 1;
        row("vehicle types query again")
            << "TFormcxgl"
            << "BitBtn3" << QStringList{"Edit1=车"} << chosenRow << "x_cxmcb" << 1;
        row("employees re-open") << "TFormygcx"
                                 << "spSkinButton3" << QStringList{"Edit2=138"}
                                 << QString("您确定要删除选中的记录吗？") << "jf_ygb" << 1;
    });
}

// Walks one delete through the empty-grid guard, a No answer, an Enter on the default button and a
// Yes. The table is counted after each step, and the question box's text, caption, icon and
// buttons are checked.
void TestMasterData::deleteCurrentRow()
{
    QFETCH(QString, command);
    QFETCH(QString, button);
    QFETCH(QStringList, filter);
    QFETCH(QString, question);
    QFETCH(QString, table);
    QFETCH(int, rowsAfter);
    TestEnvironment env(currentEngine());
    FakePrompter fake;
    QVERIFY_SQL(seedMasterData(env));
    const QString countAll = QStringLiteral("SELECT count(*) AS expr1001 FROM ") + table;
    const qint64 before = scalar(countAll);
    auto screen = showScreen(command);

    // A filter that shows nothing: no question, nothing deleted.
    fillBoxes(screen.get(), {command == "TFormygcx" ? "Edit2=none" : "Edit1=none"});
    screen->runQuery();
    click(screen.get(), button);
    QVERIFY(fake.boxes.isEmpty());

    clearFilters(screen.get());
    fillBoxes(screen.get(), filter);
    screen->runQuery();
    // Every filter in the data table must show two rows. Row 1, the second, is then made current
    // and its iid is kept, to prove that the delete takes that row and not the first.
    QCOMPARE(screen->query()->recordCount(), 2);
    screen->query()->setCurrentRow(1);
    const qint64 doomed = screen->query()->toInt("iid");
    // The boxes change without a query: re-open keeps the shown filter, query again reads them.
    clearFilters(screen.get());

    // The fake answers the next message box with this result; each click below raises exactly one
    // question.
    fake.answer(ui::mrNo);
    click(screen.get(), button);
    QCOMPARE(fake.boxes.size(), 1);
    QCOMPARE(fake.boxes[0].text, question);
    QCOMPARE(fake.boxes[0].caption, QStringLiteral("询问"));
    QCOMPARE(fake.boxes[0].icon, ui::Icon::Question);
    QCOMPARE(fake.boxes[0].buttons, ui::Buttons::YesNo);
    QCOMPARE(scalar(countAll), before);

    // One Enter too many deletes nothing: No is the default button.
    fake.answerWithEnter();
    click(screen.get(), button);
    QCOMPARE(fake.defaultAnswer(1), int(ui::mrNo));
    QCOMPARE(scalar(countAll), before);

    fake.answer(ui::mrYes);
    click(screen.get(), button);
    // Exactly one row is gone, and it is the one whose iid was read while row 1 was current.
    QCOMPARE(scalar(countAll), before - 1);
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) AS expr1001 FROM %1 WHERE iid = %2")
                        .arg(table)
                        .arg(doomed)),
             0);
    QCOMPARE(screen->query()->recordCount(), rowsAfter);
    // Three questions in all, for the No, the Enter and the Yes; the click on the empty grid added
    // none.
    QCOMPARE(fake.boxes.size(), 3);
}

// Nothing is seeded, so x_bzfsb holds only the 所有 row and the list stands on it. Even after Yes,
// the screen refuses with a second message and the table keeps its one row.
void TestMasterData::deleteOfDefaultDispatchStationIsRefused()
{
    TestEnvironment env(currentEngine());
    FakePrompter fake;
    auto screen = showScreen("TFormksaddrgl");
    QCOMPARE(fieldTexts(*screen->query(), "bzfs"), QStringList{"所有"});
    fake.answer(ui::mrYes);
    click(screen.get(), "spSkinButton3");
    QCOMPARE(fake.texts(),
             QStringList({"您确定要删除此条记录吗？", "所有是软件默认记录，不能删除！"}));
    QCOMPARE(scalar("SELECT count(*) AS expr1001 FROM x_bzfsb"), 1);
}

// Only the four screens that have a delete-all button appear. Each filter shows some but not all
// seeded rows, so the test can prove that rows hidden by the filter are deleted too.
void TestMasterData::deleteAll_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("filter"); // shows some rows of the table, not all
    forEachEngine([](auto row) {
        row("stations") << "TFormjsaddrgl"
                        << "spSkinButton5"
                        << "您确定要删除所有站名称记录吗？"
                        << "w_jsaddrb"
                        << "Edit1=长沙";
        row("vehicles") << "TFormclxxgl"
                        << "BitBtn8"
                        << "您确定要删除所有车辆记录吗？"
                        << "w_clxxb"
                        << "Edit1=湘";
        row("units") << "TFormwdclgl"
                     << "BitBtn8"
                     << "您确定要删除所有收发货人记录吗？"
                     << "x_dwmcb"
                     << "Edit1=长沙";
        row("goods") << "TFormhwmcgl"
                     << "BitBtn7"
                     << "您确定要删除所有货品记录吗？"
                     << "x_hwmcb"
                     << "Edit1=钢";
    });
}

// Follows the question sequence of deleteCurrentRow, but a Yes empties the whole table whatever
// the filter shows. The list then stays open with an active, empty query.
void TestMasterData::deleteAll()
{
    QFETCH(QString, command);
    QFETCH(QString, button);
    QFETCH(QString, question);
    QFETCH(QString, table);
    QFETCH(QString, filter);
    TestEnvironment env(currentEngine());
    FakePrompter fake;
    QVERIFY_SQL(seedMasterData(env));
    const QString countAll = QStringLiteral("SELECT count(*) AS expr1001 FROM ") + table;
    const qint64 before = scalar(countAll);
    auto screen = showScreen(command);

    // A grid the filter has emptied asks nothing and deletes nothing.
    fillBoxes(screen.get(), {"Edit1=none"});
    screen->runQuery();
    click(screen.get(), button);
    QVERIFY(fake.boxes.isEmpty());
    QCOMPARE(scalar(countAll), before);

    // Some rows shown: No, and one Enter too many, keep everything (No is the default button);
    // Yes empties the whole table, hidden rows too.
    fillBoxes(screen.get(), {filter});
    screen->runQuery();
    // The shown count must lie strictly between zero and the whole table, so the final count of 0
    // proves that hidden rows went as well.
    QVERIFY(screen->query()->recordCount() > 0);
    QVERIFY(screen->query()->recordCount() < before);
    fake.answer(ui::mrNo);
    click(screen.get(), button);
    QCOMPARE(scalar(countAll), before);
    fake.answerWithEnter();
    click(screen.get(), button);
    QCOMPARE(fake.defaultAnswer(1), int(ui::mrNo));
    QCOMPARE(scalar(countAll), before);
    fake.answer(ui::mrYes);
    click(screen.get(), button);
    // One box for each click after the empty-grid guard: the No, the Enter and the Yes each saw
    // the same question.
    QCOMPARE(fake.texts(), QStringList({question, question, question}));
    QCOMPARE(fake.boxes[2].caption, QStringLiteral("询问"));
    QCOMPARE(fake.boxes[2].buttons, ui::Buttons::YesNo);
    QCOMPARE(scalar(countAll), 0);
    QCOMPARE(screen->query()->recordCount(), 0);
    QVERIFY(screen->query()->isActive());
}

// Checks the export button of every list. With an empty grid it must not ask for a file. With
// rows, the vehicle list writes a workbook that is read back here, and the employee list writes a
// file that is then opened.
void TestMasterData::exportGuardsAndFiles()
{
    TestEnvironment env(currentEngine());
    FakePrompter fake;
    QVERIFY_SQL(seedMasterData(env));
    // The files go to a temporary directory that is removed when dir goes out of scope.
    QTemporaryDir dir;
    const QStringList commands{"TFormksaddrgl",
                               "TFormjsaddrgl",
                               "TFormclxxgl",
                               "TFormwdclgl",
                               "TFormhwmcgl",
                               "TFormsfxmgl",
                               "TFormjjgl",
                               "TFormcxgl",
                               "TFormygcx"};
    // An empty grid exports nothing and asks for no file.
    for (const QString &command : commands) {
        // Each screen is destroyed at the end of its pass, before the next one is shown.
        auto screen = showScreen(command);
        fillBoxes(screen.get(), {command == "TFormygcx" ? "Edit2=none" : "Edit1=none"});
        screen->runQuery();
        captioned(screen.get(), "导出Excel")->click();
        // Every file prompt a screen raises would add an entry to fileRequests, so an empty list
        // means no prompt appeared.
        QVERIFY2(fake.fileRequests.isEmpty(), qPrintable(command));
    }

    // The vehicle list writes its shown columns with their titles.
    auto vehicles = showScreen("TFormclxxgl");
    const QString vehicleFile = dir.filePath("vehicles.xls");
    // onFile makes the next file prompt return this path.
    fake.onFile(vehicleFile);
    click(vehicles.get(), "BitBtn4");
    QCOMPARE(fake.lastText(), QStringLiteral("数据导出完毕！"));
    WorkbookReader reader;
    QString error;
    QVERIFY2(reader.open(vehicleFile, &error), qPrintable(error));
    // The cells checked are a column title, the remark title, the first seeded plate and the third
    // vehicle's owner, so both the titles and the seeded order must reach the file.
    QCOMPARE(reader.rowCount(), 4);
    QCOMPARE(reader.cellText(0, 0), QStringLiteral("车牌号"));
    QCOMPARE(reader.cellText(3, 0), QStringLiteral("备注"));
    QCOMPARE(reader.cellText(0, 1), QStringLiteral("湘A11111"));
    QCOMPARE(reader.cellText(1, 3), QStringLiteral("王五"));

    // The employee list hands its rows to the spreadsheet program.
    auto employees = showScreen("TFormygcx");
    // The path is given without an extension. The screen adds .xls, and openedPaths records the
    // file it then hands on to be opened.
    const QString employeeFile = dir.filePath("staff");
    fake.onFile(employeeFile);
    click(employees.get(), "spSkinButton7");
    QVERIFY(QFile::exists(employeeFile + ".xls"));
    QCOMPARE(fake.openedPaths.last(), employeeFile + ".xls");
}

// The vehicle list's close button hides the screen and closes its query. The employee list, closed
// through QWidget::close, keeps its query active. Nothing is seeded, because only the query state
// matters here.
void TestMasterData::closingEmptiesTheList()
{
    TestEnvironment env;
    FakePrompter fake;
    auto vehicles = showScreen("TFormclxxgl");
    QVERIFY(vehicles->query()->isActive());
    click(vehicles.get(), "BitBtn5");
    QVERIFY(!vehicles->isVisible());
    QVERIFY(!vehicles->query()->isActive());
    // The employee list keeps its query.
    auto employees = showScreen("TFormygcx");
    employees->close();
    QVERIFY(employees->query()->isActive());
}

void TestMasterData::twoListsKeepTheirOwnRows_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("watched");
    QTest::addColumn<QString>("worked");
    // Pairs of lists that once showed one dataset of the data module.
    forEachEngine([](auto row) {
        // Each pair appears both ways round, so each list is once the watched one and once the
        // worked one. All six commands have entries in workOf.
        row("units beside vehicles") << "TFormwdclgl"
                                     << "TFormclxxgl";
        row("vehicles beside units") << "TFormclxxgl"
                                     << "TFormwdclgl";
        row("settlement methods beside goods") << "TFormsfxmgl"
                                               << "TFormhwmcgl";
        row("goods beside settlement methods") << "TFormhwmcgl"
                                               << "TFormsfxmgl";
        row("stations beside dispatch stations") << "TFormjsaddrgl"
                                                 << "TFormksaddrgl";
        row("dispatch stations beside stations") << "TFormksaddrgl"
                                                 << "TFormjsaddrgl";
    });
}

// A query, an add and a delete in one list leave the rows and the current row of another list
// open at the same time as they were, and the delete takes the row the working list stands on.
void TestMasterData::twoListsKeepTheirOwnRows()
{
    QFETCH(QString, watched);
    QFETCH(QString, worked);
    TestEnvironment env(currentEngine());
    FakePrompter fake;
    QVERIFY_SQL(seedMasterData(env));
    const ListWork watchedWork = workOf(watched);
    const ListWork work = workOf(worked);
    auto other = showScreen(watched);
    // Row 1 is made current on the watched list, so a cursor that was shared or reset would show
    // up as row 0.
    other->query()->setCurrentRow(1);
    const QStringList otherRows = fieldTexts(*other->query(), watchedWork.field);
    // Checks the watched list's values, its query's current row, and the row its grid shows as
    // current.
    auto unchanged = [&] {
        return fieldTexts(*other->query(), watchedWork.field) == otherRows
               && other->query()->currentRow() == 1 && other->grid()->currentQueryRow() == 1;
    };

    const qint64 watchedCount = scalar(countOf(watchedWork.table));
    const qint64 workedCount = scalar(countOf(work.table)); // one added, one deleted

    auto screen = showScreen(worked);
    QVERIFY(unchanged());
    screen->runQuery();
    QVERIFY(unchanged());

    addThrough(fake, *screen, work);
    QVERIFY(fieldTexts(*screen->query(), work.field).contains(work.added));
    QVERIFY(unchanged());

    // Moves the worked list onto the seeded doomed row; the delete button then removes that row,
    // and its iid is kept to prove it.
    QVERIFY(screen->query()->locate(work.field, work.doomed, false));
    const qint64 doomed = screen->query()->toInt("iid");
    fake.answer(ui::mrYes);
    click(screen.get(), work.deleteButton);
    QVERIFY(!fieldTexts(*screen->query(), work.field).contains(work.doomed));
    QVERIFY(unchanged());
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) AS expr1001 FROM %1 WHERE iid = %2")
                        .arg(work.table)
                        .arg(doomed)),
             0);
    // One add and one delete leave the worked table at its starting count, and the watched table
    // is untouched.
    QCOMPARE(scalar(countOf(work.table)), workedCount);
    QCOMPARE(scalar(countOf(watchedWork.table)), watchedCount);
    // No box raised along the way may carry the critical icon.
    for (const auto &box : fake.boxes)
        QVERIFY2(box.icon != ui::Icon::Critical, qPrintable(box.text));
}

// Each list re-reads its own rows after its dialog stored one; a second list of the same kind,
// open beside it, shows what it showed until it queries itself.
void TestMasterData::addDialogRefreshesTheListThatOpenedIt()
{
    TestEnvironment env(currentEngine());
    FakePrompter fake;
    QVERIFY_SQL(seedMasterData(env));
    // beside is shown first, with no filter, and holds the three seeded plates.
    auto beside = showScreen("TFormclxxgl");
    auto screen = showScreen("TFormclxxgl");
    fillBoxes(screen.get(), {"Edit1=湘"});
    screen->runQuery();
    QCOMPARE(screen->query()->recordCount(), 2);

    // The add stores 湘Z99999, which matches the 湘 filter, so the list that opened the dialog shows
    // three rows.
    addThrough(fake, *screen, workOf("TFormclxxgl"));
    QCOMPARE(fieldTexts(*screen->query(), "cphm"),
             QStringList({"湘A11111", "湘A21111", "湘Z99999"}));
    // beside still shows its old three rows until its own query button, BitBtn1, reads the four
    // rows now stored.
    QCOMPARE(fieldTexts(*beside->query(), "cphm"),
             QStringList({"湘A11111", "湘A21111", "粤B12345"}));
    click(beside.get(), "BitBtn1");
    QCOMPARE(beside->query()->recordCount(), 4);
}

// Drives the dispatch-station add dialog through an empty name, an exact duplicate, a duplicate
// that differs only in letter case, and a new name. The list is filtered to one row before the
// dialog opens, shows every row while the dialog is open, and goes back to its filter after the
// dialog closes.
void TestMasterData::refuseDuplicateDispatchStation()
{
    TestEnvironment env(currentEngine());
    FakePrompter fake;
    QVERIFY_SQL(env.exec("INSERT INTO x_bzfsb (bzfs) VALUES ('长沙站'), ('株洲'), ('Abc')"));
    auto screen = showScreen("TFormksaddrgl");
    fillBoxes(screen.get(), {"Edit1=站"});
    // spSkinButton4 runs the query: with the filter 站 only 长沙站 shows, because the seeded 株洲 has no
    // 站.
    click(screen.get(), "spSkinButton4");
    QCOMPARE(screen->query()->recordCount(), 1);

    // Any other dialog type is just cancelled. The checks sit in an inner lambda so that a failing
    // QCOMPARE returns only from that lambda; the dialog still gets mrCancel, and the test looks
    // at currentTestFailed once it has closed.
    fake.onDialog([&](QDialog *dialog) {
        auto *form = qobject_cast<TFormxzksdz *>(dialog);
        if (!form)
            return int(ui::mrCancel);
        [&] {
            QCOMPARE(form->windowTitle(), QStringLiteral("新增发货站点名称"));
            form->BitBtn1->click();
            QCOMPARE(fake.lastText(), QStringLiteral("发货站点名称不能为空！"));

            form->Edit2->setText("长沙站");
            form->BitBtn1->click();
            QCOMPARE(fake.lastText(), QStringLiteral("存在相同记录！"));
            QCOMPARE(fake.boxes.last().caption, QStringLiteral("Quenlor "));
            // Letter case makes no other name.
            form->Edit2->setText("ABC");
            form->BitBtn1->click();
            // ABC is refused because Abc is stored, and the box keeps the typed text so it can be
            // corrected.
            QCOMPARE(fake.lastText(), QStringLiteral("存在相同记录！"));
            QCOMPARE(form->Edit2->text(), QStringLiteral("ABC"));

            form->Edit2->setText("湘潭");
            form->BitBtn1->click();
            QCOMPARE(fake.boxes.size(), 3); // no message for a save
            // After a save the name box is emptied and the dialog stays open for the next entry.
            QVERIFY(form->Edit2->text().isEmpty());
            QVERIFY(form->isVisible());
            // The list behind shows every station while the dialog is open.
            QCOMPARE(screen->query()->recordCount(), 5);
        }();
        return int(ui::mrCancel);
    });
    click(screen.get(), "spSkinButton1");
    QVERIFY(!QTest::currentTestFailed());
    // 所有, the three seeded rows and 湘潭 make five.
    QCOMPARE(scalar("SELECT count(*) AS expr1001 FROM x_bzfsb"), 5);
    // Closed, the list queries with its filter again.
    QCOMPARE(fieldTexts(*screen->query(), "bzfs"), QStringList{"长沙站"});
}

// The station add dialog needs both a name and a kind, and a name counts as a duplicate only
// together with its kind.
void TestMasterData::refuseDuplicateStation()
{
    TestEnvironment env(currentEngine());
    FakePrompter fake;
    QVERIFY_SQL(
        env.exec("INSERT INTO w_jsaddrb (jsaddr, pyzjh, bz) VALUES ('长沙', 'CS', '发站')"));
    auto screen = showScreen("TFormjsaddrgl");
    fillBoxes(screen.get(), {"Edit1=长沙"});
    click(screen.get(), "spSkinButton4");

    fake.onDialog([&](QDialog *dialog) {
        auto *form = qobject_cast<TFormxzjsaddr *>(dialog);
        if (!form)
            return int(ui::mrCancel);
        [&] {
            form->BitBtn1->click();
            QCOMPARE(fake.lastText(), QStringLiteral("站名称不能为空！"));
            form->Edit2->setText("长沙");
            form->BitBtn1->click();
            QCOMPARE(fake.lastText(), QStringLiteral("类别不能为空！"));
            // The kind combo is editable, so its text is set directly.
            form->ComboBox1->setEditText("发站");
            form->BitBtn1->click();
            QCOMPARE(fake.lastText(), QStringLiteral("存在相同记录！"));
            QCOMPARE(fake.boxes.size(), 3);

            // The same name as another kind is a row of its own.
            form->ComboBox1->setEditText("到站");
            form->BitBtn1->click();
            QCOMPARE(fake.boxes.size(), 3);
            QVERIFY(form->Edit2->text().isEmpty());
            QCOMPARE(form->ComboBox1->currentText(), QStringLiteral("到站")); // kept
            // The list behind keeps its filter and shows the new row.
            QCOMPARE(fieldTexts(*screen->query(), "bz"), QStringList({"到站", "发站"}));
            form->Edit2->setText("株洲");
            form->BitBtn1->click();
            // 株洲 does not match the 长沙 filter, so the list still shows two rows although the new
            // row is stored.
            QCOMPARE(screen->query()->recordCount(), 2);
        }();
        return int(ui::mrCancel);
    });
    click(screen.get(), "spSkinButton1");
    QVERIFY(!QTest::currentTestFailed());
    // The dialog fills pyzjh from the name: CS for the second 长沙 row and ZZ for 株洲.
    QCOMPARE(tableValues("SELECT * FROM w_jsaddrb ORDER BY iid", "pyzjh"),
             QStringList({"CS", "CS", "ZZ"}));
    QCOMPARE(scalar("SELECT count(*) AS expr1001 FROM w_jsaddrb WHERE jsaddr = '长沙'"), 2);
}

// Each row saves the same key twice in one open add dialog. The first save adds a row. The second
// replaces it with one row that holds only what the second save typed, so boxes left empty store
// empty text. The message columns give the box expected after each save, or none when empty.
// closesOnReplace tells whether the dialog closes after the replacement.
void TestMasterData::replaceByKey_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("addButton");
    QTest::addColumn<QString>("saveButton");
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("second"); // the same key again
    QTest::addColumn<QString>("newMessage");
    QTest::addColumn<QString>("replacedMessage");
    QTest::addColumn<bool>("closesOnReplace");
    QTest::addColumn<QString>("keyRows"); // max(iid) as expr1001 of the key's rows
    QTest::addColumn<QString>("stored");  // count of rows with the second values
    forEachEngine([](auto row) {
        row("vehicle") << "TFormclxxgl"
                       << "BitBtn2"
                       << "BitBtn1"
                       << QStringList{"Edit1=湘A1", "Edit2=张三", "Edit3=138", "Edit4=备注"}
                       << QStringList{"Edit1=湘A1", "Edit2=李四"} << "新增保存成功！"
                       << "修改保存成功！" << true
                       << "SELECT max(iid) AS expr1001 FROM w_clxxb WHERE cphm = '湘A1'"
                       << "SELECT count(*) AS expr1001 FROM w_clxxb WHERE cphm = '湘A1' AND czxm "
                          "= '李四' AND lxdh = '' AND bzsm = ''";
        row("unit") << "TFormwdclgl"
                    << "BitBtn2"
                    << "BitBtn1"
                    << QStringList{"cbdwmc=收货单位", "Edit1=长沙五金", "Edit2=1", "Edit3=芙蓉路"}
                    << QStringList{"cbdwmc=收货单位", "Edit1=长沙五金", "Edit2=2"}
                    << "新增保存成功！"
                    << "修改保存成功！" << true
                    << "SELECT max(iid) AS expr1001 FROM x_dwmcb WHERE dwmc = '长沙五金'"
                    << "SELECT count(*) AS expr1001 FROM x_dwmcb WHERE bz = '收货单位' AND dwmc = "
                       "'长沙五金' AND lxdh = '2' AND addr = ''";
        // Two saves of the same name and number must leave one row with xhgg A1.
        row("goods name") << "TFormhwmcgl"
                          << "BitBtn2"
                          << "BitBtn1" << QStringList{"Edit1=钢材", "Edit2=A1"}
                          << QStringList{"Edit1=钢材", "Edit2=A1"} << "货物名称保存成功"
                          << "货物名称保存成功" << false
                          << "SELECT max(iid) AS expr1001 FROM x_hwmcb WHERE hwmc = '钢材'"
                          << "SELECT count(*) AS expr1001 FROM x_hwmcb WHERE xhgg = 'A1'";
        // With an empty number the whole table is counted, and one row must remain.
        row("goods name, empty number")
            << "TFormhwmcgl"
            << "BitBtn2"
            << "BitBtn1" << QStringList{"Edit1=水泥"} << QStringList{"Edit1=水泥"}
            << "货物名称保存成功"
            << "货物名称保存成功" << false << "SELECT max(iid) AS expr1001 FROM x_hwmcb"
            << "SELECT count(*) AS expr1001 FROM x_hwmcb WHERE xhgg = ''";
        // These simple lists show no message on save, and their stored count is the whole table:
        // one row after two saves.
        row("settlement method") << "TFormsfxmgl"
                                 << "BitBtn2"
                                 << "BitBtn1" << QStringList{"Edit1=月结"}
                                 << QStringList{"Edit1=月结"} << ""
                                 << "" << false << "SELECT max(iid) AS expr1001 FROM x_jsfsb"
                                 << "SELECT count(*) AS expr1001 FROM x_jsfsb";
        row("handover method") << "TFormjjgl"
                               << "BitBtn2"
                               << "BitBtn1" << QStringList{"Edit1=自提"}
                               << QStringList{"Edit1=自提"} << ""
                               << "" << false << "SELECT max(iid) AS expr1001 FROM x_jjfsb"
                               << "SELECT count(*) AS expr1001 FROM x_jjfsb";
        row("vehicle type") << "TFormcxgl"
                            << "BitBtn2"
                            << "BitBtn1" << QStringList{"Edit1=平板车"}
                            << QStringList{"Edit1=平板车"} << ""
                            << "" << false << "SELECT max(iid) AS expr1001 FROM x_cxmcb"
                            << "SELECT count(*) AS expr1001 FROM x_cxmcb";
        // The employee key follows the name's quick code: stored looks for pyzjh ZS together with
        // the second telephone.
        row("employee") << "TFormygcx"
                        << "spSkinButton1"
                        << "spSkinButton4" << QStringList{"Edit1=张三", "Edit3=138"}
                        << QStringList{"Edit1=张三", "Edit3=139"} << "保存成功！"
                        << "保存成功！" << false << "SELECT max(iid) AS expr1001 FROM jf_ygb"
                        << "SELECT count(*) AS expr1001 FROM jf_ygb WHERE pyzjh = 'ZS' AND lxdh = "
                           "'139'";
    });
}

// Opens the add dialog on an empty list. Inside the callback it saves the first values, checks
// that the dialog cleared its boxes and put focus on the first one, then saves the same key again
// and checks the replacement. Once the dialog has closed, exactly one row holds the second values,
// under an iid above the first save's.
void TestMasterData::replaceByKey()
{
    QFETCH(QString, command);
    QFETCH(QString, addButton);
    QFETCH(QString, saveButton);
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    QFETCH(QString, newMessage);
    QFETCH(QString, replacedMessage);
    QFETCH(bool, closesOnReplace);
    QFETCH(QString, keyRows);
    QFETCH(QString, stored);
    TestEnvironment env(currentEngine());
    FakePrompter fake;
    auto screen = showScreen(command);
    QCOMPARE(screen->query()->recordCount(), 0);

    // An empty expected message means the box count must not change. Otherwise exactly one new box
    // must appear, with that text and the dialogs' usual caption.
    auto expectMessage = [&](const QString &message, int boxesBefore) {
        if (message.isEmpty()) {
            QCOMPARE(fake.boxes.size(), boxesBefore);
        } else {
            QCOMPARE(fake.boxes.size(), boxesBefore + 1);
            QCOMPARE(fake.lastText(), message);
            QCOMPARE(fake.boxes.last().caption, QStringLiteral("Quenlor "));
        }
    };
    qint64 firstIid = 0;
    fake.onDialog([&](QDialog *dialog) {
        [&] {
            fillBoxes(dialog, first);
            // Pressed with the mouse, the button takes the focus.
            dialog->findChild<QPushButton *>(saveButton)->setFocus();
            click(dialog, saveButton);
            expectMessage(newMessage, 0);
            QVERIFY(dialog->isVisible());
            QVERIFY(allLineEditsEmpty(dialog));
            // The next entry is typed straight into the first box.
            const QString firstBox = first.first().section('=', 0, 0);
            // The object name from the first setting is the box that must hold focus after the
            // save.
            QCOMPARE(dialog->focusWidget(), dialog->findChild<QWidget *>(firstBox));
            // keyRows returns the highest iid among the key's rows, or among the whole table,
            // which here identifies the row the first save stored.
            firstIid = scalar(keyRows);
            QVERIFY(firstIid > 0);
            // The list behind the dialog shows the new row.
            QCOMPARE(screen->query()->recordCount(), 1);

            const int boxes = fake.boxes.size();
            fillBoxes(dialog, second);
            click(dialog, saveButton);
            expectMessage(replacedMessage, boxes);
            // The vehicle and unit dialogs close after a replacement; the others stay open.
            QCOMPARE(dialog->isVisible(), !closesOnReplace);
            QCOMPARE(screen->query()->recordCount(), 1);
            // The list keeps standing on its single row, index 0.
            QCOMPARE(screen->query()->currentRow(), 0);
        }();
        return int(ui::mrCancel);
    });
    click(screen.get(), addButton);
    QCOMPARE(fake.dialogsShown.size(), 1);
    // One row with the values of the second save, under a new iid.
    QCOMPARE(scalar(stored), 1);
    // A higher max iid, with only one row stored, shows that the replacement is a new row and that
    // the first row is gone.
    QVERIFY(scalar(keyRows) > firstIid);
}

// The logistics-bill editor opens these dialogs with no list behind them.
void TestMasterData::dialogsOpenedWithoutTheirList()
{
    TestEnvironment env(currentEngine());
    FakePrompter fake;
    // Each dialog is built with no parent and no list behind it; its save must still store the row
    // and show the usual success message.
    TFormxzcl vehicle(nullptr);
    vehicle.ini->click();
    vehicle.Edit1->setText("湘A1");
    vehicle.BitBtn1->click();
    TFormxzwdcl unit(nullptr);
    unit.ini->click();
    // Index 0 of the category combo must be 收货单位, as the count below checks.
    unit.cbdwmc->setCurrentIndex(0);
    unit.Edit1->setText("五金");
    unit.BitBtn1->click();
    TFormxzhwmc goods(nullptr);
    goods.Edit1->setText("钢材");
    goods.BitBtn1->click();
    QCOMPARE(fake.texts(), QStringList({"新增保存成功！", "新增保存成功！", "货物名称保存成功"}));
    QCOMPARE(scalar("SELECT count(*) AS expr1001 FROM w_clxxb"), 1);
    QCOMPARE(scalar("SELECT count(*) AS expr1001 FROM x_dwmcb WHERE bz = '收货单位'"), 1);
    QCOMPARE(scalar("SELECT count(*) AS expr1001 FROM x_hwmcb"), 1);
}

// SQLite only. Each row leaves out one required box; the save must then show exactly that message,
// move focus to the missing box and keep the dialog open.
void TestMasterData::requiredBoxes_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("addButton");
    QTest::addColumn<QString>("saveButton");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("table");
    QTest::newRow("vehicle plate") << int(Engine::SQLite) << "TFormclxxgl"
                                   << "BitBtn2"
                                   << "BitBtn1" << QStringList{"Edit2=张三"} << "车牌号不能为空！"
                                   << "Edit1"
                                   << "w_clxxb";
    QTest::newRow("unit name") << int(Engine::SQLite) << "TFormwdclgl"
                               << "BitBtn2"
                               << "BitBtn1" << QStringList{"cbdwmc=收货单位"}
                               << "单位名称不能为空！"
                               << "Edit1"
                               << "x_dwmcb";
    // Here the category combo is the box left empty, so focus must land on cbdwmc rather than on a
    // line edit.
    QTest::newRow("unit category")
        << int(Engine::SQLite) << "TFormwdclgl"
        << "BitBtn2"
        << "BitBtn1" << QStringList{"Edit1=长沙五金"} << "单位类别不能为空！"
        << "cbdwmc"
        << "x_dwmcb";
    QTest::newRow("goods name") << int(Engine::SQLite) << "TFormhwmcgl"
                                << "BitBtn2"
                                << "BitBtn1" << QStringList{"Edit2=A1"} << "货物名称不能为空！"
                                << "Edit1"
                                << "x_hwmcb";
    QTest::newRow("settlement method") << int(Engine::SQLite) << "TFormsfxmgl"
                                       << "BitBtn2"
                                       << "BitBtn1" << QStringList{} << "结算方式不能为空！"
                                       << "Edit1"
                                       << "x_jsfsb";
    QTest::newRow("handover method") << int(Engine::SQLite) << "TFormjjgl"
                                     << "BitBtn2"
                                     << "BitBtn1" << QStringList{} << "交接方式不能为空！"
                                     << "Edit1"
                                     << "x_jjfsb";
    QTest::newRow("vehicle type") << int(Engine::SQLite) << "TFormcxgl"
                                  << "BitBtn2"
                                  << "BitBtn1" << QStringList{} << "车型名称不能为空！"
                                  << "Edit1"
                                  << "x_cxmcb";
    QTest::newRow("employee") << int(Engine::SQLite) << "TFormygcx"
                              << "spSkinButton1"
                              << "spSkinButton4" << QStringList{"Edit3=138"} << "员工姓名不能为空！"
                              << "Edit1"
                              << "jf_ygb";
}

// Once the dialog has closed the table must still be empty, because no save got past the check.
void TestMasterData::requiredBoxes()
{
    QFETCH(QString, command);
    QFETCH(QString, addButton);
    QFETCH(QString, saveButton);
    QFETCH(QStringList, boxes);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    QFETCH(QString, table);
    TestEnvironment env(currentEngine());
    FakePrompter fake;
    auto screen = showScreen(command);
    fake.onDialog([&](QDialog *dialog) {
        [&] {
            fillBoxes(dialog, boxes);
            click(dialog, saveButton);
            QCOMPARE(fake.texts(), QStringList{message});
            QCOMPARE(dialog->focusWidget(), dialog->findChild<QWidget *>(focus));
            QVERIFY(dialog->isVisible());
        }();
        return int(ui::mrCancel);
    });
    click(screen.get(), addButton);
    QCOMPARE(scalar("SELECT count(*) AS expr1001 FROM " + table), 0);
}

// Each row seeds one record, then makes inserts fail whenever column holds boom, and the dialog
// saves the seeded key with boom. A replacement stores a new row under a new iid (see
// replaceByKey), so the old row can survive the refused insert only if the whole replacement is
// undone.
void TestMasterData::failingInsertKeepsTheOldRow_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("seed");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("kept"); // count of the old row: 1
    forEachEngine([](auto row) {
        row("vehicle") << "TFormclxxgl"
                       << "INSERT INTO w_clxxb (cphm, czxm) VALUES ('湘A1', '张三')"
                       << "w_clxxb"
                       << "czxm" << QStringList{"Edit1=湘A1", "Edit2=boom"}
                       << "SELECT count(*) AS expr1001 FROM w_clxxb WHERE cphm = '湘A1' AND czxm "
                          "= '张三'";
        row("unit") << "TFormwdclgl"
                    << "INSERT INTO x_dwmcb (bz, dwmc, lxdh) VALUES ('收货单位', '五金', '1')"
                    << "x_dwmcb"
                    << "lxdh" << QStringList{"cbdwmc=收货单位", "Edit1=五金", "Edit2=boom"}
                    << "SELECT count(*) AS expr1001 FROM x_dwmcb WHERE lxdh = '1'";
        row("employee") << "TFormygcx"
                        << "INSERT INTO jf_ygb (ygxm, lxdh) VALUES ('张三', '138')"
                        << "jf_ygb"
                        << "lxdh" << QStringList{"Edit1=张三", "Edit3=boom"}
                        << "SELECT count(*) AS expr1001 FROM jf_ygb WHERE lxdh = '138'";
    });
}

// The employee screen adds with spSkinButton1 and its dialog saves with spSkinButton4; the other
// screens use BitBtn2 and BitBtn1.
void TestMasterData::failingInsertKeepsTheOldRow()
{
    QFETCH(QString, command);
    QFETCH(QString, seed);
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QStringList, boxes);
    QFETCH(QString, kept);
    TestEnvironment env(currentEngine());
    FakePrompter fake;
    QVERIFY_SQL(env.exec(seed));
    QVERIFY_SQL(failInsertsOf(env, table, column, "boom"));
    auto screen = showScreen(command);
    fake.onDialog([&](QDialog *dialog) {
        [&] {
            fillBoxes(dialog, boxes);
            click(dialog, command == "TFormygcx" ? "spSkinButton4" : "BitBtn1");
            // Exactly one box: the critical error that carries the database's message.
            QCOMPARE(fake.boxes.size(), 1);
            QCOMPARE(fake.boxes[0].icon, ui::Icon::Critical);
            QVERIFY2(fake.lastText().contains("refused by test"), qPrintable(fake.lastText()));
            // Nothing of the operator's typing is lost either.
            QVERIFY(dialog->isVisible());
            // The last setting names the box that held boom, and it must still show it.
            QCOMPARE(dialog->findChild<QLineEdit *>(boxes.last().section('=', 0, 0))->text(),
                     QStringLiteral("boom"));
        }();
        return int(ui::mrCancel);
    });
    click(screen.get(), command == "TFormygcx" ? "spSkinButton1" : "BitBtn2");
    QCOMPARE(scalar(kept), 1);
    // The table holds one row, the old one; no part of the replacement remains.
    QCOMPARE(scalar("SELECT count(*) AS expr1001 FROM " + table), 1);
    // The failed save must not leave a transaction open on the shared connection.
    QVERIFY(!dbhouse->adoacccon.inTransaction());
}

// One insert for each table whose key must be unique; each is run twice in the test.
void TestMasterData::uniqueIndexesRefuseASecondRow_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("insert");
    forEachEngine([](auto row) {
        row("x_bzfsb") << "INSERT INTO x_bzfsb (bzfs) VALUES ('长沙')";
        row("x_dwmcb") << "INSERT INTO x_dwmcb (bz, dwmc) VALUES ('收货单位', '五金')";
        row("x_jsfsb") << "INSERT INTO x_jsfsb (jsfs) VALUES ('月结')";
        row("x_jjfsb") << "INSERT INTO x_jjfsb (jjfs) VALUES ('自提')";
        row("x_cxmcb") << "INSERT INTO x_cxmcb (cxmc) VALUES ('平板车')";
        row("jf_ygb") << "INSERT INTO jf_ygb (ygxm) VALUES ('张三')";
    });
}

// A second workstation that slips the same key in between ends in an error, not a duplicate.
void TestMasterData::uniqueIndexesRefuseASecondRow()
{
    QFETCH(QString, insert);
    TestEnvironment env(currentEngine());
    // A separate connection to the same database, apart from the one the application uses.
    auto other = env.secondServerConnection();
    QVERIFY_SQL(env.exec(insert));
    // Running the same statement again on the other connection must throw DatabaseError.
    QVERIFY_EXCEPTION_THROWN(other->executeRaw(insert), DatabaseError);
}

// Opens the station change dialog on the current row. 返回 stores nothing. The save changes name,
// kind and quick code; the pyzjh order by iid shows the row keeps its place. On an empty list the
// change button opens no dialog.
void TestMasterData::stationRenameTakesNewQuickCode()
{
    TestEnvironment env(currentEngine());
    FakePrompter fake;
    QVERIFY_SQL(env.exec("INSERT INTO w_jsaddrb (jsaddr, pyzjh, bz) VALUES ('长沙', 'CS', '到站'), "
                         "('岳阳', 'YY', '到站')"));
    auto screen = showScreen("TFormjsaddrgl");
    // Row 0 in the list's order is 长沙.
    screen->query()->setCurrentRow(0);
    QCOMPARE(screen->query()->text("jsaddr"), QStringLiteral("长沙"));

    // "返回" changes nothing.
    fake.onDialog([](QDialog *dialog) {
        auto *form = qobject_cast<TFormxgzmc *>(dialog);
        form->Edit2->setText("株洲");
        // BitBtn2 is 返回; the callback hands back the dialog's own result.
        form->BitBtn2->click();
        return form->result();
    });
    click(screen.get(), "spSkinButton2");
    QCOMPARE(tableValues("SELECT * FROM w_jsaddrb ORDER BY iid", "jsaddr"),
             QStringList({"长沙", "岳阳"}));

    fake.onDialog([](QDialog *dialog) {
        auto *form = qobject_cast<TFormxgzmc *>(dialog);
        [&] {
            QCOMPARE(form->windowTitle(), QStringLiteral("修改站名称"));
            QCOMPARE(form->Edit2->text(), QStringLiteral("长沙"));
            QCOMPARE(form->ComboBox1->currentText(), QStringLiteral("到站"));
        }();
        form->Edit2->setText("株洲");
        form->ComboBox1->setEditText("中转站");
        form->BitBtn1->click();
        return form->result();
    });
    click(screen.get(), "spSkinButton2");
    // A change raises no message box.
    QVERIFY(fake.boxes.isEmpty());
    QCOMPARE(tableValues("SELECT * FROM w_jsaddrb ORDER BY iid", "pyzjh"),
             QStringList({"ZZ", "YY"}));
    QCOMPARE(tableValues("SELECT * FROM w_jsaddrb ORDER BY iid", "bz"),
             QStringList({"中转站", "到站"}));
    QCOMPARE(screen->query()->recordCount(), 2);

    // The new name's quick code finds it, the old one no longer does.
    fillBoxes(screen.get(), {"Edit1=ZZ"});
    click(screen.get(), "spSkinButton4");
    QCOMPARE(fieldTexts(*screen->query(), "jsaddr"), QStringList{"株洲"});
    fillBoxes(screen.get(), {"Edit1=CS"});
    click(screen.get(), "spSkinButton4");
    QCOMPARE(screen->query()->recordCount(), 0);
    // On an empty list "修改" opens nothing.
    click(screen.get(), "spSkinButton2");
    // Only the two earlier dialogs were shown; the click on the empty list added none.
    QCOMPARE(fake.dialogsShown.size(), 2);
}

// The goods change dialog opens on the current row. 返回 stores nothing. The save writes the typed
// name and number even when they equal another row's, which leaves two identical rows.
void TestMasterData::goodsNameChange()
{
    TestEnvironment env(currentEngine());
    FakePrompter fake;
    QVERIFY_SQL(env.exec("INSERT INTO x_hwmcb (hwmc, xhgg) VALUES ('钢材', 'A1'), ('水泥', 'B2')"));
    auto screen = showScreen("TFormhwmcgl");
    screen->query()->setCurrentRow(1); // 钢材 (ordered by name)
    fake.onDialog([](QDialog *dialog) {
        auto *form = qobject_cast<TFormxghwmc *>(dialog);
        form->Edit2->setText("A9");
        form->BitBtn2->click();
        return form->result();
    });
    click(screen.get(), "BitBtn6");
    QCOMPARE(scalar("SELECT count(*) AS expr1001 FROM x_hwmcb WHERE xhgg = 'A9'"), 0);

    fake.onDialog([](QDialog *dialog) {
        auto *form = qobject_cast<TFormxghwmc *>(dialog);
        [&] {
            QCOMPARE(form->windowTitle(), QStringLiteral("修改货物名称"));
            QCOMPARE(form->Edit1->text(), QStringLiteral("钢材"));
            QCOMPARE(form->Edit2->text(), QStringLiteral("A1"));
        }();
        // No check: the other row's name and number are stored as typed.
        form->Edit1->setText("水泥");
        form->Edit2->setText("B2");
        form->BitBtn1->click();
        return form->result();
    });
    click(screen.get(), "BitBtn6");
    // Two rows now hold 水泥 with B2.
    QCOMPARE(scalar("SELECT count(*) AS expr1001 FROM x_hwmcb WHERE hwmc = '水泥' AND xhgg = 'B2'"),
             2);
    QCOMPARE(screen->query()->recordCount(), 2);
}

// The vehicle change button opens the add dialog filled from the current row. Keeping the plate
// replaces that row under a new iid, and the list moves onto the replacement. Typing a new plate
// adds a row and leaves the list on the row it stood on.
void TestMasterData::vehicleChangeReturnsToItsRow()
{
    TestEnvironment env(currentEngine());
    FakePrompter fake;
    QVERIFY_SQL(env.exec("INSERT INTO w_clxxb (cphm, czxm, lxdh, bzsm) VALUES ('湘A1', '张三', "
                         "'1', 'x'), ('湘B2', '李四', '2', 'y'), ('湘C3', '王五', '3', 'z')"));
    auto screen = showScreen("TFormclxxgl");
    Query *list = screen->query();
    list->setCurrentRow(1);
    const qint64 oldIid = list->toInt("iid");

    // "返回": the same row stays current.
    fake.onDialog([](QDialog *dialog) {
        auto *form = qobject_cast<TFormxzcl *>(dialog);
        [&] {
            QCOMPARE(form->Edit1->text(), QStringLiteral("湘B2"));
            QCOMPARE(form->Edit2->text(), QStringLiteral("李四"));
            QCOMPARE(form->Edit3->text(), QStringLiteral("2"));
            QCOMPARE(form->Edit4->text(), QStringLiteral("y"));
        }();
        form->BitBtn2->click();
        return form->result();
    });
    click(screen.get(), "BitBtn3");
    QCOMPARE(list->currentRow(), 1);

    // The unchanged plate replaces the row; the list stands on the replacement.
    fake.onDialog([&](QDialog *dialog) {
        auto *form = qobject_cast<TFormxzcl *>(dialog);
        form->Edit2->setText("赵六");
        form->BitBtn1->click();
        [&] {
            QCOMPARE(fake.lastText(), QStringLiteral("修改保存成功！"));
            // After a replacement the dialog closes itself.
            QVERIFY(!form->isVisible());
        }();
        return form->result();
    });
    // The dialog's refresh alone would leave the list on its first row.
    click(screen.get(), "BitBtn3");
    QCOMPARE(list->text("cphm"), QStringLiteral("湘B2"));
    QCOMPARE(list->text("czxm"), QStringLiteral("赵六"));
    QVERIFY(list->toInt("iid") != oldIid);
    // The grid's current row must match the query's.
    QCOMPARE(screen->grid()->currentQueryRow(), list->currentRow());

    // A new plate adds a row and the edited row stays current.
    const qint64 current = list->toInt("iid");
    fake.onDialog([&](QDialog *dialog) {
        auto *form = qobject_cast<TFormxzcl *>(dialog);
        form->Edit1->setText("湘A0");
        form->BitBtn1->click();
        [&] {
            QCOMPARE(fake.lastText(), QStringLiteral("新增保存成功！"));
            // After an add the dialog stays open; the callback then cancels it.
            QVERIFY(form->isVisible());
        }();
        return int(ui::mrCancel);
    });
    click(screen.get(), "BitBtn3");
    QCOMPARE(list->recordCount(), 4);
    QCOMPARE(list->toInt("iid"), current);
    // The added plate took the owner from the boxes filled with the replaced row, so two rows now
    // carry that owner.
    QCOMPARE(scalar("SELECT count(*) AS expr1001 FROM w_clxxb WHERE czxm = '赵六'"), 2);
}

// The stored category 客户 is not one of the combo's items, so the combo opens with no selection.
// The save demands a category. Once one is chosen, the save adds a new row instead of changing the
// old one, and the list stays on the 客户 row.
void TestMasterData::unitChangeWithUnknownCategory()
{
    TestEnvironment env(currentEngine());
    FakePrompter fake;
    QVERIFY_SQL(env.exec("INSERT INTO x_dwmcb (bz, dwmc, lxdh, addr, bzsm) VALUES "
                         "('客户', '五金', '1', '路', '备')"));
    auto screen = showScreen("TFormwdclgl");
    fake.onDialog([&](QDialog *dialog) {
        auto *form = qobject_cast<TFormxzwdcl *>(dialog);
        [&] {
            QCOMPARE(form->cbdwmc->currentIndex(), -1);
            QCOMPARE(form->Edit1->text(), QStringLiteral("五金"));
            QCOMPARE(form->Edit3->text(), QStringLiteral("路"));
            QCOMPARE(form->Edit4->text(), QStringLiteral("备"));
            form->BitBtn1->click();
            QCOMPARE(fake.lastText(), QStringLiteral("单位类别不能为空！"));
            form->cbdwmc->setCurrentIndex(form->cbdwmc->findText("发货单位"));
            form->BitBtn1->click();
            QCOMPARE(fake.lastText(), QStringLiteral("新增保存成功！"));
        }();
        return int(ui::mrCancel);
    });
    click(screen.get(), "BitBtn3");
    QCOMPARE(tableValues("SELECT * FROM x_dwmcb ORDER BY iid", "bz"),
             QStringList({"客户", "发货单位"}));
    QCOMPARE(screen->query()->text("bz"), QStringLiteral("客户"));
}

// The employee add dialog fills the quick code from the name as it is typed, and a code typed by
// hand is overwritten when the name changes again. Saving a name already stored replaces that
// employee, who then moves to the end of the list.
void TestMasterData::employeeQuickCodeAndOrder()
{
    TestEnvironment env(currentEngine());
    FakePrompter fake;
    QVERIFY_SQL(env.exec("INSERT INTO jf_ygb (ygxm, pyzjh, lxdh) VALUES ('张三', 'ZS', '1'), "
                         "('李四', 'LS', '2')"));
    auto screen = showScreen("TFormygcx");
    QCOMPARE(screen->recordCountText(), QStringLiteral("2"));
    fake.onDialog([&](QDialog *dialog) {
        auto *form = qobject_cast<TFormxzyg *>(dialog);
        [&] {
            QVERIFY(allLineEditsEmpty(form));
            form->Edit1->setText("张三");
            QCOMPARE(form->Edit2->text(), QStringLiteral("ZS"));
            form->Edit2->setText("ZSS"); // typed by hand, then the name changes again
            form->Edit1->setText("张三丰");
            // The hand-typed ZSS gives way to ZSF, the code of the new name.
            QCOMPARE(form->Edit2->text(), QStringLiteral("ZSF"));
            form->Edit1->clear();
            // Clearing the name clears the quick code too.
            QVERIFY(form->Edit2->text().isEmpty());
            form->Edit1->setText("张三");
            form->Edit3->setText("3");
            form->spSkinButton4->click();
            QCOMPARE(fake.lastText(), QStringLiteral("保存成功！"));
            // The replaced employee moves to the end of the list, which stands on its last row.
            QCOMPARE(fieldTexts(*screen->query(), "ygxm"), QStringList({"李四", "张三"}));
            QCOMPARE(screen->query()->currentRow(), 1);
        }();
        return int(ui::mrCancel);
    });
    click(screen.get(), "spSkinButton1");
    // In iid order, the replaced employee's new telephone comes last.
    QCOMPARE(tableValues("SELECT * FROM jf_ygb ORDER BY iid", "lxdh"), QStringList({"2", "3"}));
}

// Every row runs twice: once with the workstation that opened first also saving first, and once
// with it saving last. firstBoxes and secondBoxes are typed by the first and the second saver.
// message is the refusal the second saver must see, or empty when its save is stored too.
void TestMasterData::secondSaveOfTwoWorkstationsKeepsTheFirst_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<bool>("openerSavesFirst");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("openButton");
    QTest::addColumn<QString>("saveButton");
    QTest::addColumn<QString>("seed");
    QTest::addColumn<QStringList>("firstBoxes");  // typed by the workstation that saves first
    QTest::addColumn<QStringList>("secondBoxes"); // and by the other one
    QTest::addColumn<QString>("message");         // to the second; empty: it stores too
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("stored"); // a count of 1 once both have saved
    forEachEngine([](auto newRow) {
        for (const bool openerFirst : {true, false}) {
            // row appends the order to the name, giving for example "station change/opener saves
            // first", and fills the openerSavesFirst column straight after engine.
            auto row = [&](const char *name) -> QTestData & {
                const QByteArray order = openerFirst ? "/opener saves first" : "/opener saves last";
                return newRow((QByteArray(name) + order).constData()) << openerFirst;
            };
            row("station change")
                << "TFormjsaddrgl"
                << "spSkinButton2"
                << "BitBtn1"
                << "INSERT INTO w_jsaddrb (jsaddr, pyzjh, bz) VALUES ('长沙', 'CS', '到站')"
                << QStringList{"Edit2=株洲"} << QStringList{"Edit2=湘潭"}
                << changedText("站名称“长沙/到站”") << "w_jsaddrb"
                << "SELECT count(*) AS expr1001 FROM w_jsaddrb WHERE jsaddr = '株洲'";
            row("goods name change")
                << "TFormhwmcgl"
                << "BitBtn6"
                << "BitBtn1"
                << "INSERT INTO x_hwmcb (hwmc, xhgg) VALUES ('钢材', 'A1')"
                << QStringList{"Edit2=A2"} << QStringList{"Edit2=A3"}
                << changedText("货物名称“钢材/A1”") << "x_hwmcb"
                << "SELECT count(*) AS expr1001 FROM x_hwmcb WHERE xhgg = 'A2'";
            row("vehicle change")
                << "TFormclxxgl"
                << "BitBtn3"
                << "BitBtn1"
                << "INSERT INTO w_clxxb (cphm, czxm, lxdh, bzsm) VALUES ('湘A1', '张三', '1', '')"
                << QStringList{"Edit2=李四"} << QStringList{"Edit3=2"} << changedText("车辆“湘A1”")
                << "w_clxxb"
                << "SELECT count(*) AS expr1001 FROM w_clxxb WHERE czxm = '李四' AND lxdh = '1'";
            row("unit change")
                << "TFormwdclgl"
                << "BitBtn3"
                << "BitBtn1"
                << "INSERT INTO x_dwmcb (bz, dwmc, lxdh) VALUES ('收货单位', '五金', '1')"
                << QStringList{"Edit2=2"} << QStringList{"Edit3=芙蓉路"}
                << changedText("收发货单位“收货单位/五金”") << "x_dwmcb"
                << "SELECT count(*) AS expr1001 FROM x_dwmcb WHERE lxdh = '2' AND addr = ''";
            // Adding under a plate that is already stored replaces that row, so a second add is
            // refused just like a second change.
            row("vehicle added over a stored plate")
                << "TFormclxxgl"
                << "BitBtn2"
                << "BitBtn1"
                << "INSERT INTO w_clxxb (cphm, czxm, lxdh, bzsm) VALUES ('湘A1', '张三', '1', '')"
                << QStringList{"Edit1=湘A1", "Edit2=李四"}
                << QStringList{"Edit1=湘A1", "Edit2=王五"} << changedText("车辆“湘A1”") << "w_clxxb"
                << "SELECT count(*) AS expr1001 FROM w_clxxb WHERE czxm = '李四'";
            row("employee added twice")
                << "TFormygcx"
                << "spSkinButton1"
                << "spSkinButton4"
                << "INSERT INTO jf_ygb (ygxm, lxdh) VALUES ('李四', '1')"
                << QStringList{"Edit1=张三", "Edit3=139"} << QStringList{"Edit1=张三", "Edit3=137"}
                << changedText("员工“张三”") << "jf_ygb"
                << "SELECT count(*) AS expr1001 FROM jf_ygb WHERE lxdh = '139'";
            // Nothing of the other's save is undone: both store.
            row("vehicles of two plates")
                << "TFormclxxgl"
                << "BitBtn2"
                << "BitBtn1"
                << "INSERT INTO w_clxxb (cphm, czxm, lxdh, bzsm) VALUES ('湘A1', '张三', '1', '')"
                << QStringList{"Edit1=湘B2", "Edit2=李四"}
                << QStringList{"Edit1=湘C3", "Edit2=王五"} << ""
                << "w_clxxb"
                << "SELECT count(*) AS expr1001 FROM w_clxxb WHERE cphm = '湘B2' AND czxm = '李四' "
                   "AND EXISTS (SELECT * FROM w_clxxb WHERE cphm = '湘C3')";
            // A null seed skips seeding. Two identical adds are both stored, and one row remains.
            row("employee added twice alike")
                << "TFormygcx"
                << "spSkinButton1"
                << "spSkinButton4" << QString() << QStringList{"Edit1=张三", "Edit3=139"}
                << QStringList{"Edit1=张三", "Edit3=139"} << ""
                << "jf_ygb"
                << "SELECT count(*) AS expr1001 FROM jf_ygb WHERE lxdh = '139'";
        }
    });
}

// Two workstations open the same row (or add under the same key) one after the other; whichever
// saves second, the first one's save stays as it was stored.
void TestMasterData::secondSaveOfTwoWorkstationsKeepsTheFirst()
{
    QFETCH(bool, openerSavesFirst);
    QFETCH(QString, command);
    QFETCH(QString, openButton);
    QFETCH(QString, saveButton);
    QFETCH(QString, seed);
    QFETCH(QStringList, firstBoxes);
    QFETCH(QStringList, secondBoxes);
    QFETCH(QString, message);
    QFETCH(QString, table);
    QFETCH(QString, stored);
    TestEnvironment env(currentEngine());
    FakePrompter fake;
    if (!seed.isEmpty())
        QVERIFY_SQL(env.exec(seed));
    // use(w) selects the workstation that the following screen and dialog actions run as, so every
    // step below sets it first.
    TwoWorkstations workstations(env);
    std::unique_ptr<MasterListScreen> screens[2];
    for (int w : {0, 1}) {
        workstations.use(w);
        screens[w] = showScreen(command);
    }
    // Workstation 0 opens first; `saver` saves first.
    const int saver = openerSavesFirst ? 0 : 1;
    const int other = 1 - saver;
    QDialog *dialogs[2] = {};
    QStringList afterFirstSave;
    // The first callback handles workstation 0's dialog and, while that dialog is open, opens the
    // same dialog on workstation 1, so both dialogs have read the row before either one saves.
    fake.onDialog([&](QDialog *dialog) {
        dialogs[0] = dialog;
        workstations.use(1);
        click(screens[1].get(), openButton);
        return int(ui::mrCancel);
    });
    // The second callback does all the saving while both dialogs are open, the first saver before
    // the other.
    fake.onDialog([&](QDialog *dialog) {
        dialogs[1] = dialog;
        [&] {
            workstations.use(saver);
            fillBoxes(dialogs[saver], firstBoxes);
            click(dialogs[saver], saveButton);
            // The first save must not be refused.
            for (const QString &text : fake.texts())
                QVERIFY2(!text.contains("其他工作站"), qPrintable(text));
            afterFirstSave = tableRows(table);

            workstations.use(other);
            const int boxesBefore = fake.boxes.size();
            fillBoxes(dialogs[other], secondBoxes);
            click(dialogs[other], saveButton);
            if (message.isEmpty()) {
                for (const QString &text : fake.texts())
                    QVERIFY2(!text.contains("其他工作站"), qPrintable(text));
                // The second save wrote as well, so the table has changed since the first save.
                QVERIFY(tableRows(table) != afterFirstSave);
                return;
            }
            QCOMPARE(fake.boxes.size(), boxesBefore + 1);
            QCOMPARE(fake.lastText(), message);
            QCOMPARE(fake.boxes.last().icon, ui::Icon::Critical);
            // Nothing was written, and the dialog keeps what the clerk typed.
            QCOMPARE(tableRows(table), afterFirstSave);
            QVERIFY(dialogs[other]->isVisible());
            expectBoxes(dialogs[other], secondBoxes);
        }();
        return int(ui::mrCancel);
    });
    workstations.use(0);
    click(screens[0].get(), openButton);
    QCOMPARE(fake.dialogsShown.size(), 2);
    QCOMPARE(scalar(stored), 1);
    workstations.use(0);
}

void TestMasterData::saveWaitsForAnOverlappingSave_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("openButton");
    QTest::addColumn<QString>("saveButton");
    QTest::addColumn<QString>("seed");
    QTest::addColumn<QStringList>("otherSave"); // another workstation's statements
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("kept"); // a count of 1: the other's row as it stored it
    forEachEngine([](auto row) {
        row("station change")
            << "TFormjsaddrgl"
            << "spSkinButton2"
            << "BitBtn1"
            << "INSERT INTO w_jsaddrb (jsaddr, pyzjh, bz) VALUES ('长沙', 'CS', '到站')"
            << QStringList{"UPDATE w_jsaddrb SET bz = '中转站'"} << QStringList{"Edit2=湘潭"}
            << changedText("站名称“长沙/到站”")
            << "SELECT count(*) AS expr1001 FROM w_jsaddrb WHERE jsaddr = '长沙' AND bz = '中转站'";
        row("goods name deleted") << "TFormhwmcgl"
                                  << "BitBtn6"
                                  << "BitBtn1"
                                  << "INSERT INTO x_hwmcb (hwmc, xhgg) VALUES ('钢材', 'A1')"
                                  << QStringList{"DELETE FROM x_hwmcb"} << QStringList{"Edit2=A2"}
                                  << deletedText("货物名称“钢材/A1”")
                                  << "SELECT count(*) + 1 AS expr1001 FROM x_hwmcb";
        row("vehicle replaced")
            << "TFormclxxgl"
            << "BitBtn3"
            << "BitBtn1"
            << "INSERT INTO w_clxxb (cphm, czxm, lxdh, bzsm) VALUES ('湘A1', '张三', '1', '')"
            << QStringList{"DELETE FROM w_clxxb WHERE cphm = '湘A1'",
                           "INSERT INTO w_clxxb (cphm, czxm, lxdh, bzsm) VALUES ('湘A1', '李四', "
                           "'1', '')"}
            << QStringList{"Edit3=2"} << changedText("车辆“湘A1”")
            << "SELECT count(*) AS expr1001 FROM w_clxxb WHERE czxm = '李四' AND lxdh = '1'";
        row("employee added meanwhile")
            << "TFormygcx"
            << "spSkinButton1"
            << "spSkinButton4"
            << "INSERT INTO jf_ygb (ygxm, lxdh) VALUES ('李四', '1')"
            << QStringList{"INSERT INTO jf_ygb (ygxm, lxdh) VALUES ('张三', '139')"}
            << QStringList{"Edit1=张三", "Edit3=137"} << changedText("员工“张三”")
            << "SELECT count(*) AS expr1001 FROM jf_ygb WHERE lxdh = '139'";
        // The count that refuses a stored name waits for an add still open elsewhere.
        row("dispatch station added meanwhile")
            << "TFormksaddrgl"
            << "spSkinButton1"
            << "BitBtn1"
            << "INSERT INTO x_bzfsb (bzfs) VALUES ('长沙站')"
            << QStringList{"INSERT INTO x_bzfsb (bzfs) VALUES ('湘潭站')"}
            << QStringList{"Edit2=湘潭站"} << "存在相同记录！"
            << "SELECT count(*) AS expr1001 FROM x_bzfsb WHERE bzfs = '湘潭站'";
        row("station added meanwhile")
            << "TFormjsaddrgl"
            << "spSkinButton1"
            << "BitBtn1"
            << "INSERT INTO w_jsaddrb (jsaddr, pyzjh, bz) VALUES ('长沙', 'CS', '到站')"
            << QStringList{"INSERT INTO w_jsaddrb (jsaddr, pyzjh, bz) VALUES ('湘潭', 'XT', "
                           "'到站')"}
            << QStringList{"Edit2=湘潭", "ComboBox1=到站"} << "存在相同记录！"
            << "SELECT count(*) AS expr1001 FROM w_jsaddrb WHERE jsaddr = '湘潭'";
    });
}

// Another workstation is in the middle of saving the row when this dialog saves: the dialog
// waits for it and then refuses, instead of reading the row as it was and writing over it.
void TestMasterData::saveWaitsForAnOverlappingSave()
{
    QFETCH(QString, command);
    QFETCH(QString, openButton);
    QFETCH(QString, saveButton);
    QFETCH(QString, seed);
    QFETCH(QStringList, otherSave);
    QFETCH(QStringList, boxes);
    QFETCH(QString, message);
    QFETCH(QString, kept);
    TestEnvironment env(currentEngine());
    FakePrompter fake;
    QVERIFY_SQL(env.exec(seed));
    auto screen = showScreen(command);
    fake.onDialog([&](QDialog *dialog) {
        [&] {
            fillBoxes(dialog, boxes);
            // OverlappingTransaction runs otherSave on a connection of its own and keeps that
            // transaction open. Its error is checked before the dialog saves.
            OverlappingTransaction other(dbhouse->adoacccon.params(), [&](Connection &connection) {
                for (const QString &statement : otherSave)
                    connection.executeRaw(statement);
            });
            QVERIFY2(other.error().isEmpty(), qPrintable(other.error()));
            // The save runs while the other transaction is still open; finish() must then report
            // that the other side completed.
            click(dialog, saveButton);
            QVERIFY(other.finish());
            QVERIFY2(other.error().isEmpty(), qPrintable(other.error()));
            // The refusal is the only box that appears.
            QCOMPARE(fake.texts(), QStringList{message});
            QVERIFY(dialog->isVisible());
            expectBoxes(dialog, boxes);
        }();
        return int(ui::mrCancel);
    });
    click(screen.get(), openButton);
    QCOMPARE(scalar(kept), 1);
    // No transaction may stay open on the application's connection.
    QVERIFY(!dbhouse->adoacccon.inTransaction());
}

// PostgreSQL only, so there is no engine column. Each row gives the opener, the row the other
// workstation's open transaction stores, a row committed meanwhile under another key, the boxes
// typed under the other row's key, the refusal expected or none, and a count that must be 1.
void TestMasterData::addKeepsARowCommittedAfterTheDialogOpened_data()
{
    QTest::addColumn<QString>("opener");    // a list screen, or an add dialog opened on its own
    QTest::addColumn<QString>("addButton"); // the list's; empty for a dialog on its own
    QTest::addColumn<QString>("saveButton");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("otherRow");  // stored by another workstation's open transaction
    QTest::addColumn<QString>("laterRow");  // stored and committed meanwhile, another key
    QTest::addColumn<QStringList>("boxes"); // the clerk's row, under the other row's key
    QTest::addColumn<QString>("message");   // empty: nothing of the other row is lost
    QTest::addColumn<QString>("stored");    // a count of 1 afterwards
    const QString otherVehicle
        = "INSERT INTO w_clxxb (cphm, czxm, lxdh, bzsm) VALUES ('湘A1', '李四', '1', '')";
    const QString laterVehicle = "INSERT INTO w_clxxb (cphm) VALUES ('湘B2')";
    const QStringList vehicleBoxes{"Edit1=湘A1", "Edit2=王五"};
    const QString keptVehicle
        = "SELECT count(*) AS expr1001 FROM w_clxxb WHERE cphm = '湘A1' AND czxm = '李四'";
    QTest::newRow("vehicle from its list")
        << "TFormclxxgl"
        << "BitBtn2"
        << "BitBtn1"
        << "w_clxxb" << otherVehicle << laterVehicle << vehicleBoxes << changedText("车辆“湘A1”")
        << keptVehicle;
    // An empty addButton makes the test open the dialog on its own through openAddDialog.
    QTest::newRow("vehicle from the bill editor")
        << "TFormxzcl" << QString() << "BitBtn1"
        << "w_clxxb" << otherVehicle << laterVehicle << vehicleBoxes << changedText("车辆“湘A1”")
        << keptVehicle;
    const QString otherUnit = "INSERT INTO x_dwmcb (bz, dwmc, lxdh, addr, bzsm) "
                              "VALUES ('收货单位', '五金', '1', '', '')";
    const QString laterUnit = "INSERT INTO x_dwmcb (bz, dwmc) VALUES ('发货单位', '机电')";
    const QStringList unitBoxes{"cbdwmc=收货单位", "Edit1=五金", "Edit2=2"};
    const QString keptUnit
        = "SELECT count(*) AS expr1001 FROM x_dwmcb WHERE dwmc = '五金' AND lxdh = '1'";
    QTest::newRow("unit from its list") << "TFormwdclgl"
                                        << "BitBtn2"
                                        << "BitBtn1"
                                        << "x_dwmcb" << otherUnit << laterUnit << unitBoxes
                                        << changedText("收发货单位“收货单位/五金”") << keptUnit;
    QTest::newRow("unit from the bill editor")
        << "TFormxzwdcl" << QString() << "BitBtn1"
        << "x_dwmcb" << otherUnit << laterUnit << unitBoxes
        << changedText("收发货单位“收货单位/五金”") << keptUnit;
    QTest::newRow("employee")
        << "TFormygcx"
        << "spSkinButton1"
        << "spSkinButton4"
        << "jf_ygb"
        << "INSERT INTO jf_ygb (ygxm, pyzjh, lxdh, bzsm) VALUES ('张三', 'ZS', '139', '')"
        << "INSERT INTO jf_ygb (ygxm) VALUES ('李四')" << QStringList{"Edit1=张三", "Edit3=137"}
        << changedText("员工“张三”")
        << "SELECT count(*) AS expr1001 FROM jf_ygb WHERE ygxm = '张三' AND lxdh = '139'";
    // A key that is the whole row: the replacement stores what the other row holds.
    QTest::newRow("goods name from the bill editor")
        << "TFormxzhwmc" << QString() << "BitBtn1"
        << "x_hwmcb"
        << "INSERT INTO x_hwmcb (hwmc, xhgg) VALUES ('钢材', 'A1')"
        << "INSERT INTO x_hwmcb (hwmc, xhgg) VALUES ('水泥', '')"
        << QStringList{"Edit1=钢材", "Edit2=A1"} << QString()
        << "SELECT count(*) AS expr1001 FROM x_hwmcb WHERE hwmc = '钢材'";
    // A vehicle type is its name alone, so the add of the same name raises no refusal and one row
    // remains.
    QTest::newRow("vehicle type")
        << "TFormcxgl"
        << "BitBtn2"
        << "BitBtn1"
        << "x_cxmcb"
        << "INSERT INTO x_cxmcb (cxmc) VALUES ('平板车')"
        << "INSERT INTO x_cxmcb (cxmc) VALUES ('厢式货车')" << QStringList{"Edit1=平板车"}
        << QString() << "SELECT count(*) AS expr1001 FROM x_cxmcb WHERE cxmc = '平板车'";
}

// Another workstation's save stores a row of the key in a transaction that is still open when
// the add dialog opens, so its identity is lower than that of a row committed before the dialog
// opened; it commits before the clerk adds the same key. The clerk never saw that row: the add
// writes nothing over it.
void TestMasterData::addKeepsARowCommittedAfterTheDialogOpened()
{
    QFETCH(QString, opener);
    QFETCH(QString, addButton);
    QFETCH(QString, saveButton);
    QFETCH(QString, table);
    QFETCH(QString, otherRow);
    QFETCH(QString, laterRow);
    QFETCH(QStringList, boxes);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    if (!postgresAvailable())
        QSKIP("no PostgreSQL test server");
    TestEnvironment env(Engine::PostgreSQL);
    FakePrompter fake;
    QSemaphore commitNow;
    // The other transaction inserts otherRow, then waits on commitNow for up to 20000 ms before it
    // ends.
    OverlappingTransaction other(
        dbhouse->adoacccon.params(),
        [&](Connection &connection) { connection.executeRaw(otherRow); },
        0,
        [&](Connection &) { commitNow.tryAcquire(1, 20000); });
    // However the test ends, the other transaction is let go before it is waited for.
    const auto letGo = qScopeGuard([&] { commitNow.release(); });
    QVERIFY2(other.error().isEmpty(), qPrintable(other.error()));
    // laterRow is committed on the application's connection while otherRow is still open, so
    // laterRow becomes visible first.
    QVERIFY_SQL(env.exec(laterRow));

    const auto addOverTheOtherRow = [&](QDialog *dialog) {
        // Releasing commitNow lets the other transaction end. finish() waits for it, so otherRow
        // is committed before the clerk saves.
        commitNow.release();
        QVERIFY(other.finish());
        QVERIFY2(other.error().isEmpty(), qPrintable(other.error()));
        const QStringList before = tableRows(table);
        fillBoxes(dialog, boxes);
        click(dialog, saveButton);
        for (const QString &text : fake.texts()) {
            // When no refusal is expected, no box may speak of another workstation.
            if (message.isEmpty())
                QVERIFY2(!text.contains("其他工作站"), qPrintable(text));
        }
        if (message.isEmpty())
            return;
        QCOMPARE(fake.texts(), QStringList{message});
        // A refusal writes nothing: the table matches the snapshot taken before the save.
        QCOMPARE(tableRows(table), before);
        QVERIFY(dialog->isVisible());
        expectBoxes(dialog, boxes);
    };
    if (addButton.isEmpty()) {
        // A dialog opened on its own is shown directly and driven here, with no onDialog callback.
        const auto dialog = openAddDialog(opener);
        dialog->show();
        addOverTheOtherRow(dialog.get());
    } else {
        auto screen = showScreen(opener);
        fake.onDialog([&](QDialog *dialog) {
            addOverTheOtherRow(dialog);
            return int(ui::mrCancel);
        });
        click(screen.get(), addButton);
        QCOMPARE(fake.dialogsShown.size(), 1);
    }
    QCOMPARE(scalar(stored), 1);
    QVERIFY(!dbhouse->adoacccon.inTransaction());
}

// Generates main(), which creates the application object that widgets need and runs every test
// slot. The moc include supplies the meta-object for the class declared in this .cpp.
QTEST_MAIN(TestMasterData)
#include "tst_masterdata.moc"
