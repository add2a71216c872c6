/*
 * Tests the logistics print commands: the delivery list and joint forms started from the bill
 * editor, the joint-form fill for a stored bill, and the marking of printed lines. Each test
 * inserts lines with insertLines (scratch lines through PrintFixture::addLines, stored lines
 * directly), sets the global group size or ticks, scripts the preview with scriptPreview and a
 * SeenPreview, and triggers a command. It then reads back the print keys (zdjh) on the lines, the
 * print buffers tb_mxb and tb_khb, PrintMarkMode and the sfdyld marks. Refusal and failure cases
 * check that lines, keys and buffers are left as they were. cleanup runs after every test and
 * fails it if any error reached the application's handler.
 */
#include "common/saveinputs.h"
#include "logistics/printbuffers.h"
#include "logistics/printcommands.h"
#include "logisticsfixture.h"
#include "platform/report/reportdesigner.h"
#include "platform/report/reportengine.h"
#include "platform/report/reportpreview.h"
#include "platform/text/conversions.h"
#include "platform/ui/application.h"
#include "platform/ui/guard.h"
#include "settings/globalsettings.h"
#include "support/files.h"
#include "support/printing.h"
#include "support/queries.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QPrinter>
#include <QQueue>
#include <QTemporaryDir>

using namespace logisticstest;
using namespace logisticsprint;

namespace {

// Source folder of the report templates, relative to the QUENLOR_FIXTURES path; PrintFixture
// copies from here into the program folder.
const QString shippedTemplates = QStringLiteral(QUENLOR_FIXTURES "/../../report/");

// One scratch or stored line; the parties differ per line where a test needs it.
struct TestLine
{
    // The vehicle as a stored line carries it; scratch lines get it from the header stamp.
    QString khbh = QStringLiteral("赵师傅");
    QString khmc = QStringLiteral("京A12345");
    QString lxdh = QStringLiteral("13800000001");
    QString fhr = QStringLiteral("华东机械厂");
    QString fhrdh = QStringLiteral("021-1");
    QString shr = QStringLiteral("华南商行");
    QString shrdh = QStringLiteral("020-3");
    QString khdz = QStringLiteral("广州天河路1号");
    QString dzmc = QStringLiteral("广州");
    QString spmc = QStringLiteral("螺丝");
    // insertLines derives yfje as xfje + tfje + hfje and hjje as yfje + dsje, so a default line
    // stores yfje 30 and hjje 30.
    double sl = 1, zl = 0.5, xfje = 10, tfje = 20, hfje = 0, dsje = 0;
    // Written to the sfxz column; the joint forms print only lines where it is set.
    bool ticked = false;
    QString zdjh; // a key left by an earlier print
};

// Runs a query on dbhouse->bdado, the connection that holds the scratch lines and the print
// buffers tb_mxb and tb_khb.
std::unique_ptr<Query> local(const QString &sql)
{
    return rowsOn(dbhouse->bdado, sql);
}

// Inserts lines into dd_rkmxbls (scratch) or dd_ckmxb (stored, with its hand number and date).
QVector<qint64> insertLines(Connection &connection,
                            const QString &table,
                            const QString &ddbh,
                            const QVector<TestLine> &lines,
                            const QString &sgdh = QString(),
                            const QDate &drq = QDate(2024, 1, 15))
{
    // All inserts are committed together before the read-back, so the select below sees every new
    // row.
    Transaction transaction(connection);
    for (const TestLine &line : lines) {
        const double yfje = line.xfje + line.tfje + line.hfje;
        // spbh, czy, zzmc and bzsm are fixed for every line; sgdh falls back to the bill number
        // when no hand number is given.
        execOn(
            connection,
            QStringLiteral("insert into ") + table
                + QStringLiteral("(ddbh,sgdh,khbh,khmc,lxdh,spbh,spmc,sl,zl,xfje,tfje,hfje,yfje,"
                                 "dsje,hjje,czy,drq,fhr,fhrdh,shr,shrdh,khdz,dzmc,zzmc,bzsm,sfxz,"
                                 "zdjh) values(:ddbh,:sgdh,:khbh,:khmc,:lxdh,'M6',"
                                 ":spmc,:sl,:zl,:xfje,:tfje,:hfje,:yfje,:dsje,:hjje,'李四',:drq,"
                                 ":fhr,:fhrdh,:shr,:shrdh,:khdz,:dzmc,'武汉','小心',:sfxz,:zdjh)"),
            {{"ddbh", ddbh},        {"sgdh", sgdh.isNull() ? ddbh : sgdh},
             {"khbh", line.khbh},   {"khmc", line.khmc},
             {"lxdh", line.lxdh},   {"spmc", line.spmc},
             {"sl", line.sl},       {"zl", line.zl},
             {"xfje", line.xfje},   {"tfje", line.tfje},
             {"hfje", line.hfje},   {"yfje", yfje},
             {"dsje", line.dsje},   {"hjje", yfje + line.dsje},
             {"drq", drq},          {"fhr", line.fhr},
             {"fhrdh", line.fhrdh}, {"shr", line.shr},
             {"shrdh", line.shrdh}, {"khdz", line.khdz},
             {"dzmc", line.dzmc},   {"sfxz", line.ticked},
             {"zdjh", line.zdjh}});
    }
    transaction.commit();
    // Returns every row id of this ddbh in iid order, including rows with the same ddbh that were
    // already in the table.
    QVector<qint64> iids;
    auto q = rowsOn(connection,
                    QStringLiteral("select iid from ") + table
                        + QStringLiteral(" where ddbh= :ddbh order by iid"),
                    {{"ddbh", ddbh}});
    for (q->first(); !q->eof(); q->next())
        iids.append(q->toInt(QStringLiteral("iid")));
    return iids;
}

// The editor on a new bill with a typed header, and the shipped templates in the program
// folder.
struct PrintFixture : EditorFixture
{
    // Uses SQLite and copies both shipped templates into the program folder's report directory.
    // The test fails if either copy fails, which QFile::copy also does when the target already
    // exists. It then types the header and sets PrintMarkMode to NoMarks, so each test starts with
    // no mark mode left over from another.
    PrintFixture()
        : EditorFixture(Engine::SQLite)
    {
        const QString folder = env.programFolder() + QStringLiteral("/report/");
        QDir().mkpath(folder);
        for (const QString &name : {deliveryListTemplate(), jointFormTemplate()}) {
            const QString file = name + QStringLiteral(".qrep");
            if (!QFile::copy(shippedTemplates + file, folder + file))
                QTest::qFail("template not copied", __FILE__, __LINE__);
        }
        fillHeader();
        // This text, not the bill number, is what the print buffers carry as ddbh.
        editor->esgdh->setText(QStringLiteral("手填-001"));
        // The date the buffers carry as drq; refusals clears this box or fills it with text that
        // is not a date.
        editor->Edit1->setText(QStringLiteral("2024-01-15"));
        PrintMarkMode = NoMarks;
    }

    // The bill number in Edit2; it is the ddbh of the scratch lines and the prefix of every print
    // key, as in "<bill>_1".
    QString bill() const { return editor->Edit2->text(); }

