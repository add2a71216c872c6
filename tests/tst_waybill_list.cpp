/*
 * Tests for the waybill list screen, driven through its named edits, buttons and pickers over four
 * stored waybills. ListFixture builds each test's world; search fills the four filter boxes and
 * asks for rows again. FakePrompter stands in for every message box, dialog and file request:
 * tests queue answers with answer, onDialog or onFile and afterwards read back what was shown. The
 * waybill editor that the list opens runs inside an onDialog callback, which fills its boxes,
 * saves and returns the dialog result. Tests with a _data slot run once per engine row; the others
 * run on SQLite only.
 */
#include "app/screens.h"
#include "common/documentversion.h"
#include "frame/commandregistry.h"
#include "freight/formtydgl.h"
#include "platform/grid/datagrid.h"
#include "platform/text/conversions.h"
#include "platform/text/gbk.h"
#include "platform/ui/pickerbutton.h"
#include "tst_waybill_fixture.h"

#include <QPushButton>
#include <QRadioButton>

using namespace waybilltest;

namespace {

// The list over a few stored waybills: TY01 today, TY02 90 days ago, TY03 91 days ago, TY04
// yesterday for another consignor.
struct ListFixture
{
    // The list is built only after the rows are stored, so its first read already sees all four.
    explicit ListFixture(Engine engine)
        : env(engine)
    {
        logIn();
        seedMasterData(env);
        // Sets the same setting EditorFixture clears, so that a save started from the list's
        // editor does the same as in the editor tests.
        GlobalSettings->ss_qydy = QStringLiteral("否");
        const QDate today = QDate::currentDate();
        // TY03 is stored first, yet the tests expect the list in number order. TY03 at 91 days and
        // TY02 at 90 days sit on either side of the list's opening date range.
        storeRow({QStringLiteral("TY03"), today.addDays(-91), "华南商行", "华东机械厂", 7});
        storeRow({QStringLiteral("TY01"), today, "华南商行", "华东机械厂", 100});
        storeRow({QStringLiteral("TY02"), today.addDays(-90), "西北贸易", "华东机械厂", 50.5});
        storeRow({QStringLiteral("TY04"), today.addDays(-1), "南方商店", "东北木材", 20});
        list = std::make_unique<ListScreen>(waybillList());
        list->show();
    }

    // An empty string leaves that filter off: with all four empty, the opening test lists TY03 as
    // well, which the default date range had left out.
    void search(const QString &consignee,
                const QString &from,
                const QString &to,
                const QString &consignor)
    {
        list->edit(QStringLiteral("Edit1"))->setText(consignee);
        list->edit(QStringLiteral("Edit2"))->setText(from);
        list->edit(QStringLiteral("Edit3"))->setText(to);
        list->edit(QStringLiteral("Edit4"))->setText(consignor);
        list->button(QStringLiteral("BitBtn1"))->click();
    }

    // Reads the numbers from the list's query rather than from the grid, because the grid has no
    // djh column.
    QStringList listedNumbers() const { return fieldTexts(*list->list(), QStringLiteral("djh")); }

    TestEnvironment env;
    FakePrompter fake;
    std::unique_ptr<ListScreen> list;
};

} // namespace

class TestWaybillList : public QObject
{
    Q_OBJECT

private slots:
    // addEngineRows gives the test one row per engine, and currentEngine then picks the engine of
    // the running row.
    void opensOnLast90Days_data() { addEngineRows(); }
    void opensOnLast90Days();
    void filters_data();
    void filters();
    void badDateFilter();
    void deleteWithReceipts_data() { addEngineRows(); }
    void deleteWithReceipts();
    void deleteWaitsForAReceiptBeingStored_data() { addEngineRows(); }
    void deleteWaitsForAReceiptBeingStored();
    void emptyListDoesNothing();
    void changeStoredWaybill_data() { addEngineRows(); }
    void changeStoredWaybill();
    void changedElsewhereOpensAsItStands_data() { addEngineRows(); }
    void changedElsewhereOpensAsItStands();
    void newWaybills();
    void unitLookupWithoutRows();
    void exportGrid();
    void registered();
};

