#include "common/documentversion.h"
#include "common/saveinputs.h"
#include "freight/waybillprint.h"
#include "freight/waybillsave.h"
#include "platform/report/reportdesigner.h"
#include "platform/report/reportpreview.h"
#include "platform/report/reportprint.h"
#include "platform/text/conversions.h"
#include "support/printing.h"
#include "tst_waybill_fixture.h"

#include "platform/ui/pickerbutton.h"

#include <QCheckBox>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>

using namespace waybilltest;

namespace {

std::unique_ptr<Query> storedWaybill(const QString &djh)
{
    return server(QStringLiteral("select * from x_tyb where djh = :djh"), {{"djh", djh}});
}

std::unique_ptr<Query> printRow()
{
    return rowsOn(dbhouse->bdado, QStringLiteral("select * from x_tyddy"));
}

QStringList itemsOf(const QComboBox *list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    return items;
}

// What the editor tells the list after a save: stored (new or replaced), or changed elsewhere.
struct Announcements
{
    explicit Announcements(TFormxztyd &editor)
    {
        QObject::connect(&editor, &TFormxztyd::waybillStored, [this](const QString &djh, bool r) {
            texts << djh + (r ? " replaced" : " new");
        });
        QObject::connect(&editor, &TFormxztyd::waybillChangedElsewhere, [this] {
            texts << QStringLiteral("changed elsewhere");
        });
    }
    QStringList texts;
};

// What a save is told when another workstation saved the waybill after it was opened: who saved
// it and when, as the stored row says, under the hand number the clerk knows it by.
QString changedElsewhereText(const QString &djh)
{
    auto row = storedWaybill(djh);
    return documentChangedText(QStringLiteral("托运单"),
                               row->text("sgdjh"),
                               row->text("saved_by"),
                               row->toDateTime("saved_at"),
                               false,
                               reopenFromListAdvice());
}

} // namespace

class TestWaybill : public QObject
{
    Q_OBJECT

private slots:
    void resetDrawsNumberAndDefaults_data() { addEngineRows(); }
    void resetDrawsNumberAndDefaults();
    void freightTotal_data();
    void freightTotal();
    void loadedWaybillKeepsStoredTotal();
    void keysAndPickerButtons();
    void lookupsFillBoxes();
    void saveRefusesMissingBoxes_data();
    void saveRefusesMissingBoxes();
    void saveRefusesAmountsPastNineDigits_data();
    void saveRefusesAmountsPastNineDigits();
    void saveNewWaybill_data() { addEngineRows(); }
    void saveNewWaybill();
    void saveStoredWaybill_data() { addEngineRows(); }
    void saveStoredWaybill();
    void saveAnnouncesWaybillToListener_data();
    void saveAnnouncesWaybillToListener();
    void saveRedrawsTakenNumber_data() { addEngineRows(); }
    void saveRedrawsTakenNumber();
    void resaveWaitsForAReceiptBeingStored_data() { addEngineRows(); }
    void resaveWaitsForAReceiptBeingStored();
    void waybillDeletedElsewhereIsRefused_data();
    void waybillDeletedElsewhereIsRefused();
    void staleSaveIsRefused_data();
    void staleSaveIsRefused();
    void failingInsertRollsBack_data() { addEngineRows(); }
    void failingInsertRollsBack();
    void badNumberStoresNothing();
    void printFillsRow();
    void printTicksAndBlankFees();
    void printBadNumberKeepsLastRow();
    void totalsPastNineDigitsRefusedBeforePrint_data();
    void totalsPastNineDigitsRefusedBeforePrint();
    void previewShowsHandNumber();
    void printOnSavePrintsBeforeReset();
    void printOnSaveSetting();
    void designOpensTemplate();
};

void TestWaybill::resetDrawsNumberAndDefaults()
{
    EditorFixture f(currentEngine());
    TFormxztyd &e = *f.editor;
    QCOMPARE(e.Edit2->text(), waybillNumber(1));
    QCOMPARE(e.esgdjh->text(), waybillNumber(1));
    QCOMPARE(e.Edit1->text(), dateToText(QDate::currentDate()));
    QCOMPARE(e.Edit12->text(), QStringLiteral("0"));
    QVERIFY(e.Edit2->isHidden());
    QVERIFY(e.rbys1->isChecked() && e.rbjs1->isChecked() && e.rbsh1->isChecked());
    QCOMPARE(e.ComboBox2->currentText(), QString());
    QCOMPARE(e.ComboBox3->currentText(), QString());
    QStringList arrivals = itemsOf(e.ComboBox4);
    arrivals.sort();
    QStringList expected{"广州", "成都"};
    expected.sort();
    QCOMPARE(arrivals, expected);
    QCOMPARE(itemsOf(e.cbfzmc), QStringList{"天津"});
    QVERIFY(itemsOf(e.ComboBox1).contains(QStringLiteral("纸箱")));
    QCOMPARE(itemsOf(e.ComboBox5), itemsOf(e.ComboBox1));
    QCOMPARE(itemsOf(e.cbcx2), QStringList{"厢式"});
    QStringList methods = itemsOf(e.ComboBox7);
    methods.sort();
    QStringList expectedMethods{"现付", "月付"};
    expectedMethods.sort();
    QCOMPARE(methods, expectedMethods);
    QCOMPARE(itemsOf(e.ComboBox8), QStringList{"自提"});
    QCOMPARE(e.ComboBox4->currentText(), QString());

    // The hidden groups keep what a loaded waybill gave them; the reset leaves them alone.
    e.rbys2->setChecked(true);
    e.Edit3->setText(QStringLiteral("x"));
    e.Edit17->setText(QStringLiteral("5"));
    e.BitBtn1Click();
    QVERIFY(e.rbys2->isChecked());
    QCOMPARE(e.Edit3->text(), QString());
    QCOMPARE(e.Edit12->text(), QStringLiteral("0"));
    QVERIFY(f.fake.unexpected.isEmpty());
}