    // Clears khbh, khmc and lxdh on every line before inserting, so tests can see whether a print
    // stamped the header's values onto the scratch lines. An empty hand number makes sgdh equal
    // the bill. lineRefresh makes the editor reload the new rows.
    QVector<qint64> addLines(QVector<TestLine> lines)
    {
        for (TestLine &line : lines)
            line.khbh = line.khmc = line.lxdh = QString("");
        const QVector<qint64> iids
            = insertLines(dbhouse->bdado, QStringLiteral("dd_rkmxbls"), bill(), lines, QString());
        editor->lineRefresh();
        return iids;
    }

    // The items of the editor's "打印预览" menu.
    void deliveryList() { editor->MenuItem31->trigger(); }
    // Both commands run synchronously here; the scripted preview is shown and closed inside
    // trigger().
    void jointForms() { editor->MenuItem33->trigger(); }
};

// sl cycles 1, 2, 3, xfje is 10.5 and dsje is 100 on odd indexes. For five lines: sl totals
// 1+2+3+1+2 = 9, xfje 52.5, tfje (default 20) 100 and dsje 200.
QVector<TestLine> plainLines(int count)
{
    QVector<TestLine> lines(count);
    for (int i = 0; i < count; ++i) {
        lines[i].sl = 1 + i % 3;
        lines[i].xfje = 10.5;
        lines[i].dsje = i % 2 ? 100 : 0;
    }
    return lines;
}

// Builds one key per line, numbered by group: a bill "B" with sizes {2, 2, 1} gives B_1, B_1, B_2,
// B_2, B_3.
QStringList expectedKeys(const QString &bill, const QVector<int> &groupSizes)
{
    QStringList keys;
    for (int g = 0; g < groupSizes.size(); ++g) {
        for (int i = 0; i < groupSizes.at(g); ++i)
            keys.append(bill + QStringLiteral("_%1").arg(g + 1));
    }
    return keys;
}

// Adds up the member that field points to over all lines, or over only the ticked ones when
// tickedOnly is set.
double sum(const QVector<TestLine> &lines, double TestLine::*field, bool tickedOnly = false)
{
    double total = 0;
    for (const TestLine &line : lines) {
        if (!tickedOnly || line.ticked)
            total += line.*field;
    }
    return total;
}

// The print mark of each scratch line, in the order scratchRows returns them; the tests expect "是"
// for marked lines and "否" otherwise.
QStringList marks()
{
    return column(*scratchRows(), QStringLiteral("sfdyld"));
}

} // namespace

// QtTest runs each private slot as a test; a slot ending in _data supplies the rows its namesake
// fetches with QFETCH.
class TestLogisticsPrint : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();

    void deliveryListGroups_data();
    void deliveryListGroups();
    void groupSettingThatIsNoNumberWritesNothing();
    void pagesPrintInGroupOrder();
    void deliveryListEndsWithALine_data();
    void deliveryListEndsWithALine();
    void jointFormsFromTheEditor();
    void refusals_data();
    void refusals();
    void editorFillIsAllOrNothing();
    void totalsPastNineDigitsRefused_data();
    void totalsPastNineDigitsRefused();
    void marksFollowThePrint_data();
    void marksFollowThePrint();
    void pageRangeMarksOnlyItsLines_data();
    void pageRangeMarksOnlyItsLines();
    void otherPreviewsMarkNothing_data();
    void otherPreviewsMarkNothing();
    void pdfOfEachForm_data();
    void pdfOfEachForm();
    void designCommandsOpenTheDesigner_data();
    void designCommandsOpenTheDesigner();
    void jointFormsFromTheList_data() { addEngineRows(); }
    void jointFormsFromTheList();
    void listFillIsAllOrNothing_data() { addEngineRows(); }
    void listFillIsAllOrNothing();
};

// Every print failure must be shown to the user through the fake boxes, never left for the
// application's handler.
void TestLogisticsPrint::cleanup()
{
    QCOMPARE(QuenlorApplication::escapedErrors(), 0);
}

// strdyhs is the group size read from the settings: 401 lines at 200 give groups of 200, 200 and
// 1. Zero or a negative size puts each line in its own group.
void TestLogisticsPrint::deliveryListGroups_data()
{
    QTest::addColumn<QString>("strdyhs");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QVector<int>>("groups");
    QTest::newRow("200: 401 lines") << "200" << 401 << QVector<int>{200, 200, 1};
    QTest::newRow("2: 5 lines") << "2" << 5 << QVector<int>{2, 2, 1};
    QTest::newRow("0: a group per line") << "0" << 3 << QVector<int>{1, 1, 1};
    QTest::newRow("negative: a group per line") << "-4" << 2 << QVector<int>{1, 1};
}

// The last argument of scriptPreview is the number of print requests made from the preview; 0
// shows the preview and closes it without printing.
void TestLogisticsPrint::deliveryListGroups()
{
    QFETCH(QString, strdyhs);
    QFETCH(int, lines);
    QFETCH(QVector<int>, groups);
    PrintFixture f;
    const QVector<TestLine> added = plainLines(lines);
    f.addLines(added);
    // The group size is set after the lines are added, so only the print command reads it.
    GlobalSettings->strdyhs = strdyhs;
    SeenPreview seen;
    scriptPreview(f.fake, seen, 0);
    f.deliveryList();

    QCOMPARE(PrintMarkMode, int(DeliveryListPrint));
    QCOMPARE(seen.shown, 1);
    QCOMPARE(seen.title, QStringLiteral("物流发货清单"));
    const QStringList keys = expectedKeys(f.bill(), groups);
    auto scratch = scratchRows();
    QCOMPARE(column(*scratch, "zdjh"), keys);
    // The header was stamped on every line.
    QCOMPARE(column(*scratch, "khmc"), QStringList(lines, QStringLiteral("京A12345")));

    // One buffer row per scratch line, numbered 1 to n in ixh, carrying the hand number and the
    // header date rather than the bill number. The first line's sl is 1, hence ddsl "1".
    auto printed = local("select * from tb_mxb order by iid");
    QCOMPARE(printed->recordCount(), lines);
    QCOMPARE(column(*printed, "zdjh"), keys);
    QStringList numbers;
    for (int i = 1; i <= lines; ++i)
        numbers.append(QString::number(i));
    QCOMPARE(column(*printed, "ixh"), numbers);
    printed->first();
    QCOMPARE(printed->text("ddbh"), QStringLiteral("手填-001"));
    QCOMPARE(printed->toDate("drq"), QDate(2024, 1, 15));
    QCOMPARE(printed->text("ddsl"), QStringLiteral("1"));

    // One header per group, in text order, each with the totals of every line.
    QStringList headerKeys = keys;
    // Headers are written in text order of their keys, one per distinct key; with eleven groups
    // "_10" sorts before "_2", as pagesPrintInGroupOrder shows.
    headerKeys.removeDuplicates();
    headerKeys.sort();
    auto headers = local("select * from tb_khb order by iid");
    QCOMPARE(column(*headers, "zdjh"), headerKeys);
    // Each header carries the totals of the whole bill, not of its group. For "2: 5 lines": ddsl
    // 9, yfje 52.5 + 100 = 152.5, dsje 200.
    const QString sl = floatToText(sum(added, &TestLine::sl));
    const QString yfje = floatToText(sum(added, &TestLine::xfje) + sum(added, &TestLine::tfje));
    const QString dsje = floatToText(sum(added, &TestLine::dsje));
    for (headers->first(); !headers->eof(); headers->next()) {
        QCOMPARE(headers->text("ddbh"), QStringLiteral("手填-001"));
        QCOMPARE(headers->text("khbh"), QStringLiteral("赵师傅"));
        QCOMPARE(headers->text("khmc"), QStringLiteral("京A12345"));
        QCOMPARE(headers->text("lxdh"), QStringLiteral("13800000001"));
        QCOMPARE(headers->text("bzsm"), QStringLiteral("整车"));
        QCOMPARE(headers->text("czy"), QStringLiteral("张三"));
        QCOMPARE(headers->toDate("drq"), QDate(2024, 1, 15));
        QCOMPARE(headers->text("ddsl"), sl);
        QCOMPARE(headers->text("yfje"), yfje);
        QCOMPARE(headers->text("dsje"), dsje);
        // The delivery list leaves the amount in words empty; only the joint forms fill it.
        QCOMPARE(headers->text("jedx"), QString());
    }
    // Status-bar panels 1, 3 and 5 show the same bill totals as the headers.
    QCOMPARE(f.editor->panelText(1), sl);
    QCOMPARE(f.editor->panelText(3), yfje);
    QCOMPARE(f.editor->panelText(5), dsje);
    QVERIFY(seen.texts.contains(QStringLiteral("总运费：") + yfje));
}