void TestWaybillList::opensOnLast90Days()
{
    ListFixture f(currentEngine());
    const QDate today = QDate::currentDate();
    QCOMPARE(f.list->windowTitle(), QStringLiteral("托运单管理"));
    QCOMPARE(f.list->edit(QStringLiteral("Edit2"))->text(), dateToText(today.addDays(-90)));
    QCOMPARE(f.list->edit(QStringLiteral("Edit3"))->text(), dateToText(today));
    // The default range runs from 90 days ago to today and takes in both ends, so TY02 is listed
    // and TY03 is not. Freight footer: 100 + 50.5 + 20 = 170.5.
    QCOMPARE(f.listedNumbers(), QStringList({"TY01", "TY02", "TY04"}));
    QCOMPARE(f.list->grid(QStringLiteral("dbgrid1"))->footerText(QStringLiteral("sgdjh")),
             QStringLiteral("合计："));
    QCOMPARE(f.list->grid(QStringLiteral("dbgrid1"))->footerText(QStringLiteral("yfje")),
             QStringLiteral("170.5"));
    // The hand number stands for the waybill; the key is not shown.
    QCOMPARE(f.list->grid(QStringLiteral("dbgrid1"))->cellText(0, QStringLiteral("sgdjh")),
             QStringLiteral("手-TY01"));
    QCOMPARE(f.list->grid(QStringLiteral("dbgrid1"))->columnIndex(QStringLiteral("djh")), -1);

    f.search(QString(), QString(), QString(), QString());
    // With the dates cleared TY03's 7 joins in: 170.5 + 7 = 177.5.
    QCOMPARE(f.listedNumbers(), QStringList({"TY01", "TY02", "TY03", "TY04"}));
    QCOMPARE(f.list->grid(QStringLiteral("dbgrid1"))->footerText(QStringLiteral("yfje")),
             QStringLiteral("177.5"));
    QVERIFY(f.fake.boxes.isEmpty());
}

void TestWaybillList::filters_data()
{
    QTest::addColumn<QString>("consignee");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("consignor");
    QTest::addColumn<QStringList>("numbers");
    const QString today = dateToText(QDate::currentDate());
    const QString yesterday = dateToText(QDate::currentDate().addDays(-1));
    // Consignees 华南商行, 西北贸易, 华南商行 and 南方商店 belong to TY01 to TY04, so "商" leaves out only TY02,
    // and with no dates given every day counts.
    QTest::newRow("consignee part") << "商"
                                    << ""
                                    << ""
                                    << "" << QStringList{"TY01", "TY03", "TY04"};
    QTest::newRow("consignor part") << ""
                                    << ""
                                    << ""
                                    << "东北" << QStringList{"TY04"};
    // "南" picks TY01, TY03 and TY04 and "华东" picks TY01 to TY03, so the two filters together keep
    // only TY01 and TY03.
    QTest::newRow("both") << "南"
                          << ""
                          << ""
                          << "华东" << QStringList{"TY01", "TY03"};
    QTest::newRow("one day both ends") << "" << yesterday << yesterday << "" << QStringList{"TY04"};
    // Both date bounds take in their own day: from yesterday keeps TY04 and today's TY01, and to
    // yesterday keeps TY02, TY03 and TY04.
    QTest::newRow("from only") << "" << yesterday << ""
                               << "" << QStringList{"TY01", "TY04"};
    QTest::newRow("to only") << ""
                             << "" << yesterday << "" << QStringList{"TY02", "TY03", "TY04"};
    // A lone quote must be matched as text: no row has it, and the fixture's empty box list shows
    // no error was raised.
    QTest::newRow("quote is text") << "'"
                                   << "" << today << "" << QStringList{};
}

void TestWaybillList::filters()
{
    QFETCH(QString, consignee);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, consignor);
    QFETCH(QStringList, numbers);
    ListFixture f(Engine::SQLite);
    f.search(consignee, from, to, consignor);
    QCOMPARE(f.listedNumbers(), numbers);
    QVERIFY(f.fake.boxes.isEmpty());
}

void TestWaybillList::badDateFilter()
{
    ListFixture f(Engine::SQLite);
    // Month 13 cannot be read as a date. The test expects one box naming the text, and the list's
    // query is left closed rather than filtered.
    f.search(QString(), QStringLiteral("2024-13-01"), QString(), QString());
    QCOMPARE(f.fake.texts(), QStringList{"'2024-13-01' 不是有效的日期"});
    QVERIFY(!f.list->list()->isActive());
}