void TestWaybill::freightTotal_data()
{
    QTest::addColumn<QStringList>("boxes"); // Edit17, Edit23, Edit25, Edit26, Edit27
    QTest::addColumn<QString>("total");
    QTest::newRow("sum of five") << QStringList{"100", "50", "12.5", "0", "7"} << "169.5";
    QTest::newRow("empty and zero add nothing") << QStringList{"", "0", "", "", ""} << "0";
    QTest::newRow("0.0 adds 0") << QStringList{"0.0", "", "", "", "3"} << "3";
    QTest::newRow("negative") << QStringList{"100", "-20", "", "", ""} << "80";
    // The last total stands while a box holds no number.
    QTest::newRow("5 then minus") << QStringList{"10", "5-", "", "", ""} << "10";
    QTest::newRow("two points") << QStringList{"10", "", "1.2.3", "", ""} << "10";
    // Added to the cent: no trace of binary fraction in the total.
    QTest::newRow("tenths") << QStringList{"0.1", "0.2", "", "", ""} << "0.3";
    QTest::newRow("1.1 less 0.2") << QStringList{"1.1", "-0.2", "", "", ""} << "0.9";
}

void TestWaybill::freightTotal()
{
    QFETCH(QStringList, boxes);
    QFETCH(QString, total);
    EditorFixture f(Engine::SQLite);
    TFormxztyd &e = *f.editor;
    const QList<QLineEdit *> amounts{e.Edit17, e.Edit23, e.Edit25, e.Edit26, e.Edit27};
    for (int i = 0; i < amounts.size(); ++i)
        amounts.at(i)->setText(boxes.at(i));
    QCOMPARE(e.Edit12->text(), total);

    // Declared value and collection on delivery are never part of it; the button agrees.
    e.Edit24->setText(QStringLiteral("5000"));
    e.Edit28->setText(QStringLiteral("300"));
    e.comje->click();
    QCOMPARE(e.Edit12->text(), total);
    QVERIFY(f.fake.boxes.isEmpty());
}

void TestWaybill::loadedWaybillKeepsStoredTotal()
{
    EditorFixture f(Engine::SQLite);
    storeRow({QStringLiteral("TY0001"), QDate(2024, 3, 1), "甲", "乙", 999, "回单付"});
    auto row = storedWaybill(QStringLiteral("TY0001"));
    f.editor->loadWaybill(*row);
    TFormxztyd &e = *f.editor;
    QCOMPARE(e.Edit12->text(), QStringLiteral("999"));
    QCOMPARE(e.Edit17->text(), QStringLiteral("999"));
    QCOMPARE(e.Edit23->text(), QStringLiteral("0"));
    QCOMPARE(e.Edit1->text(), QStringLiteral("2024-03-01"));
    QCOMPARE(e.esgdjh->text(), QStringLiteral("手-TY0001"));
    QVERIFY(e.rbjs3->isChecked());
    QVERIFY(e.rbys2->isChecked());
    QVERIFY(e.rbsh2->isChecked());
    QCOMPARE(e.ComboBox7->currentText(), QStringLiteral("回单付"));
    QVERIFY(e.holdsStoredWaybill());

    // A payment method that names no button selects "月结".
    execOn(dbhouse->adoacccon, QStringLiteral("update x_tyb set jsfs='月付'"));
    row = storedWaybill(QStringLiteral("TY0001"));
    f.editor->loadWaybill(*row);
    QVERIFY(e.rbjs4->isChecked());
}

void TestWaybill::keysAndPickerButtons()
{
    EditorFixture f(Engine::SQLite);
    TFormxztyd &e = *f.editor;
    for (QLineEdit *number : {e.Edit9, e.Edit17, e.Edit28}) {
        QTest::keyClicks(number, QStringLiteral("1a-2.x5"));
        QCOMPARE(number->text(), QStringLiteral("1-2.5"));
    }
    // The declared value takes any text and is never part of the total.
    QTest::keyClicks(e.Edit24, QStringLiteral("1a"));
    QCOMPARE(e.Edit24->text(), QStringLiteral("1a"));
    // Freight "1-2.5" is no number: the total stays at the last one that converted, "1".
    QCOMPARE(e.Edit12->text(), QStringLiteral("1"));

    // Date and vehicle buttons stay shown; the party and goods buttons wait for their box.
    QVERIFY(!e.BitBtn4->isHidden());
    QVERIFY(!e.BitBtn9->isHidden());
    for (PickerButton *lookup : {e.BitBtn7, e.BitBtn8, e.BitBtn10, e.BitBtn11})
        QVERIFY(lookup->isHidden());
    // Esc does not throw away a typed waybill.
    QTest::keyClick(&e, Qt::Key_Escape);
    QVERIFY(e.isVisible());
}