// A group setting that does not parse as an integer is refused with a message. PrintMarkMode is
// still set to the delivery-list mode, yet no preview opens, the old keys stay and the header is
// not stamped onto the lines.
void TestLogisticsPrint::groupSettingThatIsNoNumberWritesNothing()
{
    PrintFixture f;
    QVector<TestLine> lines = plainLines(3);
    for (TestLine &line : lines)
        line.zdjh = QStringLiteral("OLD_1");
    f.addLines(lines);
    // A row that stands for an earlier print, so the test can see the buffers were not cleared.
    execOn(dbhouse->bdado, QStringLiteral("insert into tb_khb(zdjh) values('earlier print')"));
    GlobalSettings->strdyhs = QStringLiteral("二百");

    f.deliveryList();
    QCOMPARE(f.fake.texts(), QStringList{QStringLiteral("'二百' 不是有效的整数")});
    QVERIFY(f.fake.dialogsShown.isEmpty());
    QCOMPARE(PrintMarkMode, int(DeliveryListPrint));
    auto scratch = scratchRows();
    QCOMPARE(column(*scratch, "zdjh"), QStringList(3, QStringLiteral("OLD_1")));
    QCOMPARE(column(*scratch, "khmc"), QStringList(3, QString())); // not even stamped
    QCOMPARE(column(*local("select * from tb_khb"), "zdjh"), QStringList{"earlier print"});
}

// Group size 1 with eleven lines gives eleven groups and eleven pages. The headers follow the text
// order of their keys, but the pages follow the numeric group order. The delivery list marks no
// lines even when printed.
void TestLogisticsPrint::pagesPrintInGroupOrder()
{
    PrintFixture f;
    f.addLines(plainLines(11));
    GlobalSettings->strdyhs = QStringLiteral("1");
    QTemporaryDir dir;
    PdfPrintDialog dialog(dir.filePath(QStringLiteral("清单.pdf")));
    SeenPreview seen;
    scriptPreview(f.fake, seen, 1);
    f.deliveryList();

    // The headers are written in text order of their keys, the pages follow the groups.
    QStringList textOrder, groupOrder;
    for (int g = 1; g <= 11; ++g) {
        textOrder.append(f.bill() + QStringLiteral("_%1").arg(g));
        groupOrder.append(QStringLiteral("打印分组：") + textOrder.last());
    }
    // Text order puts _1, _10, _11, then _2 through _9.
    textOrder.sort();
    QCOMPARE(column(*local("select zdjh from tb_khb order by iid"), "zdjh"), textOrder);
    QStringList pageGroups;
    for (const QString &text : seen.texts) {
        if (text.startsWith(QStringLiteral("打印分组：")))
            pageGroups.append(text);
    }
    QCOMPARE(pageGroups, groupOrder);
    // The preview and the written PDF agree on the page count.
    QCOMPARE(seen.pages, 11);
    QCOMPARE(pdfPageCount(dialog.pdf), 11);
    QCOMPARE(marks(), QStringList(11, QStringLiteral("否")));
}

void TestLogisticsPrint::deliveryListEndsWithALine_data()
{
    // Twelve lines fill the first landscape page; the signature line needs more.
    QTest::addColumn<int>("lines");
    QTest::addColumn<QVector<int>>("linesPerPage");
    // With twelve lines the last line is pushed over so that the signatures do not stand alone;
    // with thirteen, twelve fit and one goes over.
    QTest::newRow("11 lines and the signatures on one page") << 11 << QVector<int>{11};
    QTest::newRow("12: the last line goes over with the signatures") << 12 << QVector<int>{11, 1};
    QTest::newRow("13: one line over") << 13 << QVector<int>{12, 1};
}

// Every page under the column headings carries lines, and the signatures stand below the last.
void TestLogisticsPrint::deliveryListEndsWithALine()
{
    // On each page it counts the product name, which every plainLines line carries, and checks
    // that the column heading is present. The signature text must appear only on the last page and
    // after its last line.
    QFETCH(int, lines);
    QFETCH(QVector<int>, linesPerPage);
    PrintFixture f;
    f.addLines(plainLines(lines));
    GlobalSettings->strdyhs = QStringLiteral("200");
    SeenPreview seen;
    scriptPreview(f.fake, seen, 0);
    f.deliveryList();

    QCOMPARE(seen.shown, 1);
    QVector<int> found;
    for (int p = 0; p < seen.pageTexts.size(); ++p) {
        const QStringList &texts = seen.pageTexts.at(p);
        QVERIFY(texts.contains(QStringLiteral("货物名称")));
        found.append(int(texts.count(QStringLiteral("螺丝"))));
        const bool last = p == seen.pageTexts.size() - 1;
        QCOMPARE(texts.contains(QStringLiteral("司机签字：")), last);
        // The signatures follow the lines.
        if (last)
            QVERIFY(texts.indexOf(QStringLiteral("司机签字：")) > texts.lastIndexOf("螺丝"));
    }
    QCOMPARE(found, linesPerPage);
}

