// Two workstations logged in under one operator code show the same proposed dispatch-note
// number. Each has its own server connection and local database; whatever the order of their
// picks, refusals, saves and crashes, a waybill ends on at most one stored note, and no save
// undoes what the other one saved after the note was opened.

#include "common/saveinputs.h"
#include "freight/formhdgl.h"
#include "support/windows.h"
#include "tst_dispatch_fixture.h"

#include <functional>

using namespace dispatchtest;

namespace {

// One workstation: its data module (server connection and local database) and its editor.
struct Workstation
{
    Tdbhouse *house = nullptr;
    std::unique_ptr<TFormxzfhd> editor;
};

class TwoWorkstations
{
public:
    explicit TwoWorkstations(Engine engine)
        : env(engine)
    {
        logIn();
        seedWaybills(env);
        // W2 names a note that was never stored: in stock here, so every status tells the truth.
        env.exec("update x_tyb set hwzt='在库', fhdh='' where djh='TY250101070002'");
        a.house = dbhouse;
        m_secondHouse = openSecondWorkstation(env);
        b.house = m_secondHouse.get();
        start(a);
        start(b);
    }

    ~TwoWorkstations()
    {
        for (Workstation *w : {&a, &b}) {
            use(*w);
            w->editor.reset();
        }
        dbhouse = a.house;
    }

    // What the program does next runs on this workstation.
    void use(Workstation &w) { dbhouse = w.house; }

    // A new editor, reset as the list opens it, with a plate and a station typed.
    void start(Workstation &w)
    {
        use(w);
        w.editor = std::make_unique<TFormxzfhd>();
        ui::guarded([&] { w.editor->BitBtn1Click(); });
        w.editor->Edit3->setText(QStringLiteral("京A12345"));
        w.editor->ComboBox4->setEditText(QStringLiteral("广州"));
    }

    // A search as below; whilePickerOpen runs while the picker shows the waybill, then "确定"
    // takes it.
    void pick(Workstation &w,
              int row,
              const QString &waybill,
              const QString &text,
              const std::function<void()> &whilePickerOpen = {})
    {
        fake.onDialog([&, waybill](QDialog *dialog) {
            auto *picker = qobject_cast<TFormdctyd *>(dialog);
            if (!picker || !w.house->qwty->locate(QStringLiteral("djh"), waybill, false))
                return int(ui::mrNo);
            if (whilePickerOpen) {
                whilePickerOpen();
                use(w);
            }
            picker->BitBtn1->click();
            return picker->result();
        });
        search(w, row, text);
    }

    // The operator types the search text into the row and presses its button.
    void search(Workstation &w, int row, const QString &text)
    {
        use(w);
        TFormxzfhd &e = *w.editor;
        e.DBGrid2->setCurrentIndex(e.rowModel->index(row, 0));
        e.rowModel->setData(e.rowModel->index(row, 0), text);
        ui::guarded([&] { e.DBGrid2EditButtonClick(); });
    }

    void save(Workstation &w)
    {
        use(w);
        w.editor->BitBtn2->click();
    }

    // The list's change command on the first stored note.
    void openStoredNote(Workstation &w)
    {
        use(w);
        Query *notes = testDataset(QStringLiteral("qfhhz"));
        notes->setSql(QStringLiteral("select * from x_fhhzb order by djh"));
        notes->open();
        ui::guarded([&] { w.editor->loadStoredNote(*notes); });
        w.editor->show();
    }

    QStringList journal(Workstation &w)
    {
        use(w);
        return localColumn(QStringLiteral("select tydjh from dispatch_journal"),
                           QStringLiteral("tydjh"));
    }

    // "删除一行" on the row.
    void deleteRow(Workstation &w, int row)
    {
        use(w);
        dbhouse->qfhmxbd->setCurrentRow(row);
        w.editor->BitBtn8->click();
    }

    // "返回", which runs the close-time save.
    void close(Workstation &w)
    {
        use(w);
        w.editor->show();
        w.editor->BitBtn3->click();
    }