void TestWaybill::lookupsFillBoxes()
{
    EditorFixture f(Engine::SQLite);
    TFormxztyd &e = *f.editor;
    f.fake.onDialog([](QDialog *) { return int(ui::mrYes); });
    e.Edit18->setText(QStringLiteral("京A"));
    e.BitBtn9->run();
    QCOMPARE(e.Edit18->text(), QStringLiteral("京A12345"));
    QCOMPARE(e.Edit19->text(), QStringLiteral("赵师傅"));
    QCOMPARE(e.Edit20->text(), QStringLiteral("13800000001"));
    QVERIFY(!dbhouse->qdcty->isActive());

    f.fake.onDialog([](QDialog *) { return int(ui::mrYes); });
    e.Edit3->setText(QStringLiteral("华南"));
    e.BitBtn7->run();
    QCOMPARE(e.Edit3->text(), QStringLiteral("华南商行"));
    QCOMPARE(e.Edit4->text(), QStringLiteral("020-3"));
    QCOMPARE(e.Edit13->text(), QStringLiteral("广州天河路1号"));

    // A goods name found by its quick code; a dialog closed without choosing changes nothing.
    f.fake.onDialog([](QDialog *) { return int(ui::mrYes); });
    e.Edit16->setText(QStringLiteral("LS"));
    e.BitBtn11->run();
    QCOMPARE(e.Edit16->text(), QStringLiteral("螺丝"));
    QCOMPARE(e.Edit15->text(), QStringLiteral("M6"));
    f.fake.onDialog([](QDialog *) { return int(ui::mrNo); });
    e.Edit8->setText(QStringLiteral("螺"));
    e.BitBtn10->run();
    QCOMPARE(e.Edit8->text(), QStringLiteral("螺"));
    QCOMPARE(f.fake.dialogsShown.size(), 4);
    QVERIFY(f.fake.boxes.isEmpty());

    // Nothing found: vehicles and goods say so, an unknown consignor is simply typed on.
    e.Edit18->setText(QStringLiteral("无此车"));
    e.BitBtn9->run();
    e.Edit8->setText(QStringLiteral("无此货"));
    e.BitBtn10->run();
    e.Edit5->setText(QStringLiteral("新托运人"));
    e.BitBtn8->run();
    QCOMPARE(f.fake.texts(), QStringList({"没有查询到您需要的记录！", "没有查询到您需要的记录！"}));
    QCOMPARE(e.Edit5->text(), QStringLiteral("新托运人"));
    QCOMPARE(f.fake.dialogsShown.size(), 4);
}

void TestWaybill::saveRefusesMissingBoxes_data()
{
    QTest::addColumn<QString>("empty"); // the box left empty
    QTest::addColumn<QString>("message");
    QTest::newRow("date") << "Edit1"
                          << "日期不能为空！";
    QTest::newRow("arrival") << "ComboBox4"
                             << "到达站不能为空！";
    QTest::newRow("goods") << "Edit8"
                           << "货物名称不能为空！";
}

void TestWaybill::saveRefusesMissingBoxes()
{
    QFETCH(QString, empty);
    QFETCH(QString, message);
    EditorFixture f(Engine::SQLite);
    f.fillWaybill();
    if (auto *box = f.editor->findChild<QLineEdit *>(empty))
        box->clear();
    else
        f.editor->findChild<QComboBox *>(empty)->setEditText(QString());
    f.editor->BitBtn2->click();
    QCOMPARE(f.fake.texts(), QStringList{message});
    QCOMPARE(count(QStringLiteral("select count(*) as n from x_tyb")), 0);
    // Nothing was filled in: the refusal comes first.
    QCOMPARE(f.editor->Edit10->text(), QString());
}

void TestWaybill::saveRefusesAmountsPastNineDigits_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("caption");
    QTest::newRow("goods line 1") << "Edit17"
                                  << "第一行运费";
    QTest::newRow("goods line 2") << "Edit23"
                                  << "第二行运费";
    QTest::newRow("collection") << "Edit28"
                                << "代收货款";
}

void TestWaybill::saveRefusesAmountsPastNineDigits()
{
    QFETCH(QString, box);
    QFETCH(QString, caption);
    EditorFixture f(Engine::SQLite);
    f.fillWaybill();
    f.editor->findChild<QLineEdit *>(box)->setText(QStringLiteral("1e20"));
    f.editor->BitBtn2->click();
    QCOMPARE(f.fake.texts(), QStringList{caption + " 的数值太大：金额的整数部分最多 9 位！"});
    QCOMPARE(count(QStringLiteral("select count(*) as n from x_tyb")), 0);
}

void TestWaybill::saveNewWaybill()
{
    EditorFixture f(currentEngine());
    f.fillWaybill();
    f.editor->BitBtn2->click();
    QCOMPARE(f.fake.texts(), QStringList{"保存成功！"});

    auto row = storedWaybill(waybillNumber(1));
    QCOMPARE(row->recordCount(), 1);
    QCOMPARE(row->text("sgdjh"), waybillNumber(1));
    QCOMPARE(row->toDate("drq"), QDate::currentDate());
    QCOMPARE(row->toFloat("yfje"), 1000.0);
    QCOMPARE(row->toFloat("yfkje"), 0.0);
    QCOMPARE(row->toFloat("wfkje"), 1000.0);
    QCOMPARE(row->toFloat("js"), 3.0);
    QCOMPARE(row->toFloat("zl"), 0.0);
    QCOMPARE(row->text("hwzt"), QStringLiteral("在库"));
    QCOMPARE(row->text("fhdh"), QString());
    QCOMPARE(row->text("czy"), QStringLiteral("张三"));
    QCOMPARE(row->text("ysfs"), QStringLiteral("公路"));
    QCOMPARE(row->text("sfsh"), QStringLiteral("是"));
    QCOMPARE(row->text("jsfs"), QStringLiteral("月付"));
    QCOMPARE(row->text("smjg"), QStringLiteral("0"));
    QCOMPARE(row->text("bzsm"), QStringLiteral("轻放"));
    // A new waybill starts at the first version, saved by the operator now.
    QCOMPARE(row->toInt("row_version"), 1);
    QCOMPARE(row->text("saved_by"), QStringLiteral("张三"));
    QVERIFY(qAbs(row->toDateTime("saved_at").secsTo(QDateTime::currentDateTime())) < 60);

    // The editor is ready for the next waybill of the day.
    QCOMPARE(f.editor->Edit2->text(), waybillNumber(2));
    QCOMPARE(f.editor->Edit8->text(), QString());
    QCOMPARE(f.editor->Edit12->text(), QStringLiteral("0"));
    QVERIFY(!f.editor->holdsStoredWaybill());

    // Master data: stations with their quick code, the consignee with its remark kept, the
    // vehicle with its remark and kind, goods line 1; no consignor, no goods line 2.
    QCOMPARE(count("select count(*) as n from w_jsaddrb where jsaddr='天津' and bz='发站' "
                   "and pyzjh='TJ'"),
             1);
    QCOMPARE(count("select count(*) as n from w_jsaddrb where jsaddr='广州' and bz='到站' "
                   "and pyzjh='GZ'"),
             1);
    auto unit = server("select * from x_dwmcb where bz='收货单位' and dwmc='华南商行'");
    QCOMPARE(unit->recordCount(), 1);
    QCOMPARE(unit->text("lxdh"), QStringLiteral("020-9"));
    QCOMPARE(unit->text("addr"), QStringLiteral("广州新址"));
    QCOMPARE(unit->text("bzsm"), QStringLiteral("老客户"));
    QCOMPARE(count("select count(*) as n from x_dwmcb where bz='发货单位'"), 0);
    auto vehicle = server("select * from w_clxxb where cphm='京A12345'");
    QCOMPARE(vehicle->recordCount(), 1);
    QCOMPARE(vehicle->text("lxdh"), QStringLiteral("13900000009"));
    QCOMPARE(vehicle->text("bzsm"), QStringLiteral("老车"));
    QCOMPARE(vehicle->text("cllx"), QStringLiteral("自有"));
    auto goods = server("select * from x_hwmcb order by iid");
    QCOMPARE(goods->recordCount(), 1);
    QCOMPARE(goods->text("pyzjh"), QStringLiteral("LS"));

    // The next reset offers a station typed as a new name.
    f.editor->cbfzmc->setEditText(QStringLiteral("石家庄"));
    f.editor->ComboBox4->setEditText(QStringLiteral("成都"));
    f.editor->Edit8->setText(QStringLiteral("轴承"));
    f.editor->Edit16->setText(QStringLiteral("垫片"));
    f.editor->Edit18->setText(QStringLiteral("京A12345"));
    f.editor->Edit19->setText(QStringLiteral("钱师傅"));
    f.editor->BitBtn2->click();
    QVERIFY(itemsOf(f.editor->cbfzmc).contains(QStringLiteral("石家庄")));
    QCOMPARE(f.editor->Edit2->text(), waybillNumber(3));
    QCOMPARE(count("select count(*) as n from x_hwmcb"), 3);
    // A plate with another driver gains a row of its own.
    QCOMPARE(count("select count(*) as n from w_clxxb where cphm='京A12345'"), 2);
    QVERIFY(f.fake.unexpected.isEmpty());
}