// Ticked lines are grouped three per form: ten ticked lines give keys _1 to _4 with 3, 3, 3 and 1
// lines. Unticked lines lose their old key. Each header takes its parties from the first ticked
// line and sums only the ticked lines. The status bar still shows the whole bill.
void TestLogisticsPrint::jointFormsFromTheEditor()
{
    PrintFixture f;
    // Fifteen lines, ten ticked, every consignee different; the first ticked line is the second.
    QVector<TestLine> lines(15);
    const QVector<int> ticked{1, 2, 4, 5, 6, 8, 9, 11, 13, 14};
    for (int i = 0; i < lines.size(); ++i) {
        TestLine &line = lines[i];
        line.fhr = QStringLiteral("发货%1").arg(i);
        line.fhrdh = QStringLiteral("021-%1").arg(i);
        line.shr = QStringLiteral("收货%1").arg(i);
        line.shrdh = QStringLiteral("020-%1").arg(i);
        line.khdz = QStringLiteral("地址%1").arg(i);
        line.dzmc = QStringLiteral("到站%1").arg(i);
        line.sl = i + 1;
        line.tfje = 0;
        line.ticked = ticked.contains(i);
        line.zdjh = QStringLiteral("OLD_9");
    }
    // Pay on pickup plus collection of the ticked lines is exactly 120.125: H rounds to even.
    lines[1].tfje = 20.125;
    lines[2].dsje = 100;
    lines[0].tfje = 7; // not ticked: counts for the bill, not for the forms
    f.addLines(lines);
    SeenPreview seen;
    scriptPreview(f.fake, seen, 0);
    f.jointForms();

    // The joint forms from the editor select the mode that marks scratch lines once they are
    // printed.
    QCOMPARE(PrintMarkMode, int(MarkScratchLines));
    QCOMPARE(seen.title, QStringLiteral("物流货运联单"));
    const QString bill = f.bill();
    QStringList keys;
    for (int i = 0, n = 0; i < lines.size(); ++i)
        keys.append(lines[i].ticked ? bill + QStringLiteral("_%1").arg(n++ / 3 + 1) : QString());
    QCOMPARE(column(*scratchRows(), "zdjh"), keys);

    auto printed = local("select * from tb_mxb order by iid");
    QCOMPARE(printed->recordCount(), 10);
    QCOMPARE(column(*printed, "ixh"),
             QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    QStringList consignees;
    for (int i : ticked)
        consignees.append(QStringLiteral("收货%1").arg(i));
    QCOMPARE(column(*printed, "shr"), consignees);

    auto headers = local("select * from tb_khb order by iid");
    QCOMPARE(column(*headers, "zdjh"),
             QStringList({bill + "_1", bill + "_2", bill + "_3", bill + "_4"}));
    // Sum of i + 1 over the ticked indexes: 2+3+5+6+7+9+10+12+14+15 = 83.
    const QString pieces = floatToText(sum(lines, &TestLine::sl, true));
    for (headers->first(); !headers->eof(); headers->next()) {
        QCOMPARE(headers->text("ddbh"), QStringLiteral("手填-001"));
        QCOMPARE(headers->text("fhr"), QStringLiteral("发货1"));
        QCOMPARE(headers->text("fhrdh"), QStringLiteral("021-1"));
        QCOMPARE(headers->text("shr"), QStringLiteral("收货1"));
        QCOMPARE(headers->text("shrdh"), QStringLiteral("020-1"));
        QCOMPARE(headers->text("khdz"), QStringLiteral("地址1"));
        QCOMPARE(headers->text("dzmc"), QStringLiteral("到站1"));
        QCOMPARE(headers->text("ddsl"), pieces);
        QCOMPARE(headers->text("yfje"), QStringLiteral("20.125"));
        QCOMPARE(headers->text("dsje"), QStringLiteral("100"));
        QCOMPARE(headers->text("hjje"), QStringLiteral("120.12"));
        QCOMPARE(headers->text("jedx"), QStringLiteral("壹佰贰拾元壹角贰分"));
        QCOMPARE(headers->text("czy"), QStringLiteral("张三"));
    }
    // The status bar shows the whole bill.
    QCOMPARE(f.editor->panelText(1), floatToText(sum(lines, &TestLine::sl)));
    // The whole bill: sl 1 to 15 totals 120, xfje 15 × 10 = 150 plus tfje 7 + 20.125.
    QCOMPARE(f.editor->panelText(3),
             floatToText(sum(lines, &TestLine::xfje) + sum(lines, &TestLine::tfje)));
    QVERIFY(seen.texts.contains(QStringLiteral("壹佰贰拾元壹角贰分")));
    QVERIFY(seen.texts.contains(QStringLiteral("120.12")));
}

// Each row names the command, the number of lines, the box to change and its text, the expected
// message, the expected PrintMarkMode and whether the header is stamped. With no lines either
// command does nothing and says nothing. Only "nothing ticked" stamps the header, because that
// check comes after the stamp.
void TestLogisticsPrint::refusals_data()
{
    QTest::addColumn<bool>("jointForms");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("boxText");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("stamped");
    QTest::newRow("list: no lines") << false << 0 << ""
                                    << ""
                                    << "" << 0 << false;
    QTest::newRow("forms: no lines") << true << 0 << ""
                                     << ""
                                     << "" << 0 << false;
    QTest::newRow("list: no date") << false << 2 << "Edit1"
                                   << ""
                                   << "日期不能为空！" << 4 << false;
    QTest::newRow("list: no number") << false << 2 << "Edit2"
                                     << ""
                                     << "自动物流单号不能为空！" << 4 << false;
    QTest::newRow("list: no plate") << false << 2 << "Edit3"
                                    << ""
                                    << "车牌号不能为空！" << 4 << false;
    QTest::newRow("forms: no plate") << true << 2 << "Edit3"
                                     << ""
                                     << "车牌号不能为空！" << 1 << false;
    QTest::newRow("forms: no date") << true << 2 << "Edit1"
                                    << ""
                                    << "日期不能为空！" << 1 << false;
    QTest::newRow("list: not a date") << false << 2 << "Edit1"
                                      << "2024-13-45"
                                      << "'2024-13-45' 不是有效的日期" << 4 << false;
    QTest::newRow("forms: nothing ticked") << true << 2 << ""
                                           << ""
                                           << "至少钩选一行记录！" << 1 << true;
}

// Focus is put on Edit20 first, so when the refused box is Edit3 the test can show the refusal
// moved the focus there. In every row the old keys and the earlier buffer row must survive.
void TestLogisticsPrint::refusals()
{
    QFETCH(bool, jointForms);
    QFETCH(int, lines);
    QFETCH(QString, box);
    QFETCH(QString, boxText);
    QFETCH(QString, message);
    QFETCH(int, mode);
    QFETCH(bool, stamped);
    PrintFixture f;
    QVector<TestLine> added = plainLines(lines);
    for (TestLine &line : added)
        line.zdjh = QStringLiteral("OLD_1");
    f.addLines(added);
    execOn(dbhouse->bdado, QStringLiteral("insert into tb_khb(zdjh) values('earlier print')"));
    if (!box.isEmpty())
        f.editor->findChild<QLineEdit *>(box)->setText(boxText);
    f.editor->Edit20->setFocus();

    // Picks the joint forms or the delivery list from the row's flag.
    jointForms ? f.jointForms() : f.deliveryList();
    QCOMPARE(f.fake.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QVERIFY(f.fake.dialogsShown.isEmpty());
    QCOMPARE(PrintMarkMode, mode);
    if (box == QLatin1String("Edit3"))
        QVERIFY(f.editor->Edit3->hasFocus());
    auto scratch = scratchRows();
    QCOMPARE(column(*scratch, "zdjh"), QStringList(lines, QStringLiteral("OLD_1")));
    QCOMPARE(column(*scratch, "khmc"),
             QStringList(lines, stamped ? QStringLiteral("京A12345") : QString()));
    QCOMPARE(column(*local("select * from tb_khb"), "zdjh"), QStringList{"earlier print"});
}

// The trigger aborts the header insert, so the whole fill must be rolled back. The lines keep
// their old keys and tb_mxb keeps its earlier row, although its rows are written before the
// headers. The error reaches the user in one box, and no preview opens.
void TestLogisticsPrint::editorFillIsAllOrNothing()
{
    PrintFixture f;
    QVector<TestLine> lines = plainLines(4);
    for (TestLine &line : lines) {
        line.ticked = true;
        line.zdjh = QStringLiteral("OLD_1");
    }
    f.addLines(lines);
    execOn(dbhouse->bdado, QStringLiteral("insert into tb_mxb(zdjh) values('earlier print')"));
    // The last statement of the fill fails.
    execOn(dbhouse->bdado,
           QStringLiteral("create trigger refuse_header before insert on tb_khb begin "
                          "select raise(abort, '表头写入失败'); end"));

    f.jointForms();
    QCOMPARE(f.fake.boxes.size(), 1);
    QVERIFY2(f.fake.lastText().contains(QStringLiteral("表头写入失败")),
             qPrintable(f.fake.lastText()));
    QVERIFY(f.fake.dialogsShown.isEmpty());
    QCOMPARE(column(*scratchRows(), "zdjh"), QStringList(4, QStringLiteral("OLD_1")));
    QCOMPARE(column(*local("select * from tb_mxb"), "zdjh"), QStringList{"earlier print"});
}

void TestLogisticsPrint::totalsPastNineDigitsRefused_data()
{
    QTest::addColumn<QString>("command");   // "delivery list", "joint forms" or "save"
    QTest::addColumn<QStringList>("lines"); // "xfje tfje dsje", a trailing "+" ticks the line
    QTest::addColumn<QString>("refused");   // the total named; empty: the command goes through
    // Every amount fits; what the lines add up to does not.
    const QStringList lineTotal{"0 999999999 999999999 +"};
    const QStringList secondLineTotal{"10 0 0 +", "0 999999999.99 0.01 +"};
    const QStringList freight{"600000000 0 0 +", "600000000 0 0 +"};
    const QStringList pickup{"0 600000000 0 +", "0 600000000 0 +"};
    const QStringList collection{"0 0 600000000 +", "0 0 600000000 +"};
    const QStringList toCollect{"0 600000000 0 +", "0 0 600000000 +"};
    const QStringList untickedTooLarge{"0 999999999 999999999", "10 0 0 +"};
    const QStringList nineDigits{"999999999.99 0 0 +"};
    // Names each row "<command>: <total>", or "<command>: fits" when nothing is refused.
    const auto rows = [](const char *command, const QVector<QPair<QStringList, QString>> &cases) {
        for (const auto &[lines, refused] : cases)
            QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(
                QLatin1String(command), refused.isEmpty() ? QStringLiteral("fits") : refused)))
                << QString::fromLatin1(command) << lines << refused;
    };
    rows("delivery list",
         {{lineTotal, "第1行的合计"},
          {secondLineTotal, "第2行的合计"},
          {freight, "总运费"},
          {collection, "总代收"},
          {toCollect, ""}});
    rows("joint forms",
         {{lineTotal, "第1行的合计"},
          {pickup, "提付合计"},
          {collection, "代收合计"},
          {toCollect, "应收合计"},
          {untickedTooLarge, ""}});
    rows("save", {{secondLineTotal, "第2行的合计"}, {freight, "总运费"}, {nineDigits, ""}});
}