    TestEnvironment env;
    FakePrompter fake;
    Workstation a, b;

private:
    std::unique_ptr<Tdbhouse> m_secondHouse;
};

QString costOf(const QString &note)
{
    return floatToText(
        serverValue(QStringLiteral("select zxje from x_fhhzb where djh= :p"), "zxje", note)
            .toDouble());
}

QString versionOf(const QString &note)
{
    return serverValue(
               QStringLiteral("select row_version from x_fhhzb where djh= :p"), "row_version", note)
        .toString();
}

// What the clerk is told when the other workstation saved the note after it was opened here.
QString changedText(const QString &note)
{
    const auto header
        = openServer(QStringLiteral("select saved_by,saved_at from x_fhhzb where djh= :p"), note);
    return documentChangedText(QStringLiteral("装车发货单"),
                               note,
                               header->text(QStringLiteral("saved_by")),
                               header->toDateTime(QStringLiteral("saved_at")),
                               false,
                               reopenFromListAdvice());
}

QString deletedText(const QString &note)
{
    return documentChangedText(
        QStringLiteral("装车发货单"), note, {}, {}, true, reopenFromListAdvice());
}

// The question of a close whose save was refused for that reason.
QString closeQuestion(const QString &refusal)
{
    return refusal + QStringLiteral("\n关闭本窗口将放弃本窗口中的修改，是否关闭？");
}

// How the workstation whose copy of the note is out of date finishes: "保存" and then "返回",
// or "返回" at once, answering the question Yes, or first No and then Yes.
enum class Finish { SaveThenClose, Close, CloseAfterNo };

// What another workstation did to the stored note while the first one had it open for change.
enum class Elsewhere { Nothing, DeletedAndRedrawn, DeletedAndW1Redrawn };
// How the first workstation finishes: "保存", "返回" (the close-time save), or "返回" after it
// took every row off.
enum class Ending { Save, Close, CloseWithoutRows };

// Where a workstation's editor died in the middle of its pick of W1.
enum class KilledAt { BeforeMark, AfterMark, AfterRowFilled };

} // namespace

class TestDispatchWorkstations : public QObject
{
    Q_OBJECT
private slots:
    void refusedPickGivesNothingBack_data();
    void refusedPickGivesNothingBack();
    void restartGivesBackOnlyItsOwnPicks_data();
    void restartGivesBackOnlyItsOwnPicks();
    void saveTakesNoWaybillHeldByAnotherEditor_data() { addEngineRows(); }
    void saveTakesNoWaybillHeldByAnotherEditor();
    void storedNoteSavedElsewhereIsNotReplaced_data();
    void storedNoteSavedElsewhereIsNotReplaced();
    void pickOverlappingAPickUnderTheSameNumber();
    void saveOverlappingASaveOfTheSameNote_data();
    void saveOverlappingASaveOfTheSameNote();
    void storedNoteDeletedAndItsNumberRedrawn_data();
    void storedNoteDeletedAndItsNumberRedrawn();
    void saveOverlappingADeleteAndRedrawOfItsNote();
    void returnFlagSetElsewhereAfterOpening_data();
    void returnFlagSetElsewhereAfterOpening();
};

void TestDispatchWorkstations::refusedPickGivesNothingBack_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<bool>("firstSavesFirst");
    forEachEngine([](auto row) {
        row("first saves first") << true;
        row("second saves first") << false;
    });
}

void TestDispatchWorkstations::refusedPickGivesNothingBack()
{
    QFETCH(int, engine);
    QFETCH(bool, firstSavesFirst);
    TwoWorkstations f{Engine(engine)};
    const QString number = f.a.editor->Edit2->text();
    QCOMPARE(f.b.editor->Edit2->text(), number);

    // Both pickers show W1; the first workstation takes it while the second one's is open.
    f.pick(f.b, 0, W1, QStringLiteral("螺丝"), [&] { f.pick(f.a, 0, W1, QStringLiteral("螺丝")); });
    QCOMPARE(f.fake.lastText(), QStringLiteral("该托运单已经装车发货，请重新选择！"));
    // The second workstation's settle leaves the first one's pick alone.
    QCOMPARE(statusOf(W1), dispatched);
    QCOMPARE(noteOf(W1), number);
    QCOMPARE(holderOf(W1), f.a.editor->holder());
    QCOMPARE(f.journal(f.b), QStringList());
    QCOMPARE(f.fake.texts().size(), 1);

    // W1 is not offered again; the second workstation loads W3 instead.
    f.search(f.b, 0, QStringLiteral("螺丝"));
    QCOMPARE(f.fake.lastText(), QStringLiteral("没有查询到您需要的数据！"));
    f.pick(f.b, 0, W3, QStringLiteral("钢管"));
    QCOMPARE(holderOf(W3), f.b.editor->holder());

    f.fake.clear();
    Workstation &first = firstSavesFirst ? f.a : f.b;
    Workstation &second = firstSavesFirst ? f.b : f.a;
    const QString secondsWaybill = firstSavesFirst ? W3 : W1;
    f.save(first);
    f.save(second);
    // The later save went under a fresh number and says so; its waybill followed it.
    const QString fresh = notesCarrying(secondsWaybill).value(0);
    QVERIFY(fresh != number);
    QCOMPARE(f.fake.texts(),
             (QStringList{QStringLiteral("新增成功！"),
                          QStringLiteral("新增成功！\n单号已被其他装车发货单占用，本单已存为 ")
                              + fresh}));
    QCOMPARE(notesCarrying(W1), QStringList{firstSavesFirst ? number : fresh});
    QCOMPARE(notesCarrying(W3), QStringList{firstSavesFirst ? fresh : number});
    for (const QString &waybill : {W1, W3}) {
        QCOMPARE(noteOf(waybill), notesCarrying(waybill).value(0));
        QCOMPARE(holderOf(waybill), QString());
    }
    QCOMPARE(statusFaults(), QStringList());
    QVERIFY2(f.fake.unexpected.isEmpty(), qPrintable(f.fake.unexpected.join('\n')));
}