void TestWaybill::saveStoredWaybill()
{
    EditorFixture f(currentEngine());
    storeRow({QStringLiteral("TY0001"), QDate(2024, 3, 1), "甲", "乙", 1000, "现付", "已发货"});
    addReceipt(QStringLiteral("CW1"), QStringLiteral("TY0001"), 200);
    addReceipt(QStringLiteral("CW2"), QStringLiteral("TY0001"), 100);
    addReceipt(QStringLiteral("CW3"), QStringLiteral("TY0002"), 50);
    execOn(dbhouse->adoacccon,
           QStringLiteral("insert into x_fhmxb(djh,tydjh,toaddr,shdw) values('FH1','TY0001','广州',"
                          "'甲')"));
    execOn(dbhouse->adoacccon,
           QStringLiteral("insert into x_fhmxb(djh,tydjh,toaddr,shdw) values('FH1','TY0009','广州',"
                          "'丙')"));
    f.editor->BitBtn1->hide();
    f.editor->loadWaybill(*storedWaybill(QStringLiteral("TY0001")));
    f.editor->ComboBox4->setEditText(QStringLiteral("成都"));
    f.editor->Edit3->setText(QStringLiteral("新收货人"));
    f.editor->Edit4->setText(QStringLiteral("010-1"));
    f.editor->ComboBox7->setEditText(QStringLiteral("月付"));
    f.editor->Edit17->setText(QStringLiteral("800"));
    QCOMPARE(f.editor->Edit12->text(), QStringLiteral("800"));
    f.editor->BitBtn2->click();
    QCOMPARE(f.fake.texts(), QStringList{"修改成功！"});
    QCOMPARE(f.editor->result(), int(QDialog::Accepted));

    QCOMPARE(count("select count(*) as n from x_tyb"), 1);
    auto row = storedWaybill(QStringLiteral("TY0001"));
    QCOMPARE(row->toFloat("yfje"), 800.0);
    QCOMPARE(row->toFloat("yfkje"), 300.0);
    QCOMPARE(row->toFloat("wfkje"), 500.0);
    QCOMPARE(row->text("hwzt"), QStringLiteral("已发货"));
    QCOMPARE(row->text("fhdh"), QStringLiteral("FH1"));
    QCOMPARE(row->text("czy"), QStringLiteral("李四"));
    QCOMPARE(row->text("sgdjh"), QStringLiteral("手-TY0001"));
    QCOMPARE(row->text("toaddr"), QStringLiteral("成都"));
    QCOMPARE(row->text("ysfs"), QStringLiteral("铁路"));
    // The row moved one version on, saved by the operator who changed it.
    QCOMPARE(row->toInt("row_version"), 1);
    QCOMPARE(row->text("saved_by"), QStringLiteral("张三"));

    auto rows = server("select * from x_fhmxb order by tydjh");
    QCOMPARE(rows->text("toaddr"), QStringLiteral("成都"));
    QCOMPARE(rows->text("shdw"), QStringLiteral("新收货人"));
    QCOMPARE(rows->text("shlxdh"), QStringLiteral("010-1"));
    QCOMPARE(rows->text("jsfs"), QStringLiteral("月付"));
    rows->next();
    QCOMPARE(rows->text("shdw"), QStringLiteral("丙"));
}

void TestWaybill::saveAnnouncesWaybillToListener_data()
{
    QTest::addColumn<bool>("loaded");
    QTest::newRow("new waybill") << false;
    QTest::newRow("stored waybill") << true;
}