// No page shows, and no save stores, a total the nine integer digits cannot hold: the command
// names it and leaves the lines, their print keys and the print tables as they were.
void TestLogisticsPrint::totalsPastNineDigitsRefused()
{
    // Each text is split into xfje, tfje and dsje, with an optional fourth "+" that ticks the
    // line; all other fields keep their TestLine defaults.
    QFETCH(QString, command);
    QFETCH(QStringList, lines);
    QFETCH(QString, refused);
    PrintFixture f;
    QVector<TestLine> added;
    for (const QString &text : lines) {
        const QStringList amounts = text.split(QLatin1Char(' '));
        TestLine line;
        line.xfje = amounts[0].toDouble();
        line.tfje = amounts[1].toDouble();
        line.dsje = amounts[2].toDouble();
        line.ticked = amounts.value(3) == QLatin1String("+");
        line.zdjh = QStringLiteral("OLD_1");
        added.append(line);
    }
    f.addLines(added);
    execOn(dbhouse->bdado, QStringLiteral("insert into tb_khb(zdjh) values('earlier print')"));
    const QString bill = f.bill();
    SeenPreview seen;
    // A preview is scripted only when a print should get through; a save opens none.
    if (refused.isEmpty() && command != QLatin1String("save"))
        scriptPreview(f.fake, seen, 0);

    if (command == QLatin1String("delivery list"))
        f.deliveryList();
    else if (command == QLatin1String("joint forms"))
        f.jointForms();
    else
        f.editor->BitBtn6->click();

    // When nothing is refused, a save leaves exactly one server header for the bill, and a print
    // shows one preview.
    if (refused.isEmpty()) {
        QVERIFY2(f.fake.boxes.isEmpty(), qPrintable(f.fake.lastText()));
        if (command == QLatin1String("save"))
            QCOMPARE(serverCount(QStringLiteral("dd_ckhzb"), bill), 1);
        else
            QCOMPARE(seen.shown, 1);
        return;
    }
    // A refusal names the first offending total in a single message. The earlier tb_khb row
    // survives, tb_mxb stays empty, and the server holds no rows of the bill.
    QCOMPARE(f.fake.texts(), QStringList{refused + " 的数值太大：金额的整数部分最多 9 位！"});
    QVERIFY(f.fake.dialogsShown.isEmpty());
    QCOMPARE(column(*scratchRows(), "zdjh"), QStringList(lines.size(), QStringLiteral("OLD_1")));
    QCOMPARE(column(*local("select * from tb_khb"), "zdjh"), QStringList{"earlier print"});
    QVERIFY(column(*local("select * from tb_mxb"), "zdjh").isEmpty());
    QCOMPARE(serverCount(QStringLiteral("dd_ckhzb"), bill), 0);
    QCOMPARE(serverCount(QStringLiteral("dd_ckmxb"), bill), 0);
}

void TestLogisticsPrint::marksFollowThePrint_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<bool>("pdf");
    QTest::addColumn<QString>("error");
    QTest::newRow("printed") << "ok" << true << true << "";
    QTest::newRow("dialog cancelled") << "cancel" << false << false << "";
    QTest::newRow("cancelled, then printed") << "cancel, ok" << true << true << "";
    QTest::newRow("job cannot start") << "no start" << false << false << "无法开始打印";
    QTest::newRow("mark write fails") << "mark fails" << false << false << "标记失败";
    QTest::newRow("ticked after the fill") << "tick later" << true << true << "";
}