void TestDispatchWorkstations::restartGivesBackOnlyItsOwnPicks_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<int>("killedAt");
    forEachEngine([](auto row) {
        row("killed before the mark") << int(KilledAt::BeforeMark);
        row("killed after the mark") << int(KilledAt::AfterMark);
        row("killed after the row was filled") << int(KilledAt::AfterRowFilled);
    });
}

void TestDispatchWorkstations::restartGivesBackOnlyItsOwnPicks()
{
    QFETCH(int, engine);
    QFETCH(int, killedAt);
    TwoWorkstations f{Engine(engine)};
    const QString number = f.a.editor->Edit2->text();
    const QString holder = f.a.editor->holder();

    // The first workstation's pick of W1 as far as it got: journal, mark, row.
    f.use(f.a);
    if (KilledAt(killedAt) == KilledAt::AfterRowFilled) {
        f.pick(f.a, 0, W1, QStringLiteral("螺丝"));
    } else {
        QVERIFY_SQL(dispatchscratch::journal(dbhouse->bdado, {{0, number, W1, QString(), holder}}));
        if (KilledAt(killedAt) == KilledAt::AfterMark)
            QVERIFY(dispatchnote::markWaybillDispatched(dbhouse->adoacccon, W1, number, holder));
    }
    f.a.editor.reset(); // killed: no close, no save

    // The second workstation, same operator and number, picks W1 while it is in stock; the
    // dead editor's mark keeps it from being offered.
    const bool pickedElsewhere = KilledAt(killedAt) == KilledAt::BeforeMark;
    if (pickedElsewhere) {
        f.pick(f.b, 0, W1, QStringLiteral("螺丝"));
        QCOMPARE(holderOf(W1), f.b.editor->holder());
    } else {
        f.search(f.b, 0, QStringLiteral("螺丝"));
        QCOMPARE(f.fake.lastText(), QStringLiteral("没有查询到您需要的数据！"));
    }

    // The restart settles the dead editor's picks: only those it still holds go back.
    f.start(f.a);
    QCOMPARE(f.journal(f.a), QStringList());
    QVERIFY(f.a.editor->holder() != holder);
    if (pickedElsewhere) {
        QCOMPARE(statusOf(W1), dispatched);
        QCOMPARE(noteOf(W1), number);
        QCOMPARE(holderOf(W1), f.b.editor->holder());
        f.fake.clear();
        f.save(f.b);
        QCOMPARE(f.fake.texts(), QStringList{QStringLiteral("新增成功！")});
        QCOMPARE(notesCarrying(W1), QStringList{number});
    } else {
        QCOMPARE(statusOf(W1), inStock);
        QCOMPARE(holderOf(W1), QString());
    }
    f.use(f.b);
    QCOMPARE(statusFaults(), QStringList());
}

void TestDispatchWorkstations::saveTakesNoWaybillHeldByAnotherEditor()
{
    QFETCH(int, engine);
    TwoWorkstations f{Engine(engine)};
    const QString number = f.a.editor->Edit2->text();
    f.pick(f.a, 0, W1, QStringLiteral("螺丝"));
    // A row of the second workstation names W1 without holding it: the same proposed number
    // gives it no claim.
    f.use(f.b);
    Query q(&dbhouse->bdado, QStringLiteral("foreignRow"));
    q.setSql(QStringLiteral("update x_fhmxbls set hwmc='螺丝', tydjh= :w "
                            "where iid=(select min(iid) from x_fhmxbls)"));
    q.setText(QStringLiteral("w"), W1);
    QVERIFY_SQL(q.execute());
    f.save(f.b);
    QVERIFY(f.fake.boxes.last().icon == ui::Icon::Critical);
    QVERIFY(f.fake.lastText().contains(W1));
    QCOMPARE(serverCount(QStringLiteral("x_fhhzb")), 0);
    QCOMPARE(holderOf(W1), f.a.editor->holder());

    f.fake.clear();
    f.save(f.a);
    QCOMPARE(f.fake.texts(), QStringList{QStringLiteral("新增成功！")});
    QCOMPARE(notesCarrying(W1), QStringList{number});
}