void TestWaybill::saveAnnouncesWaybillToListener()
{
    QFETCH(bool, loaded);
    EditorFixture f(Engine::SQLite);
    QString expected = waybillNumber(1) + " new";
    if (loaded) {
        storeRow({QStringLiteral("TY0001"), QDate(2024, 3, 1), "甲", "乙", 1000, "现付", "在库"});
        f.editor->BitBtn1->hide();
        f.editor->loadWaybill(*storedWaybill(QStringLiteral("TY0001")));
        expected = QStringLiteral("TY0001 replaced");
    } else {
        f.fillWaybill();
    }
    // The list's grid query as a list shows it before the save.
    Query *list = testDataset(QStringLiteral("qhchz"));
    list->setSql(QStringLiteral("select * from x_tyb order by djh "));
    list->open();
    const int shownBefore = list->recordCount();

    const Announcements announced(*f.editor);
    f.editor->BitBtn2->click();
    QCOMPARE(announced.texts, QStringList{expected});
    // A listening caller refreshes its own list: the editor leaves the list's query alone.
    QCOMPARE(list->recordCount(), shownBefore);
    QCOMPARE(count("select count(*) as n from x_tyb"), 1);
}

void TestWaybill::saveRedrawsTakenNumber()
{
    EditorFixture f(currentEngine());
    // Another workstation stored the number this editor drew.
    storeRow({waybillNumber(1)});
    f.fillWaybill();
    f.editor->BitBtn2->click();
    QCOMPARE(f.fake.boxes.size(), 1);
    QVERIFY(f.fake.lastText().startsWith(QStringLiteral("保存成功！")));
    QVERIFY(f.fake.lastText().contains(waybillNumber(2)));

    auto other = storedWaybill(waybillNumber(1));
    QCOMPARE(other->text("shdw"), QStringLiteral("华南商行"));
    QCOMPARE(other->text("czy"), QStringLiteral("李四"));
    auto ours = storedWaybill(waybillNumber(2));
    QCOMPARE(ours->recordCount(), 1);
    QCOMPARE(ours->text("sgdjh"), waybillNumber(2));
    QCOMPARE(ours->text("czy"), QStringLiteral("张三"));
    QCOMPARE(f.editor->Edit2->text(), waybillNumber(3));

    // A hand number of the operator's own stays as typed.
    storeRow({waybillNumber(3)});
    f.fillWaybill();
    f.editor->esgdjh->setText(QStringLiteral("手写-88"));
    f.editor->BitBtn2->click();
    QCOMPARE(storedWaybill(waybillNumber(4))->text("sgdjh"), QStringLiteral("手写-88"));
}

void TestWaybill::resaveWaitsForAReceiptBeingStored()
{
    EditorFixture f(currentEngine());
    f.fillWaybill();
    f.editor->BitBtn2->click();
    const QString djh = waybillNumber(1);
    // A receipt moves the waybill's money, not its version: the save goes through.
    const OpenedVersion opened
        = openedVersion(dbhouse->adoacccon, "x_tyb", storedWaybill(djh)->toInt("iid"));
    QCOMPARE(opened.version, 1);
    // Another workstation is storing a receipt for the waybill when this one saves it again.
    OverlappingTransaction other(dbhouse->adoacccon.params(), [djh](Connection &connection) {
        Query q(&connection, QStringLiteral("other"));
        q.setSql("insert into dd_hkb(zddh,qkdh,hkje,bz) values('CW9',:d,10.1,'应收款')");
        q.setText("d", djh);
        q.execute();
        q.setSql("update x_tyb set yfkje=yfkje+10.1,wfkje=wfkje-10.1 where djh= :d");
        q.setText("d", djh);
        q.execute();
    });
    Waybill w;
    w.djh = w.sgdjh = djh;
    w.drq = QDate::currentDate();
    w.hwmc = QStringLiteral("螺丝");
    w.yfje = Money::rounded(1000.3);
    const SaveInputs clerk{dbhouse->adoacccon, QStringLiteral("07"), QStringLiteral("张三"), w.drq};
    QVERIFY_SQL(storeWaybill(clerk, w, opened));
    QVERIFY(other.finish());
    QVERIFY2(other.error().isEmpty(), qPrintable(other.error()));
    // The save counted the receipt: received is its sum, owed the rest, to the cent.
    auto row = storedWaybill(djh);
    QCOMPARE(row->toFloat("yfkje"), 10.1);
    QCOMPARE(row->toFloat("wfkje"), 990.2);
}

void TestWaybill::failingInsertRollsBack()
{
    EditorFixture f(currentEngine());
    // The vehicle insert near the end of the save fails: its telephone is taken.
    f.env.exec("insert into w_clxxb (cphm, czxm, lxdh) values ('沪B1', '钱', '13900000009')");
    f.env.exec("create unique index ux_test_phone on w_clxxb (lxdh)");
    f.fillWaybill();
    f.editor->BitBtn2->click();
    QCOMPARE(f.fake.boxes.size(), 1);
    QCOMPARE(f.fake.boxes.first().icon, ui::Icon::Critical);

    QCOMPARE(count("select count(*) as n from x_tyb"), 0);
    QCOMPARE(count("select count(*) as n from w_jsaddrb where jsaddr='天津' and pyzjh='TJ'"), 0);
    auto unit = server("select * from x_dwmcb where dwmc='华南商行'");
    QCOMPARE(unit->text("lxdh"), QStringLiteral("020-3"));
    QCOMPARE(count("select count(*) as n from w_clxxb where cphm='京A12345'"), 1);
    // The editor still holds the waybill as typed, under its number.
    QCOMPARE(f.editor->Edit2->text(), waybillNumber(1));
    QCOMPARE(f.editor->Edit8->text(), QStringLiteral("螺丝"));
    QVERIFY(!f.editor->holdsStoredWaybill());

    // Saved again once the cause is gone, it is stored exactly once.
    f.env.exec("drop index ux_test_phone");
    f.fake.clear();
    f.editor->BitBtn2->click();
    QCOMPARE(f.fake.texts(), QStringList{"保存成功！"});
    QCOMPARE(count("select count(*) as n from x_tyb"), 1);
    QCOMPARE(storedWaybill(waybillNumber(1))->recordCount(), 1);
}