void TestLogisticsPrint::marksFollowThePrint()
{
    QFETCH(QString, scenario);
    QFETCH(bool, marked);
    QFETCH(bool, pdf);
    QFETCH(QString, error);
    PrintFixture f;
    QVector<TestLine> lines = plainLines(6);
    for (int i : {0, 2, 3, 5})
        lines[i].ticked = true;
    const QVector<qint64> iids = f.addLines(lines);
    QTemporaryDir dir;
    PdfPrintDialog dialog(scenario == QLatin1String("no start")
                              ? dir.filePath(QStringLiteral("missing/联单.pdf"))
                              : dir.filePath(QStringLiteral("联单.pdf")));
    // The first print dialog answers false, so that request is cancelled; "cancel, ok" then makes
    // a second request, which prints.
    if (scenario == QLatin1String("cancel") || scenario == QLatin1String("cancel, ok"))
        dialog.answers.enqueue(false);
    if (scenario == QLatin1String("mark fails")) {
        // The last printed line cannot be marked: the lines before it must not stay marked.
        execOn(dbhouse->bdado,
               QStringLiteral("create trigger refuse_mark before update of sfdyld on dd_rkmxbls "
                              "when new.iid = (select max(iid) from dd_rkmxbls where sfxz = 1) "
                              "begin select raise(abort, '标记失败'); end"));
    }
    SeenPreview seen;
    // The callback runs while the preview is open, between the fill and the print.
    scriptPreview(f.fake, seen, scenario == QLatin1String("cancel, ok") ? 2 : 1, [&] {
        if (scenario == QLatin1String("tick later")) {
            // A tick set while the preview is open belongs to no print yet.
            execOn(dbhouse->bdado,
                   QStringLiteral("update dd_rkmxbls set sfxz= :t where iid= :iid"),
                   {{"t", true}, {"iid", iids[1]}});
        }
    });
    f.jointForms();

    QCOMPARE(seen.shown, 1);
    QStringList expected;
    for (const TestLine &line : lines)
        expected.append(marked && line.ticked ? QStringLiteral("是") : QStringLiteral("否"));
    QCOMPARE(marks(), expected);
    // The editor's grid shows the marks at once.
    QCOMPARE(column(*dbhouse->qrkbd, "sfdyld"), expected);
    // A PDF is written only when printing went through, and then it has as many pages as the
    // preview.
    QCOMPARE(QFile::exists(dialog.pdf), pdf);
    if (pdf)
        QCOMPARE(pdfPageCount(dialog.pdf), seen.pages);
    if (error.isEmpty()) {
        QVERIFY(f.fake.boxes.isEmpty());
    } else {
        QCOMPARE(f.fake.boxes.size(), 1);
        QVERIFY2(f.fake.lastText().contains(error), qPrintable(f.fake.lastText()));
    }
}

void TestLogisticsPrint::pageRangeMarksOnlyItsLines_data()
{
    QTest::addColumn<int>("range");
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("expected");
    // Seven ticked lines: forms _1 and _2 on the first page, _3 (the seventh line) on the second.
    const QString y = QStringLiteral("是");
    const QString n = QStringLiteral("否");
    // The range is passed as an int so it can sit in a test column, and is cast back to
    // report::PrintRequest::Range in the test.
    QTest::newRow("all pages") << int(report::PrintRequest::AllPages) << 0 << QStringList(7, y);
    QTest::newRow("second page only")
        << int(report::PrintRequest::PageRange) << 2 << (QStringList(6, n) << y);
    QTest::newRow("first page only")
        << int(report::PrintRequest::PageRange) << 1 << (QStringList(6, y) << n);
    QTest::newRow("the page shown")
        << int(report::PrintRequest::CurrentPage) << 0 << (QStringList(6, y) << n);
}

// Seven ticked lines give two pages. Marks follow the pages sent to the printer: all pages mark
// all seven lines, page 2 marks only the seventh, and page 1 or the current page marks the first
// six.
void TestLogisticsPrint::pageRangeMarksOnlyItsLines()
{
    QFETCH(int, range);
    QFETCH(int, page);
    QFETCH(QStringList, expected);
    PrintFixture f;
    QVector<TestLine> lines = plainLines(7);
    for (TestLine &line : lines)
        line.ticked = true;
    f.addLines(lines);
    QTemporaryDir dir;
    PdfPrintDialog dialog(dir.filePath(QStringLiteral("联单.pdf")));
    dialog.range = report::PrintRequest::Range(range);
    if (page > 0)
        dialog.pages.addPage(page);
    SeenPreview seen;
    scriptPreview(f.fake, seen, 1);
    f.jointForms();

    QCOMPARE(seen.pages, 2);
    QCOMPARE(marks(), expected);
    QCOMPARE(pdfPageCount(dialog.pdf), range == report::PrintRequest::AllPages ? 2 : 1);
    QVERIFY(f.fake.boxes.isEmpty());
}

void TestLogisticsPrint::otherPreviewsMarkNothing_data()
{
    QTest::addColumn<QString>("preview");
    QTest::newRow("delivery list after joint forms") << "delivery list";
    QTest::newRow("a preview without a hook while the mode is 1") << "no hook";
}

// A joint-form preview closed without printing leaves the mark mode set. A following delivery-list
// print replaces the mode. A plain engine preview without a print hook leaves the mode as it was.
// Either way the print goes through and marks no line.
void TestLogisticsPrint::otherPreviewsMarkNothing()
{
    QFETCH(QString, preview);
    PrintFixture f;
    QVector<TestLine> lines = plainLines(4);
    lines[1].ticked = lines[2].ticked = true;
    f.addLines(lines);
    QTemporaryDir dir;
    PdfPrintDialog dialog(dir.filePath(QStringLiteral("other.pdf")));
    // The joint forms are previewed and closed without printing.
    SeenPreview forms;
    scriptPreview(f.fake, forms, 0);
    f.jointForms();
    QCOMPARE(PrintMarkMode, int(MarkScratchLines));

    SeenPreview other;
    scriptPreview(f.fake, other, 1);
    if (preview == QLatin1String("delivery list")) {
        f.deliveryList();
        QCOMPARE(PrintMarkMode, int(DeliveryListPrint));
    } else {
        // Like the waybill and dispatch-note prints: the engine's preview, no marks step.
        QVERIFY(ui::guarded([&] {
            report::ReportEngine engine(&dbhouse->bdado);
            engine.load(f.env.programFolder() + QStringLiteral("/report/sdgrk3.qrep"));
            engine.preview();
        }));
        QCOMPARE(PrintMarkMode, int(MarkScratchLines));
    }
    QCOMPARE(other.shown, 1);
    QVERIFY(QFile::exists(dialog.pdf));
    QCOMPARE(marks(), QStringList(4, QStringLiteral("否")));
    QVERIFY(f.fake.boxes.isEmpty());
}