void TestDispatchWorkstations::storedNoteSavedElsewhereIsNotReplaced_data()
{
    QTest::addColumn<int>("engine");
    // Which workstation saves first; the other one opened the note before that save.
    QTest::addColumn<bool>("secondSavesFirst");
    QTest::addColumn<int>("finish");
    forEachEngine([](auto row) {
        row("first saves, second saves") << false << int(Finish::SaveThenClose);
        row("second saves, first saves") << true << int(Finish::SaveThenClose);
        row("first saves, second closes") << false << int(Finish::Close);
        row("second saves, first closes after No") << true << int(Finish::CloseAfterNo);
    });
}

// Both workstations open the stored note with W1. One of them loads W3, takes W1 off and is told
// "修改成功！". The other one loads W2 and changes a cost; its save and its close store nothing,
// and once it is closed only its own W2 has gone back. Opened again, the note saves.
void TestDispatchWorkstations::storedNoteSavedElsewhereIsNotReplaced()
{
    QFETCH(int, engine);
    QFETCH(bool, secondSavesFirst);
    QFETCH(int, finish);
    TwoWorkstations f{Engine(engine)};
    const QString note = QStringLiteral("FH250101070001");
    storeNote(note, daysAgo(1), "京A12345", "赵师傅", "138", 5, {W1});
    f.openStoredNote(f.a);
    f.openStoredNote(f.b);
    Workstation &saver = secondSavesFirst ? f.b : f.a;
    Workstation &late = secondSavesFirst ? f.a : f.b;

    f.pick(saver, 1, W3, QStringLiteral("钢管"));
    f.deleteRow(saver, 0);
    f.fake.clear();
    f.save(saver);
    QCOMPARE(f.fake.texts(), QStringList{QStringLiteral("修改成功！")});
    const QString saved = versionOf(note);
    const QString refusal = changedText(note);
    QCOMPARE(refusal,
             QStringLiteral("装车发货单“FH250101070001”在本窗口打开后已被其他工作站修改并保存"
                            "（操作员：张三，时间：%1），本次保存没有写入，以免覆盖对方的修改。"
                            "请关闭本窗口，在列表中重新查询后再处理。")
                 .arg(openServer(QStringLiteral("select saved_at from x_fhhzb"), QString())
                          ->toDateTime(QStringLiteral("saved_at"))
                          .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));

    f.pick(late, 1, W2, QStringLiteral("轴承"));
    late.editor->Edit5->setText(QStringLiteral("50"));
    // What the other workstation saved stays, and the late one's rows and pick stay as they are.
    auto nothingWritten = [&] {
        QCOMPARE(notesCarrying(W3), QStringList{note});
        QCOMPARE(notesCarrying(W1), QStringList());
        QCOMPARE(statusOf(W1), inStock);
        QCOMPARE(costOf(note), QStringLiteral("5"));
        QCOMPARE(versionOf(note), saved);
        QCOMPARE(noteOf(W2), note);
        QCOMPARE(holderOf(W2), late.editor->holder());
        f.use(late);
        QCOMPARE(localColumn(QStringLiteral("select tydjh from x_fhmxbls where tydjh<>djh "
                                            "order by iid"),
                             QStringLiteral("tydjh")),
                 (QStringList{W1, W2}));
        QVERIFY(late.editor->isVisible());
        QCOMPARE(late.editor->Edit5->text(), QStringLiteral("50"));
    };
    f.fake.clear();
    QStringList told;
    if (Finish(finish) == Finish::SaveThenClose) {
        f.save(late);
        QVERIFY(f.fake.boxes.last().icon == ui::Icon::Critical);
        nothingWritten();
        told.append(refusal);
    } else if (Finish(finish) == Finish::CloseAfterNo) {
        f.fake.answer(ui::mrNo);
        f.close(late);
        nothingWritten();
        told.append(closeQuestion(refusal));
    }
    f.fake.answer(ui::mrYes);
    f.close(late);
    told.append(closeQuestion(refusal));
    QCOMPARE(f.fake.texts(), told);
    QVERIFY(!late.editor->isVisible());
    QCOMPARE(notesCarrying(W3), QStringList{note});
    QCOMPARE(statusOf(W1), inStock);
    QCOMPARE(statusOf(W2), inStock);
    QCOMPARE(holderOf(W2), QString());
    QCOMPARE(costOf(note), QStringLiteral("5"));
    QCOMPARE(versionOf(note), saved);
    QCOMPARE(f.journal(late), QStringList());
    QCOMPARE(statusFaults(), QStringList());

    // Opened again, the note shows what the other workstation saved, and saves.
    f.start(late);
    f.openStoredNote(late);
    QCOMPARE(localColumn(QStringLiteral("select tydjh from x_fhmxbls where tydjh<>djh"),
                         QStringLiteral("tydjh")),
             QStringList{W3});
    late.editor->Edit5->setText(QStringLiteral("50"));
    f.fake.clear();
    f.save(late);
    QCOMPARE(f.fake.texts(), QStringList{QStringLiteral("修改成功！")});
    QCOMPARE(costOf(note), QStringLiteral("50"));
    QCOMPARE(notesCarrying(W3), QStringList{note});
    QVERIFY2(f.fake.unexpected.isEmpty(), qPrintable(f.fake.unexpected.join('\n')));
}