void TestWaybill::badNumberStoresNothing()
{
    EditorFixture f(Engine::SQLite);
    f.fillWaybill();
    f.editor->Edit21->setText(QStringLiteral("1.2.3"));
    f.editor->BitBtn2->click();
    QCOMPARE(f.fake.texts(), QStringList{"'1.2.3' 不是有效的数值"});
    QCOMPARE(count("select count(*) as n from x_tyb"), 0);
    QCOMPARE(count("select count(*) as n from w_jsaddrb"), 3);
    // The empty boxes show the "0" the save put in.
    QCOMPARE(f.editor->Edit10->text(), QStringLiteral("0"));
    QCOMPARE(f.editor->Edit12->text(), QStringLiteral("1000"));
}

void TestWaybill::printFillsRow()
{
    EditorFixture f(Engine::SQLite);
    GlobalSettings->s_gsmc = QStringLiteral("快运公司");
    GlobalSettings->s_gsdh = QStringLiteral("010-8");
    GlobalSettings->s_gsdz = QStringLiteral("北京");
    f.fillWaybill();
    f.editor->esgdjh->setText(QStringLiteral("手-77"));
    f.editor->Edit23->setText(QStringLiteral("234.5"));
    f.editor->Edit16->setText(QStringLiteral("垫片"));
    f.editor->Edit21->setText(QStringLiteral("2"));
    f.editor->Edit28->setText(QStringLiteral("50"));
    f.editor->fillEmptyNumbers();
    QVERIFY_SQL(
        waybillprint::fillPrintTable(waybillprint::printRowOf(*f.editor, QStringLiteral("张三"))));
    QVERIFY_SQL(
        waybillprint::fillPrintTable(waybillprint::printRowOf(*f.editor, QStringLiteral("张三"))));

    auto row = printRow();
    QCOMPARE(row->recordCount(), 1);
    QCOMPARE(row->text("djh"), QStringLiteral("手-77"));
    QCOMPARE(row->toDate("drq"), QDate::currentDate());
    QCOMPARE(row->text("gsmc"), QStringLiteral("快运公司"));
    QCOMPARE(row->text("gsdz"), QStringLiteral("北京"));
    QCOMPARE(row->toFloat("yfje"), 1234.5);
    QCOMPARE(row->text("jedx"), QStringLiteral("壹仟贰佰叁拾肆元伍角整"));
    QCOMPARE(row->toFloat("yfje2"), 234.5);
    QCOMPARE(row->toFloat("js2"), 2.0);
    QCOMPARE(row->toFloat("dshk"), 50.0);
    QCOMPARE(row->text("hwmc2"), QStringLiteral("垫片"));
    QCOMPARE(row->text("czy"), QStringLiteral("张三"));
    QCOMPARE(row->text("sfaddr"), QStringLiteral("天津"));
    QCOMPARE(row->text("bzsm"), QStringLiteral("轻放"));
    // Printing stores nothing on the server.
    QCOMPARE(count("select count(*) as n from x_tyb"), 0);
}

void TestWaybill::printTicksAndBlankFees()
{
    EditorFixture f(Engine::SQLite);
    f.fillWaybill();
    f.editor->rbjs2->setChecked(true);
    f.editor->rbys3->setChecked(true);
    f.editor->rbsh2->setChecked(true);
    f.editor->Edit24->setText(QStringLiteral("0"));
    f.editor->Edit25->setText(QStringLiteral("12.50"));
    f.editor->fillEmptyNumbers();
    QVERIFY_SQL(
        waybillprint::fillPrintTable(waybillprint::printRowOf(*f.editor, QStringLiteral("张三"))));
    auto row = printRow();
    const QString tick = QStringLiteral("√");
    QCOMPARE(row->text("jsfs1"), QStringLiteral("月付"));
    QCOMPARE(row->text("jsfs2"), tick);
    QCOMPARE(row->text("jsfs3"), QString());
    QCOMPARE(row->text("jsfs4"), QString());
    QCOMPARE(row->text("ysfs1") + row->text("ysfs2"), QString());
    QCOMPARE(row->text("ysfs3"), tick);
    QCOMPARE(row->text("sfsh1"), QString());
    QCOMPARE(row->text("sfsh2"), tick);
    QCOMPARE(row->text("smjg"), QString());
    QCOMPARE(row->text("bxjg"), QStringLiteral("12.50"));
    QCOMPARE(row->text("shjg"), QString());
}

void TestWaybill::printBadNumberKeepsLastRow()
{
    EditorFixture f(Engine::SQLite);
    installTemplate(f.env);
    f.fillWaybill();
    f.editor->fillEmptyNumbers();
    QVERIFY_SQL(
        waybillprint::fillPrintTable(waybillprint::printRowOf(*f.editor, QStringLiteral("张三"))));
    f.editor->Edit10->setText(QStringLiteral("5-"));
    f.editor->BitBtn6->click();
    QCOMPARE(f.fake.texts(), QStringList{"'5-' 不是有效的数值"});
    QCOMPARE(printRow()->recordCount(), 1);
    QCOMPARE(printRow()->text("hwmc"), QStringLiteral("螺丝"));

    // The print needs date and arrival station, not the goods name.
    f.fake.clear();
    f.editor->ComboBox4->setEditText(QString());
    f.editor->BitBtn6->click();
    QCOMPARE(f.fake.texts(), QStringList{"到达站不能为空！"});
}

void TestWaybill::totalsPastNineDigitsRefusedBeforePrint_data()
{
    QTest::addColumn<QString>("command");   // the button: preview, direct print or save
    QTest::addColumn<QStringList>("boxes"); // "box=text", typed in this order
    QTest::addColumn<QString>("refused");   // the box or total named; empty: it prints
    const QStringList sumOfLines{"Edit17=999999999.99", "Edit23=999999999.99", "Edit25=2999999.97"};
    for (const char *command : {"BitBtn6", "prt", "BitBtn2"}) {
        const auto row = [command](const char *name) -> QTestData & {
            return QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(command, name)))
                   << QString::fromLatin1(command);
        };
        // Each line fits, their sum with a fee does not: the total shows 2002999999.95.
        row("sum of lines") << sumOfLines << "运费合计";
        row("one line") << QStringList{"Edit23=1000000000"} << "第二行运费";
        row("collection") << QStringList{"Edit28=-1000000000"} << "代收货款";
        row("nine digits fit") << QStringList{"Edit17=999999999.99"} << "";
    }
}