void TestLogisticsPrint::pdfOfEachForm_data()
{
    QTest::addColumn<bool>("jointForms");
    QTest::addColumn<QStringList>("shown");
    // The delivery list must show its title, the plate and hand number from the header, and the
    // consignee.
    QTest::newRow("delivery list")
        << false
        << QStringList{"物流发货清单", "车牌号：京A12345", "手填单号：手填-001", "收货方甲"};
    QTest::newRow("joint forms") << true << QStringList{"物流货运联单", "收货方甲", "贰拾元整"};
}

// Every line has the same consignee, no dsje and no tfje except 20 on the first line. After one
// print to PDF, the file must start with the PDF signature, embed a TrueType font by name and have
// as many pages as the preview.
void TestLogisticsPrint::pdfOfEachForm()
{
    QFETCH(bool, jointForms);
    QFETCH(QStringList, shown);
    PrintFixture f;
    QVector<TestLine> lines = plainLines(5);
    for (TestLine &line : lines) {
        line.shr = QStringLiteral("收货方甲");
        line.dsje = 0;
        line.ticked = true;
    }
    lines[0].tfje = 20;
    for (int i = 1; i < lines.size(); ++i)
        lines[i].tfje = 0;
    f.addLines(lines);
    QTemporaryDir dir;
    PdfPrintDialog dialog(dir.filePath(QStringLiteral("物流.pdf")));
    SeenPreview seen;
    scriptPreview(f.fake, seen, 1);
    jointForms ? f.jointForms() : f.deliveryList();

    const QString all = seen.texts.join(QLatin1Char('\n'));
    for (const QString &text : shown)
        QVERIFY2(all.contains(text), qPrintable(text));
    const QByteArray bytes = readFile(dialog.pdf);
    QVERIFY(bytes.startsWith("%PDF"));
    QVERIFY2(bytes.contains("/FontFile2"), "no embedded TrueType font");
    QVERIFY2(bytes.contains("WenQuanYi"), "the CJK font is not the embedded one");
    QCOMPARE(pdfPageCount(dialog.pdf), seen.pages);
    QVERIFY(seen.pages >= 1);
}

// Each row gives the object name of the menu action, its caption and the title of the template the
// designer must open.
void TestLogisticsPrint::designCommandsOpenTheDesigner_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("title");
    QTest::newRow("delivery list") << "MenuItem1"
                                   << "物流发货清单报表设计"
                                   << "物流发货清单";
    QTest::newRow("joint forms") << "MenuItem3"
                                 << "物流货运联单报表设计"
                                 << "物流货运联单";
}

// The dialog hook records the title of any ReportDesigner opened and returns mrCancel to close it.
// The design commands sit in the popsj menu. They must open the template without numbering lines,
// refilling the buffers or changing the mark mode.
void TestLogisticsPrint::designCommandsOpenTheDesigner()
{
    QFETCH(QString, item);
    QFETCH(QString, caption);
    QFETCH(QString, title);
    PrintFixture f;
    QVector<TestLine> lines = plainLines(2);
    lines[0].zdjh = lines[1].zdjh = QStringLiteral("OLD_1");
    f.addLines(lines);
    execOn(dbhouse->bdado, QStringLiteral("insert into tb_khb(zdjh) values('earlier print')"));
    QString opened;
    f.fake.onDialog([&](QDialog *dialog) {
        auto *designer = qobject_cast<report::ReportDesigner *>(dialog);
        if (designer)
            opened = designer->reportTemplate().title;
        return int(ui::mrCancel);
    });
    QAction *action = f.editor->findChild<QAction *>(item);
    QVERIFY(action);
    QVERIFY(f.editor->popsj->actions().contains(action));
    QCOMPARE(action->text(), caption);
    action->trigger();
    QCOMPARE(opened, title);
    // Nothing is numbered or filled: the designer shows what the last print left.
    QCOMPARE(column(*scratchRows(), "zdjh"), QStringList(2, QStringLiteral("OLD_1")));
    QCOMPARE(column(*local("select * from tb_khb"), "zdjh"), QStringList{"earlier print"});
    QCOMPARE(PrintMarkMode, int(NoMarks));
    QVERIFY(f.fake.boxes.isEmpty());
}