void TestDispatchWorkstations::pickOverlappingAPickUnderTheSameNumber()
{
    if (!postgresAvailable())
        QSKIP("needs the PostgreSQL test server");
    TwoWorkstations f(Engine::PostgreSQL);
    const QString number = f.a.editor->Edit2->text();
    std::unique_ptr<OverlappingTransaction> other;
    // The second workstation's pick of W1 under the same number, marked and not yet committed
    // when the first one confirms its own.
    f.pick(f.a, 0, W1, QStringLiteral("螺丝"), [&] {
        other = std::make_unique<OverlappingTransaction>(
            dbhouse->adoacccon.params(), [&](Connection &connection) {
                Query q(&connection, QStringLiteral("other"));
                q.setSql(QStringLiteral("update x_tyb set hwzt='已发货', fhdh= :n, "
                                        "dispatch_holder='other-editor' where djh= :w "
                                        "and hwzt='在库'"));
                q.setText(QStringLiteral("n"), number);
                q.setText(QStringLiteral("w"), W1);
                q.execute();
            });
    });
    QVERIFY(other);
    QVERIFY(other->finish());
    QVERIFY2(other->error().isEmpty(), qPrintable(other->error()));
    QCOMPARE(f.fake.lastText(), QStringLiteral("该托运单已经装车发货，请重新选择！"));
    QCOMPARE(noteOf(W1), number);
    QCOMPARE(holderOf(W1), QStringLiteral("other-editor"));
    QCOMPARE(f.journal(f.a), QStringList());
}

void TestDispatchWorkstations::saveOverlappingASaveOfTheSameNote_data()
{
    QTest::addColumn<bool>("byClose");
    QTest::newRow("saved") << false;
    QTest::newRow("closed") << true;
}