// What a page shows is what the save stores: a total past nine integer digits is refused, naming
// it, before the print table is written, and the typed boxes stay as they were.
void TestWaybill::totalsPastNineDigitsRefusedBeforePrint()
{
    QFETCH(QString, command);
    QFETCH(QStringList, boxes);
    QFETCH(QString, refused);
    EditorFixture f(Engine::SQLite);
    installTemplate(f.env);
    f.fillWaybill();
    for (const QString &box : boxes)
        f.editor->findChild<QLineEdit *>(box.section('=', 0, 0))->setText(box.section('=', 1));
    const QString total = f.editor->Edit12->text();
    int printDialogs = 0;
    report::setPrintDialog([&](report::PrintRequest &, QWidget *) {
        ++printDialogs;
        return false;
    });
    f.fake.onDialog([](QDialog *) { return int(ui::mrOk); });
    f.editor->findChild<QPushButton *>(command)->click();
    report::setPrintDialog({});

    if (refused.isEmpty()) {
        QVERIFY(f.fake.boxes.size() <= 1); // the save's "保存成功！"
        if (command == QLatin1String("BitBtn2")) {
            QCOMPARE(server(QStringLiteral("select yfje from x_tyb"))->toFloat("yfje"),
                     999999999.99);
        } else {
            QCOMPARE(printRow()->toFloat("yfje"), 999999999.99);
            QCOMPARE(printRow()->text("jedx"),
                     QStringLiteral("玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"));
        }
        return;
    }
    QCOMPARE(f.fake.texts(), QStringList{refused + " 的数值太大：金额的整数部分最多 9 位！"});
    QCOMPARE(printRow()->recordCount(), 0);
    QCOMPARE(printDialogs, 0);
    QVERIFY(f.fake.dialogsShown.isEmpty());
    QCOMPARE(count(QStringLiteral("select count(*) as n from x_tyb")), 0);
    QCOMPARE(f.editor->Edit12->text(), total);
    QVERIFY2(f.fake.unexpected.isEmpty(), qPrintable(f.fake.unexpected.join('\n')));
}

void TestWaybill::previewShowsHandNumber()
{
    EditorFixture f(Engine::SQLite);
    installTemplate(f.env);
    storeRow({QStringLiteral("TY0001"), QDate(2024, 3, 1)});
    f.editor->loadWaybill(*storedWaybill(QStringLiteral("TY0001")));
    CurrentOperatorName = QStringLiteral("王五");
    QStringList seen;
    f.fake.onDialog([&seen](QDialog *dialog) {
        auto *preview = qobject_cast<report::ReportPreview *>(dialog);
        if (preview)
            seen = reportTexts(preview->report());
        return int(ui::mrOk);
    });
    f.editor->BitBtn6->click();
    QVERIFY(f.fake.boxes.isEmpty());
    QVERIFY(!seen.isEmpty());
    QVERIFY(seen.contains(QStringLiteral("单号：手-TY0001")));
    QCOMPARE(printRow()->text("czy"), QStringLiteral("王五"));
}

void TestWaybill::printOnSavePrintsBeforeReset()
{
    EditorFixture f(Engine::SQLite);
    installTemplate(f.env);
    const QString pdf = f.env.programFolder() + QStringLiteral("/out.pdf");
    int printed = 0;
    report::setPrintDialog([&](report::PrintRequest &request, QWidget *) {
        ++printed;
        request.printer->setOutputFormat(QPrinter::PdfFormat);
        request.printer->setOutputFileName(pdf);
        return true;
    });
    f.editor->cb1->setChecked(true);
    f.fillWaybill();
    f.editor->BitBtn2->click();
    report::setPrintDialog({});
    QCOMPARE(printed, 1);
    QVERIFY(QFile::exists(pdf));
    QCOMPARE(printRow()->text("djh"), waybillNumber(1));
    QCOMPARE(f.fake.texts(), QStringList{"保存成功！"});
    QCOMPARE(f.editor->Edit2->text(), waybillNumber(2));

    // A print that fails does not undo or repeat the save.
    QFile::remove(f.env.programFolder() + QStringLiteral("/report/sttz_tyd.qrep"));
    f.fake.clear();
    f.fillWaybill();
    f.editor->BitBtn2->click();
    QCOMPARE(f.fake.boxes.size(), 2);
    QCOMPARE(f.fake.boxes.at(0).icon, ui::Icon::Critical);
    QCOMPARE(f.fake.boxes.at(1).text, QStringLiteral("保存成功！"));
    QCOMPARE(count("select count(*) as n from x_tyb"), 2);
    QCOMPARE(f.editor->Edit2->text(), waybillNumber(3));
}

void TestWaybill::printOnSaveSetting()
{
    EditorFixture f(Engine::SQLite);
    // The fixture cleared the setting before the editor was shown.
    QVERIFY(!f.editor->cb1->isChecked());
    f.editor->cb1->click();
    QCOMPARE(GlobalSettings->ss_qydy, QStringLiteral("是"));
    f.editor->cb1->click();
    QCOMPARE(GlobalSettings->ss_qydy, QStringLiteral("否"));
    TGlobal reread(GlobalSettings->iniPath);
    QCOMPARE(reread.ss_qydy, QStringLiteral("否"));

    GlobalSettings->ss_qydy = QStringLiteral("是");
    TFormxztyd next;
    next.show();
    QVERIFY(next.cb1->isChecked());
    QVERIFY(f.fake.boxes.isEmpty());
}