void TestWaybillList::deleteWithReceipts()
{
    ListFixture f(currentEngine());
    addReceipt(QStringLiteral("CW1"), QStringLiteral("TY02"), 10);
    addReceipt(QStringLiteral("CW2"), QStringLiteral("TY02"), 20);
    addReceipt(QStringLiteral("CW3"), QStringLiteral("TY01"), 30);
    // Rows are TY01, TY02 and TY04, so row 1 is TY02.
    f.list->list()->setCurrentRow(1); // TY02

    // The first click is answered No and must leave all four waybills stored.
    f.fake.answer(ui::mrNo);
    f.list->button(QStringLiteral("BitBtn4"))->click();
    QCOMPARE(count("select count(*) as n from x_tyb"), 4);

    f.fake.answer(ui::mrYes);
    f.list->button(QStringLiteral("BitBtn4"))->click();
    // Both clicks ask the same question, whose default answer is No. Only the receipts whose qkdh
    // is the deleted number go with it, and TY01's receipt stays.
    QCOMPARE(f.fake.boxes.size(), 2);
    QCOMPARE(f.fake.boxes.last().caption, QStringLiteral("询问"));
    QCOMPARE(f.fake.defaultAnswer(1), int(ui::mrNo));
    QCOMPARE(f.fake.boxes.last().text, QStringLiteral("您确定要删除你选择的这条记录吗？"));
    QCOMPARE(count("select count(*) as n from x_tyb where djh='TY02'"), 0);
    QCOMPARE(count("select count(*) as n from dd_hkb where qkdh='TY02'"), 0);
    QCOMPARE(count("select count(*) as n from dd_hkb where qkdh='TY01'"), 1);
    QCOMPARE(f.listedNumbers(), QStringList({"TY01", "TY04"}));
}

void TestWaybillList::deleteWaitsForAReceiptBeingStored()
{
    ListFixture f(currentEngine());
    f.list->list()->setCurrentRow(1); // TY02
    // Another workstation is storing a receipt for TY02 when this one deletes the waybill.
    OverlappingTransaction other(dbhouse->adoacccon.params(), [](Connection &connection) {
        Query q(&connection, QStringLiteral("other"));
        q.setSql("insert into dd_hkb(zddh,qkdh,hkje,bz) values('CW9','TY02',10,'应收款')");
        q.execute();
        q.setSql("update x_tyb set yfkje=yfkje+10,wfkje=wfkje-10 where djh='TY02'");
        q.execute();
    });
    f.fake.answer(ui::mrYes);
    f.list->button(QStringLiteral("BitBtn4"))->click();
    // Both sides must finish, the other without an error, and this side must show only the one
    // confirmation.
    QVERIFY(other.finish());
    QVERIFY2(other.error().isEmpty(), qPrintable(other.error()));
    QCOMPARE(f.fake.texts(), QStringList{"您确定要删除你选择的这条记录吗？"});
    QCOMPARE(count("select count(*) as n from x_tyb where djh='TY02'"), 0);
    // The waybill's turn saw the receipt: none is left counting money for no waybill.
    QCOMPARE(count("select count(*) as n from dd_hkb where qkdh='TY02'"), 0);
}

void TestWaybillList::emptyListDoesNothing()
{
    ListFixture f(Engine::SQLite);
    f.search(QStringLiteral("没有这个人"), QString(), QString(), QString());
    QVERIFY(f.list->list()->isEmpty());
    // On an empty list, change, delete and export must each do nothing at all: no box, no dialog
    // and no file request.
    f.list->button(QStringLiteral("BitBtn3"))->click();
    f.list->button(QStringLiteral("BitBtn4"))->click();
    f.list->button(QStringLiteral("BitBtn5"))->click();
    QVERIFY(f.fake.boxes.isEmpty());
    QVERIFY(f.fake.dialogsShown.isEmpty());
    QVERIFY(f.fake.fileRequests.isEmpty());
}