// The other workstation's save of the note, which it opened at the same version, is not yet
// committed when this one saves or closes: this one waits its turn, then stores nothing.
void TestDispatchWorkstations::saveOverlappingASaveOfTheSameNote()
{
    if (!postgresAvailable())
        QSKIP("needs the PostgreSQL test server");
    QFETCH(bool, byClose);
    TwoWorkstations f(Engine::PostgreSQL);
    const QString note = QStringLiteral("FH250101070001");
    storeNote(note, daysAgo(1), "京A12345", "赵师傅", "138", 5, {W1});
    f.openStoredNote(f.a);
    f.pick(f.a, 1, W3, QStringLiteral("钢管"));
    f.a.editor->Edit5->setText(QStringLiteral("50"));

    // The other workstation's save, as its editor stores the note with another plate.
    const qint64 iid = serverValue(QStringLiteral("select iid from x_fhhzb"), "iid").toLongLong();
    const ConnectionParams otherLocal = f.b.house->bdado.params();
    OverlappingTransaction other(f.a.house->adoacccon.params(), [&](Connection &server) {
        Connection local(QStringLiteral("otherLocal"));
        local.open(otherLocal);
        DispatchNoteHeader header;
        header.djh = note;
        header.drq = daysAgo(1);
        header.toaddr = QStringLiteral("广州");
        header.cphm = QStringLiteral("沪B67890");
        DispatchRow row;
        row.djh = note;
        row.tydjh = W1;
        row.hwmc = QStringLiteral("螺丝");
        dispatchnote::StoreOptions options;
        options.opened = {iid, 0};
        const SaveInputs inputs{server, QStringLiteral("08"), QStringLiteral("李四"), {}};
        dispatchnote::storeNote(inputs, local, header, {row}, options);
    });
    f.fake.clear();
    if (byClose) {
        f.fake.answer(ui::mrYes);
        f.close(f.a);
    } else {
        f.save(f.a);
    }
    QVERIFY(other.finish());
    QVERIFY2(other.error().isEmpty(), qPrintable(other.error()));
    const QString refusal = changedText(note);
    QVERIFY(refusal.contains(QStringLiteral("李四")));
    QCOMPARE(f.fake.texts(), QStringList{byClose ? closeQuestion(refusal) : refusal});
    if (byClose)
        QCOMPARE(f.fake.defaultAnswer(0), int(ui::mrNo));
    QCOMPARE(serverValue(QStringLiteral("select cphm from x_fhhzb"), "cphm").toString(),
             QStringLiteral("沪B67890"));
    QCOMPARE(costOf(note), QStringLiteral("0"));
    QCOMPARE(versionOf(note), QStringLiteral("1"));
    QCOMPARE(notesCarrying(W1), QStringList{note});
    QCOMPARE(notesCarrying(W3), QStringList());
    // Refused, the editor keeps its pick; closed, it gave it back.
    QCOMPARE(statusOf(W3), byClose ? inStock : dispatched);
    QCOMPARE(f.a.editor->isVisible(), !byClose);
}

void TestDispatchWorkstations::storedNoteDeletedAndItsNumberRedrawn_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<int>("elsewhere");
    QTest::addColumn<int>("ending");
    forEachEngine([&](auto row) {
        row("not deleted, saved") << int(Elsewhere::Nothing) << int(Ending::Save);
        row("redrawn, saved") << int(Elsewhere::DeletedAndRedrawn) << int(Ending::Save);
        row("redrawn, closed") << int(Elsewhere::DeletedAndRedrawn) << int(Ending::Close);
        row("redrawn, closed without rows")
            << int(Elsewhere::DeletedAndRedrawn) << int(Ending::CloseWithoutRows);
        row("its waybill redrawn, saved")
            << int(Elsewhere::DeletedAndW1Redrawn) << int(Ending::Save);
    });
}

// The first workstation holds the stored note under the number both editors drew and loads W3.
// The other one deletes the note from its list and stores a new one under that number. The
// first one's save and close store nothing: the other's note stays as it is, and once the first
// editor is closed its W3 is back in stock.
void TestDispatchWorkstations::storedNoteDeletedAndItsNumberRedrawn()
{
    QFETCH(int, engine);
    QFETCH(int, elsewhere);
    QFETCH(int, ending);
    TwoWorkstations f{Engine(engine)};
    const QString note = f.a.editor->Edit2->text();
    QCOMPARE(f.b.editor->Edit2->text(), note);
    storeNote(note, daysAgo(1), "京A12345", "赵师傅", "138", 5, {W1});
    f.openStoredNote(f.a);
    f.pick(f.a, 1, W3, QStringLiteral("钢管"));

    const QString othersWaybill = Elsewhere(elsewhere) == Elsewhere::DeletedAndW1Redrawn ? W1 : W2;
    if (Elsewhere(elsewhere) != Elsewhere::Nothing) {
        f.use(f.b);
        dispatchnote::deleteNote(dbhouse->adoacccon, note);
        f.pick(f.b,
               0,
               othersWaybill,
               othersWaybill == W1 ? QStringLiteral("螺丝") : QStringLiteral("轴承"));
        f.save(f.b);
        QCOMPARE(notesCarrying(othersWaybill), QStringList{note});
    }
    const QVariant storedRow
        = serverValue(QStringLiteral("select iid from x_fhhzb where djh= :p"), "iid", note);

    f.fake.clear();
    if (Elsewhere(elsewhere) == Elsewhere::Nothing) {
        f.save(f.a);
        QCOMPARE(f.fake.texts(), QStringList{QStringLiteral("修改成功！")});
        QCOMPARE(notesCarrying(W1), QStringList{note});
        QCOMPARE(notesCarrying(W3), QStringList{note});
        QCOMPARE(serverValue(QStringLiteral("select iid from x_fhhzb where djh= :p"), "iid", note),
                 storedRow);
        QCOMPARE(statusFaults(), QStringList());
        return;
    }

    const QString refusal = deletedText(note);
    QCOMPARE(refusal,
             QStringLiteral("装车发货单“%1”在本窗口打开后已被其他工作站删除，本次保存没有写入。"
                            "请关闭本窗口，在列表中重新查询后再处理。")
                 .arg(note));
    QStringList told;
    if (Ending(ending) == Ending::Save) {
        f.save(f.a);
        told.append(refusal);
        // A refused save keeps the boxes, the rows and the first workstation's pick.
        f.use(f.a);
        QCOMPARE(f.a.editor->Edit2->text(), note);
        QCOMPARE(localColumn(QStringLiteral("select tydjh from x_fhmxbls where tydjh<>djh "
                                            "order by iid"),
                             QStringLiteral("tydjh")),
                 (QStringList{W1, W3}));
        QCOMPARE(holderOf(W3), f.a.editor->holder());
        QCOMPARE(noteOf(W3), note);
    } else if (Ending(ending) == Ending::CloseWithoutRows) {
        f.deleteRow(f.a, 0);
        f.deleteRow(f.a, 0);
        told << QStringLiteral("删除成功！") << QStringLiteral("删除成功！");
    }
    f.fake.answer(ui::mrYes);
    f.close(f.a);
    told.append(closeQuestion(refusal));
    QCOMPARE(f.fake.texts(), told);
    QVERIFY(!f.a.editor->isVisible());

    // The other workstation's note is the row it stored, with its waybill alone.
    QCOMPARE(serverValue(QStringLiteral("select iid from x_fhhzb where djh= :p"), "iid", note),
             storedRow);
    QCOMPARE(serverColumn(QStringLiteral("select tydjh from x_fhmxb"), QStringLiteral("tydjh")),
             QStringList{othersWaybill});
    QCOMPARE(noteOf(othersWaybill), note);
    QCOMPARE(statusOf(W3), inStock);
    QCOMPARE(holderOf(W3), QString());
    if (othersWaybill != W1)
        QCOMPARE(statusOf(W1), inStock);
    QCOMPARE(f.journal(f.a), QStringList());
    QCOMPARE(statusFaults(), QStringList());
}