void TestWaybill::designOpensTemplate()
{
    EditorFixture f(Engine::SQLite);
    installTemplate(f.env);
    bool designer = false;
    f.fake.onDialog([&designer](QDialog *dialog) {
        designer = qobject_cast<report::ReportDesigner *>(dialog) != nullptr;
        return int(ui::mrCancel);
    });
    f.editor->BitBtn5->click();
    QVERIFY(designer);
    QVERIFY(f.fake.boxes.isEmpty());
}

void TestWaybill::waybillDeletedElsewhereIsRefused_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<bool>("redrawn"); // another waybill was stored under the number meanwhile
    forEachEngine([](auto row) {
        row("number free") << false;
        row("number redrawn") << true;
    });
}

// The waybill this editor opened was deleted on another workstation: the clerk is told and
// nothing is stored, neither the deleted waybill again nor over another one of its number.
void TestWaybill::waybillDeletedElsewhereIsRefused()
{
    QFETCH(bool, redrawn);
    EditorFixture f(currentEngine());
    const QString number = QStringLiteral("TY0001");
    f.openStored(number);
    f.editor->Edit3->setText(QStringLiteral("新收货人"));
    const Announcements announced(*f.editor);

    // Another workstation deletes the waybill from its list and perhaps stores a new one under
    // its number, not yet committed when this editor saves: the save waits its turn.
    OverlappingTransaction other(dbhouse->adoacccon.params(), [&](Connection &connection) {
        Query q(&connection, QStringLiteral("other"));
        q.setSql(QStringLiteral("delete from x_tyb where djh= :d"));
        q.setText("d", number);
        q.execute();
        if (!redrawn)
            return;
        q.setSql(QStringLiteral("insert into x_tyb(djh,sgdjh,shdw,hwzt) values(:d,:d2,'别人的',"
                                "'在库')"));
        q.setText("d", number);
        q.setText("d2", number);
        q.execute();
    });
    f.editor->BitBtn2->click();
    QVERIFY(other.finish());
    QVERIFY2(other.error().isEmpty(), qPrintable(other.error()));

    QCOMPARE(f.fake.texts(),
             QStringList{documentChangedText(QStringLiteral("托运单"),
                                             QStringLiteral("手-TY0001"),
                                             QString(),
                                             QDateTime(),
                                             true,
                                             reopenFromListAdvice())});
    QCOMPARE(announced.texts, QStringList{"changed elsewhere"});
    QCOMPARE(count("select count(*) as n from x_tyb"), redrawn ? 1 : 0);
    if (redrawn)
        QCOMPARE(storedWaybill(number)->text("shdw"), QStringLiteral("别人的"));
    // The editor stays open with what its clerk typed.
    QVERIFY(f.editor->isVisible());
    QCOMPARE(f.editor->Edit3->text(), QStringLiteral("新收货人"));
    QVERIFY(f.editor->holdsStoredWaybill());
}

void TestWaybill::staleSaveIsRefused_data()
{
    addWorkstationOrderRows();
}

// Two workstations open the same stored waybill; whichever saves second was opened before the
// first save and is refused with nothing written: the first one's change stays.
void TestWaybill::staleSaveIsRefused()
{
    QFETCH(bool, editorFirst);
    EditorFixture f(currentEngine());
    const QString number = QStringLiteral("TY0001");
    f.openStored(number);
    // The other workstation opened it too; its clerk changes the consignee's name.
    const OpenedVersion otherOpened = f.editor->openedWaybill();
    const auto otherSave = [&](Connection &connection) {
        storeWaybill(otherClerk(connection), consigneeChanged(number, 100), otherOpened);
    };
    // This clerk changes the arrival station.
    f.editor->ComboBox4->setEditText(QStringLiteral("成都"));
    const Announcements announced(*f.editor);

    if (editorFirst) {
        f.editor->BitBtn2->click();
        QCOMPARE(f.fake.texts(), QStringList{"修改成功！"});
        QCOMPARE(f.editor->openedWaybill().version, otherOpened.version + 1);
        const QString refusal = refusalOfSaveElsewhere(f.env, otherSave);
        QCOMPARE(refusal, changedElsewhereText(number));
        QVERIFY(refusal.contains(QStringLiteral("操作员：张三")));
        QCOMPARE(storedWaybill(number)->text("toaddr"), QStringLiteral("成都"));
        QCOMPARE(storedWaybill(number)->text("shdw"), QStringLiteral("华南商行"));
        return;
    }

    // The other save is still open in its transaction when this editor saves: the editor waits
    // its turn and then finds the version moved on.
    OverlappingTransaction other(dbhouse->adoacccon.params(), otherSave);
    QVERIFY2(other.error().isEmpty(), qPrintable(other.error()));
    f.editor->BitBtn2->click();
    QVERIFY(other.finish());
    QVERIFY2(other.error().isEmpty(), qPrintable(other.error()));

    QCOMPARE(f.fake.texts(), QStringList{changedElsewhereText(number)});
    QVERIFY(f.fake.lastText().contains(QStringLiteral("操作员：李四")));
    QCOMPARE(announced.texts, QStringList{"changed elsewhere"});
    // The other clerk's consignee is stored, this clerk's station is not; the editor stays open
    // with what its clerk typed, at the version it opened.
    auto row = storedWaybill(number);
    QCOMPARE(row->text("shdw"), QStringLiteral("别人改的收货人"));
    QCOMPARE(row->text("toaddr"), QStringLiteral("广州"));
    QCOMPARE(row->toInt("row_version"), otherOpened.version + 1);
    QVERIFY(f.editor->isVisible());
    QCOMPARE(f.editor->ComboBox4->currentText(), QStringLiteral("成都"));
    QCOMPARE(f.editor->Edit3->text(), QStringLiteral("华南商行"));
    QCOMPARE(f.editor->openedWaybill().version, otherOpened.version);
}

QTEST_MAIN(TestWaybill)
#include "tst_waybill.moc"