void TestWaybillList::changeStoredWaybill()
{
    ListFixture f(currentEngine());
    // The list read its rows before this update, so the search click below reads them again and
    // the editor sees the new settlement and insurance values.
    execOn(dbhouse->adoacccon,
           QStringLiteral("update x_tyb set jsfs='回单付', bxjg='5' where djh='TY04'"));
    f.list->button(QStringLiteral("BitBtn1"))->click();
    // After the search the rows are TY01, TY02 and TY04, so row 2 is TY04.
    f.list->list()->setCurrentRow(2); // TY04
    bool checked = false;
    f.fake.onDialog([&](QDialog *dialog) {
        auto *editor = qobject_cast<TFormxztyd *>(dialog);
        // Any other dialog is cancelled, which leaves checked false and fails the test.
        if (!editor)
            return int(ui::mrCancel);
        // A changed waybill opens with the new-waybill button hidden. It shows freight 20 and
        // insurance 5, and settlement 回单付 selects rbjs3.
        checked = editor->BitBtn1->isHidden() && editor->Edit2->text() == QStringLiteral("TY04")
                  && editor->Edit12->text() == QStringLiteral("20")
                  && editor->Edit25->text() == QStringLiteral("5") && editor->rbjs3->isChecked()
                  && editor->esgdjh->text() == QStringLiteral("手-TY04");
        editor->Edit3->setText(QStringLiteral("南方新店"));
        editor->BitBtn2->click();
        return editor->result();
    });
    f.list->button(QStringLiteral("BitBtn3"))->click();
    QVERIFY(checked);
    QCOMPARE(f.fake.texts(), QStringList{"修改成功！"});
    // Saving a changed waybill adds no row: the count stays at four.
    QCOMPARE(count("select count(*) as n from x_tyb"), 4);
    // The list shows the changed row. The save filled the empty fee boxes with "0", which worked
    // the total out again: freight 20 and insurance 5.
    Query *q = f.list->list();
    QVERIFY(q->locate(QStringLiteral("djh"), QStringLiteral("TY04")));
    QCOMPARE(q->text(QStringLiteral("shdw")), QStringLiteral("南方新店"));
    QCOMPARE(q->toFloat(QStringLiteral("yfje")), 25.0);
}

// Another workstation saved a waybill after this list read it: the editor opened on the list's
// row is refused, the list reads its rows again, and opened again the editor shows the other
// clerk's change and saves over it.
void TestWaybillList::changedElsewhereOpensAsItStands()
{
    ListFixture f(currentEngine());
    Query *q = f.list->list();
    QVERIFY(q->locate(QStringLiteral("djh"), QStringLiteral("TY04")));
    {
        // The other connection opens TY04's current version and saves over it with a new
        // consignee. It goes out of scope before the list opens the editor.
        auto other = f.env.secondServerConnection();
        const OpenedVersion opened = openedVersion(*other, "x_tyb", q->toInt("iid"));
        QVERIFY_SQL(storeWaybill(otherClerk(*other), consigneeChanged("TY04", 20), opened));
    }

    QStringList consigneesShown;
    const auto changeRemark = [&](QDialog *dialog) {
        auto *editor = qobject_cast<TFormxztyd *>(dialog);
        if (!editor)
            return int(ui::mrCancel);
        consigneesShown << editor->Edit3->text();
        editor->Memo1->setPlainText(QStringLiteral("本站备注"));
        editor->BitBtn2->click();
        // Refused, the clerk closes the editor.
        if (editor->isVisible())
            editor->BitBtn3->click();
        return editor->result();
    };
    f.fake.onDialog(changeRemark);
    f.list->button(QStringLiteral("BitBtn3"))->click();
    // The first save is refused with a single box naming the other workstation's operator. The
    // list's row for TY04 then already shows the other clerk's consignee.
    QCOMPARE(f.fake.boxes.size(), 1);
    QVERIFY2(f.fake.lastText().contains(QStringLiteral("已被其他工作站修改并保存（操作员：李四")),
             qPrintable(f.fake.lastText()));
    QVERIFY(q->locate(QStringLiteral("djh"), QStringLiteral("TY04")));
    QCOMPARE(q->text(QStringLiteral("shdw")), QStringLiteral("别人改的收货人"));

    f.fake.onDialog(changeRemark);
    f.list->button(QStringLiteral("BitBtn3"))->click();
    // The same handler runs for both opens. The second editor starts from the other clerk's
    // consignee, so its save keeps that name and adds this station's remark. The stored row then
    // has version 2.
    QCOMPARE(consigneesShown, (QStringList{"南方商店", "别人改的收货人"}));
    QCOMPARE(f.fake.lastText(), QStringLiteral("修改成功！"));
    auto row = server(QStringLiteral("select * from x_tyb where djh='TY04'"));
    QCOMPARE(row->text("shdw"), QStringLiteral("别人改的收货人"));
    QCOMPARE(row->text("bzsm"), QStringLiteral("本站备注"));
    QCOMPARE(row->toInt("row_version"), 2);
}