void TestDispatchWorkstations::saveOverlappingADeleteAndRedrawOfItsNote()
{
    if (!postgresAvailable())
        QSKIP("needs the PostgreSQL test server");
    TwoWorkstations f(Engine::PostgreSQL);
    const QString note = f.a.editor->Edit2->text();
    storeNote(note, daysAgo(1), "京A12345", "赵师傅", "138", 5, {W1});
    f.openStoredNote(f.a);
    // Another workstation deletes the note and stores a new one with W2 under its number, not
    // yet committed when the first one saves: the save waits its turn, then finds the note it
    // opened gone and stores nothing.
    OverlappingTransaction other(f.a.house->adoacccon.params(), [&](Connection &connection) {
        Query q(&connection, QStringLiteral("other"));
        for (const char *sql : {"delete from x_fhmxb where djh= :n",
                                "delete from x_fhhzb where djh= :n",
                                "update x_tyb set hwzt='在库', fhdh='' where djh= :w1",
                                "insert into x_fhhzb (djh, cphm) values (:n, '沪B67890')",
                                "insert into x_fhmxb (djh, tydjh, hwmc) values (:n, :w2, '轴承')",
                                "update x_tyb set hwzt='已发货', fhdh= :n where djh= :w2"}) {
            const QString statement = QString::fromUtf8(sql);
            q.setSql(statement);
            if (statement.contains(QLatin1String(":n")))
                q.setText(QStringLiteral("n"), note);
            if (statement.contains(QLatin1String(":w1")))
                q.setText(QStringLiteral("w1"), W1);
            if (statement.contains(QLatin1String(":w2")))
                q.setText(QStringLiteral("w2"), W2);
            q.execute();
        }
    });
    f.save(f.a);
    QVERIFY(other.finish());
    QVERIFY2(other.error().isEmpty(), qPrintable(other.error()));
    QCOMPARE(f.fake.texts(), QStringList{deletedText(note)});
    QCOMPARE(notesCarrying(W1), QStringList());
    QCOMPARE(notesCarrying(W2), QStringList{note});
    QCOMPARE(serverValue(QStringLiteral("select cphm from x_fhhzb where djh= :p"), "cphm", note)
                 .toString(),
             QStringLiteral("沪B67890"));
    QCOMPARE(statusFaults(), QStringList());
}