// Bill A has seven stored lines, five of them ticked; bill B has two ticked lines with their own
// key. fillStoredJointForms must number, fill and return only bill A's ticked lines, three per
// form. Each server header starts at row_version 1, so the marking step can be seen to move it.
void TestLogisticsPrint::jointFormsFromTheList()
{
    TestEnvironment env(currentEngine());
    logIn();
    const QString billA = QStringLiteral("TY240115070001");
    const QString billB = QStringLiteral("TY240115070002");
    QVector<TestLine> lines(7);
    const QVector<int> ticked{0, 2, 3, 5, 6};
    for (int i = 0; i < lines.size(); ++i) {
        lines[i].shr = QStringLiteral("收货%1").arg(i);
        lines[i].fhr = QStringLiteral("发货%1").arg(i);
        lines[i].dzmc = QStringLiteral("成都");
        lines[i].sl = 2;
        lines[i].tfje = 10.5;
        lines[i].dsje = 0.25;
        lines[i].ticked = ticked.contains(i);
        lines[i].zdjh = QStringLiteral("OLD_1");
    }
    const QVector<qint64> iidsA = insertLines(dbhouse->adoacccon,
                                              QStringLiteral("dd_ckmxb"),
                                              billA,
                                              lines,
                                              QStringLiteral("SG-A"),
                                              QDate(2024, 1, 15));
    QVector<TestLine> other(2);
    other[0].ticked = other[1].ticked = true;
    other[0].zdjh = other[1].zdjh = QStringLiteral("B_KEY");
    insertLines(dbhouse->adoacccon, QStringLiteral("dd_ckmxb"), billB, other, "SG-B");
    for (const QString &bill : {billA, billB})
        execOn(dbhouse->adoacccon,
               QStringLiteral("insert into dd_ckhzb(ddbh,row_version,saved_by) "
                              "values(:ddbh,1,'王五')"),
               {{"ddbh", bill}});
    // Reads a bill's server header as "row_version/saved_by".
    const auto versionOf = [](const QString &bill) {
        auto header = rowsOn(dbhouse->adoacccon,
                             QStringLiteral("select * from dd_ckhzb where ddbh= :ddbh"),
                             {{"ddbh", bill}});
        return header->text(QStringLiteral("row_version")) + QLatin1Char('/')
               + header->text(QStringLiteral("saved_by"));
    };

    PrintRun run;
    // The run carries the mark mode for stored lines, the ids of the printed lines in iid order
    // and the page keys later handed to the print hook.
    QVERIFY_SQL(run = fillStoredJointForms(sessionInputs(), billA, QStringLiteral("整车备注")));
    QCOMPARE(run.mode, int(MarkStoredLines));
    QVector<qint64> printedIids;
    for (int i : ticked)
        printedIids.append(iidsA[i]);
    QCOMPARE(run.iids, printedIids);

    const auto stored = [&](const QString &bill) {
        return rowsOn(dbhouse->adoacccon,
                      QStringLiteral("select * from dd_ckmxb where ddbh= :ddbh order by iid"),
                      {{"ddbh", bill}});
    };
    QCOMPARE(column(*stored(billA), "zdjh"),
             QStringList(
                 {billA + "_1", "", billA + "_1", billA + "_1", "", billA + "_2", billA + "_2"}));
    QCOMPARE(column(*stored(billB), "zdjh"), QStringList(2, QStringLiteral("B_KEY")));

    auto printed = local("select * from tb_mxb order by iid");
    QCOMPARE(column(*printed, "shr"), QStringList({"收货0", "收货2", "收货3", "收货5", "收货6"}));
    // The buffers carry the stored lines' sgdh as ddbh, and their date and operator.
    QCOMPARE(column(*printed, "ddbh"), QStringList(5, QStringLiteral("SG-A")));
    QCOMPARE(column(*printed, "ixh"), QStringList({"1", "2", "3", "4", "5"}));
    printed->first();
    QCOMPARE(printed->toDate("drq"), QDate(2024, 1, 15));
    QCOMPARE(printed->text("czy"), QStringLiteral("李四"));

    auto headers = local("select * from tb_khb order by iid");
    QCOMPARE(column(*headers, "zdjh"), QStringList({billA + "_1", billA + "_2"}));
    for (headers->first(); !headers->eof(); headers->next()) {
        QCOMPARE(headers->text("ddbh"), QStringLiteral("SG-A"));
        QCOMPARE(headers->text("khbh"), QStringLiteral("赵师傅"));
        QCOMPARE(headers->text("khmc"), QStringLiteral("京A12345"));
        QCOMPARE(headers->toDate("drq"), QDate(2024, 1, 15));
        QCOMPARE(headers->text("bzsm"), QStringLiteral("整车备注"));
        QCOMPARE(headers->text("czy"), QStringLiteral("张三"));
        QCOMPARE(headers->text("fhr"), QStringLiteral("发货0"));
        QCOMPARE(headers->text("shr"), QStringLiteral("收货0"));
        // Five ticked lines: ddsl 5 × 2 = 10, yfje 5 × 10.5 = 52.5, dsje 5 × 0.25 = 1.25, hjje
        // 53.75. bzsm is the remark passed to the fill, and the header operator is not the one
        // stored on the lines.
        QCOMPARE(headers->text("ddsl"), QStringLiteral("10"));
        QCOMPARE(headers->text("yfje"), QStringLiteral("52.5"));
        QCOMPARE(headers->text("dsje"), QStringLiteral("1.25"));
        QCOMPARE(headers->text("hjje"), QStringLiteral("53.75"));
        QCOMPARE(headers->text("jedx"), QStringLiteral("伍拾叁元柒角伍分"));
    }

    // The list's grid shows the unprinted lines of the bill; printing marks exactly the printed
    // lines, on the server at once, and the grid no longer shows them.
    Query *grid = testDataset(QStringLiteral("qrkmxcx"));
    // The grid shows only unprinted lines of the bill, so before printing it holds all seven.
    grid->setSql(QStringLiteral("select * from dd_ckmxb where ddbh= :ddbh and sfdyld= :t0 "
                                "order by iid"));
    grid->setText(QStringLiteral("ddbh"), billA);
    grid->setText(QStringLiteral("t0"), QStringLiteral("否"));
    QVERIFY_SQL(grid->open());
    QCOMPARE(grid->recordCount(), 7);
    // A tick set after the fill is no part of this print.
    execOn(dbhouse->adoacccon,
           QStringLiteral("update dd_ckmxb set sfxz= :t where iid= :iid"),
           {{"t", true}, {"iid", iidsA[1]}});
    // The refresh callback reopens the grid after marking; QVERIFY(hook) requires that a callable
    // hook came back.
    const report::PrintHook hook = PreviewPrintAction(run, [grid] {
        grid->close();
        grid->open();
    });
    QVERIFY(hook);
    QVERIFY_SQL(hook(report::PrintSelection{{}, run.pageKeys}));
    QCOMPARE(column(*stored(billA), "sfdyld"),
             QStringList({"是", "否", "是", "是", "否", "是", "是"}));
    QCOMPARE(column(*stored(billB), "sfdyld"), QStringList(2, QStringLiteral("否")));
    QCOMPARE(grid->recordCount(), 2);
    // The marks moved the bill's version on, stamped with the operator who printed; printed
    // again, the same marks change nothing more.
    QCOMPARE(versionOf(billA), QStringLiteral("2/张三"));
    QVERIFY_SQL(hook(report::PrintSelection{{}, run.pageKeys}));
    QCOMPARE(versionOf(billA), QStringLiteral("2/张三"));
    QCOMPARE(versionOf(billB), QStringLiteral("1/王五"));
    grid->close();
}

// A header insert that aborts makes fillStoredJointForms throw a DatabaseError carrying the
// trigger's message. Nothing on the server or in the buffers may change. Once the trigger is
// dropped, a second fill must succeed, so the failure left no connection stuck.
void TestLogisticsPrint::listFillIsAllOrNothing()
{
    TestEnvironment env(currentEngine());
    logIn();
    const QString bill = QStringLiteral("TY240115070003");
    QVector<TestLine> lines(4);
    for (TestLine &line : lines) {
        line.ticked = true;
        line.zdjh = QStringLiteral("OLD_1");
    }
    insertLines(dbhouse->adoacccon, QStringLiteral("dd_ckmxb"), bill, lines);
    execOn(dbhouse->bdado, QStringLiteral("insert into tb_mxb(zdjh) values('earlier print')"));
    execOn(dbhouse->bdado,
           QStringLiteral("create trigger refuse_header before insert on tb_khb begin "
                          "select raise(abort, '表头写入失败'); end"));

    bool failed = false;
    try {
        fillStoredJointForms(sessionInputs(), bill, QString());
    } catch (const DatabaseError &e) {
        failed = e.message().contains(QStringLiteral("表头写入失败"));
    }
    QVERIFY(failed);
    // Neither the keys on the server nor the buffers changed.
    QCOMPARE(column(*rowsOn(dbhouse->adoacccon,
                            QStringLiteral("select zdjh from dd_ckmxb where ddbh= :ddbh"),
                            {{"ddbh", bill}}),
                    "zdjh"),
             QStringList(4, QStringLiteral("OLD_1")));
    QCOMPARE(column(*local("select * from tb_mxb"), "zdjh"), QStringList{"earlier print"});
    // And the connections are free for the next print.
    execOn(dbhouse->bdado, QStringLiteral("drop trigger refuse_header"));
    QVERIFY_SQL(fillStoredJointForms(sessionInputs(), bill, QString()));
    // Four ticked lines give two forms: three lines under _1 and one under _2.
    QCOMPARE(column(*local("select zdjh from tb_khb order by iid"), "zdjh"),
             QStringList({bill + "_1", bill + "_2"}));
}

int main(int argc, char *argv[])
{
    // The application object has to exist before the test object is built and its slots run; qExec
    // returns the number of failed tests.
    QuenlorApplication application(argc, argv);
    TestLogisticsPrint test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_logistics_print.moc"