void TestWaybillList::newWaybills()
{
    ListFixture f(Engine::SQLite);
    QStringList numbersSeen;
    f.fake.onDialog([&](QDialog *dialog) {
        auto *editor = qobject_cast<TFormxztyd *>(dialog);
        // A hidden new-waybill button means the editor was opened to change a waybill, which this
        // test never asks for.
        if (!editor || editor->BitBtn1->isHidden())
            return int(ui::mrCancel);
        for (int i = 0; i < 2; ++i) {
            numbersSeen << editor->Edit2->text();
            editor->ComboBox4->setEditText(QStringLiteral("广州"));
            editor->Edit8->setText(QStringLiteral("螺丝"));
            editor->Edit17->setText(QStringLiteral("10"));
            editor->BitBtn2->click();
            // The editor stays open on the next number; the list moved to its last row.
            if (!editor->isVisible())
                return int(ui::mrCancel);
            Query *q = f.list->list();
            if (q->currentRow() != q->recordCount() - 1)
                return int(ui::mrCancel);
        }
        numbersSeen << editor->Edit2->text();
        editor->BitBtn3->click();
        return editor->result();
    });
    f.list->button(QStringLiteral("BitBtn2"))->click();
    // waybillNumber draws numbers for operator 07 today. Each of the two saves moves the editor on
    // to the next serial, so three numbers are seen although the third is closed unsaved.
    QCOMPARE(numbersSeen, QStringList({waybillNumber(1), waybillNumber(2), waybillNumber(3)}));
    QCOMPARE(f.fake.texts(), QStringList({"保存成功！", "保存成功！"}));
    // The list held TY01, TY02 and TY04, and the two saved waybills make five. The last of these
    // is the second saved number.
    QCOMPARE(f.listedNumbers().size(), 5);
    QCOMPARE(f.listedNumbers().last(), waybillNumber(2));
}

void TestWaybillList::unitLookupWithoutRows()
{
    ListFixture f(Engine::SQLite);
    f.list->activateWindow();
    f.list->edit(QStringLiteral("Edit4"))->setText(QStringLiteral("没有的单位"));
    // The consignor picker with a name that matches no unit must show nothing and must keep the
    // typed text.
    f.list->picker(QStringLiteral("BitBtn10"))->run();
    QVERIFY(f.fake.boxes.isEmpty());
    QVERIFY(f.fake.dialogsShown.isEmpty());
    QCOMPARE(f.list->edit(QStringLiteral("Edit4"))->text(), QStringLiteral("没有的单位"));
}

void TestWaybillList::exportGrid()
{
    ListFixture f(Engine::SQLite);
    const QString path = f.env.programFolder() + QStringLiteral("/waybills.csv");
    f.fake.onFile(path, 2); // the third filter: .csv
    f.list->button(QStringLiteral("BitBtn5"))->click();
    // The success text ends in two spaces and is compared as it is.
    QCOMPARE(f.fake.texts(), QStringList{"导出成功  "});
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The exported file is read as GB18030. It must hold the column caption, a shown hand number
    // and the footer.
    const QString text = decodeGb18030(file.readAll());
    QVERIFY(text.contains(QStringLiteral("单据号")));
    QVERIFY(text.contains(QStringLiteral("手-TY04")));
    QVERIFY(text.contains(QStringLiteral("合计：")));
}

void TestWaybillList::registered()
{
    // Clears the screen registry before and after, so only registerScreens has filled it and no
    // other test finds its entries.
    frame::clearScreenRegistry();
    registerScreens();
    QVERIFY(frame::isScreenRegistered(QStringLiteral("Tformtydgl")));
    frame::clearScreenRegistry();
}

QTEST_MAIN(TestWaybillList)
#include "tst_waybill_list.moc"