void TestDispatchWorkstations::returnFlagSetElsewhereAfterOpening_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<bool>("typedRow");    // the flag is set on a row typed by hand, not W1's
    QTest::addColumn<bool>("overlapping"); // not yet committed when the editor saves
    forEachEngine([](auto row) {
        row("typed row") << true << false;
        row("typed row, flag still in its transaction") << true << true;
        row("waybill's row") << false << false;
    });
}

// The first workstation holds the stored note, with W1's row and a row typed by hand, when the
// second one records a receipt returned for one of its rows. The note's save keeps the flag of
// W1's row; a typed row's flag it would write back from its own copy, so that flag moves the
// note's version and the save is refused, nothing written. Opened again, the note saves.
void TestDispatchWorkstations::returnFlagSetElsewhereAfterOpening()
{
    QFETCH(bool, typedRow);
    QFETCH(bool, overlapping);
    TwoWorkstations f(currentEngine());
    const QString note = QStringLiteral("FH250101070001");
    storeNote(note, daysAgo(1), "京A12345", "赵师傅", "138", 5, {W1});
    f.env.exec(QStringLiteral("insert into x_fhmxb (djh,drq,hwmc,yfje,tydjh) values ('%1',"
                              "(select drq from x_fhhzb),'散货',10,'%1')")
                   .arg(note));
    const QString flagOf = QStringLiteral("select shf from x_fhmxb where tydjh= :p");
    const QString flagged = typedRow ? note : W1;
    f.openStoredNote(f.a);
    const int opened = versionOf(note).toInt();

    std::optional<OverlappingTransaction> other;
    if (overlapping) {
        const qint64 iid = serverValue(QStringLiteral("select iid from x_fhmxb where tydjh= :p"),
                                       QStringLiteral("iid"),
                                       flagged)
                               .toLongLong();
        other.emplace(f.a.house->adoacccon.params(), [iid](Connection &connection) {
            dispatchnote::setReturnedFlag(otherClerk(connection), {iid}, QStringLiteral("是"));
        });
    } else {
        // The other clerk ticks the row in the receipt returns and sets "是".
        f.use(f.b);
        ListScreen returns(receiptReturns());
        showActive(&returns);
        QCOMPARE(fieldTexts(*returns.list(), QStringLiteral("tydjh")), (QStringList{W1, note}));
        QVERIFY(returns.grid(QStringLiteral("dbgrid1"))->setChecked(typedRow ? 1 : 0, true));
        f.fake.onDialog([](QDialog *d) {
            auto *dialog = qobject_cast<TFormshsz *>(d);
            if (!dialog)
                return int(ui::mrCancel);
            dialog->ComboBox1->setEditText(QStringLiteral("是"));
            return int(ui::mrYes);
        });
        returns.button(QStringLiteral("BitBtn7"))->click();
        QVERIFY(f.fake.boxes.isEmpty());
        QCOMPARE(versionOf(note).toInt(), typedRow ? opened + 1 : opened);
    }

    f.a.editor->Edit5->setText(QStringLiteral("50"));
    f.fake.clear();
    f.save(f.a);
    if (other) {
        QVERIFY(other->finish());
        QVERIFY2(other->error().isEmpty(), qPrintable(other->error()));
    }
    QCOMPARE(serverValue(flagOf, QStringLiteral("shf"), flagged).toString(), QStringLiteral("是"));
    if (!typedRow) {
        QCOMPARE(f.fake.texts(), QStringList{QStringLiteral("修改成功！")});
        QCOMPARE(costOf(note), QStringLiteral("50"));
        QCOMPARE(serverValue(flagOf, QStringLiteral("shf"), note).toString(), QString());
        return;
    }
    QCOMPARE(f.fake.texts(), QStringList{changedText(note)});
    QCOMPARE(costOf(note), QStringLiteral("5"));
    QCOMPARE(versionOf(note).toInt(), opened + 1);
    QCOMPARE(notesCarrying(W1), QStringList{note});

    f.fake.answer(ui::mrYes);
    f.close(f.a);
    f.start(f.a);
    f.openStoredNote(f.a);
    f.a.editor->Edit5->setText(QStringLiteral("50"));
    f.fake.clear();
    f.save(f.a);
    QCOMPARE(f.fake.texts(), QStringList{QStringLiteral("修改成功！")});
    QCOMPARE(costOf(note), QStringLiteral("50"));
    QCOMPARE(serverValue(flagOf, QStringLiteral("shf"), note).toString(), QStringLiteral("是"));
    QCOMPARE(statusFaults(), QStringList());
}

int main(int argc, char *argv[])
{
    QuenlorApplication application(argc, argv);
    TestDispatchWorkstations test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dispatch_workstations.moc"
