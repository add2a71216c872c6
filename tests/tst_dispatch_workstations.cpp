// Two workstations logged in under one operator code show the same proposed dispatch-note
// number. Each has its own server connection and local database; whatever the order of their
// picks, refusals, saves and crashes, a waybill ends on at most one stored note.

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

    // Both workstations hold the stored note `note` with W1; the second one loads W3, takes W1
    // off and saves: W1 is back in stock while the first one still shows it.
    void givenBackWhileShown(const QString &note)
    {
        storeNote(note, daysAgo(1), "京A12345", "赵师傅", "138", 5, {W1});
        openStoredNote(a);
        openStoredNote(b);
        pick(b, 1, W3, QStringLiteral("钢管"));
        deleteRow(b, 0);
        save(b);
        fake.clear();
    }

    TestEnvironment env;
    FakePrompter fake;
    Workstation a, b;

private:
    std::unique_ptr<Tdbhouse> m_secondHouse;
};

QString idOf(const QString &waybill)
{
    return serverValue(QStringLiteral("select iid from x_tyb where djh= :p"),
                       QStringLiteral("iid"),
                       waybill)
        .toString();
}

// What became of W1 after the other workstation gave it back.
enum class Meanwhile { PickedOntoASecondRow, Deleted };

// What another workstation did to the stored note while the first one had it open for change.
enum class Elsewhere { Nothing, DeletedAndRedrawn, DeletedAndW1Redrawn };
// How the first workstation finishes: "保存", "返回" (the close-time save), or "返回" after it
// took every row off.
enum class Finish { Save, Close, CloseWithoutRows };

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
    void storedNoteOpenTwiceStrandsNoWaybill_data() { addEngineRows(); }
    void storedNoteOpenTwiceStrandsNoWaybill();
    void pickOverlappingAPickUnderTheSameNumber();
    void storedNoteOpenTwiceRefusesWhatWasGivenBack_data();
    void storedNoteOpenTwiceRefusesWhatWasGivenBack();
    void saveOverlappingTheDeleteOfAGivenBackWaybill();
    void storedNoteDeletedAndItsNumberRedrawn_data();
    void storedNoteDeletedAndItsNumberRedrawn();
    void saveOverlappingADeleteAndRedrawOfItsNote();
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

void TestDispatchWorkstations::storedNoteOpenTwiceStrandsNoWaybill()
{
    QFETCH(int, engine);
    TwoWorkstations f{Engine(engine)};
    const QString note = QStringLiteral("FH250101070001");
    storeNote(note, daysAgo(1), "京A12345", "赵师傅", "138", 5, {W1});
    f.openStoredNote(f.a);
    f.openStoredNote(f.b);
    // The second workstation loads W3 onto the note and saves it; the first one saves the
    // note as it shows it, without W3: the last save counts, and W3 goes back to stock.
    f.pick(f.b, 1, W3, QStringLiteral("钢管"));
    f.save(f.b);
    QCOMPARE(notesCarrying(W3), QStringList{note});
    f.save(f.a);
    QCOMPARE(f.fake.texts(), (QStringList{"修改成功！", "修改成功！"}));
    QCOMPARE(notesCarrying(W1), QStringList{note});
    QCOMPARE(notesCarrying(W3), QStringList());
    QCOMPARE(statusOf(W3), inStock);
    QCOMPARE(statusFaults(), QStringList());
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

void TestDispatchWorkstations::storedNoteOpenTwiceRefusesWhatWasGivenBack_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<int>("meanwhile");
    QTest::addColumn<int>("namedRow");
    QTest::addColumn<QString>("refusal");
    forEachEngine([](auto row) {
        row("picked onto a second row")
            << int(Meanwhile::PickedOntoASecondRow) << 1
            << QStringLiteral("托运单%1在本发货单上有两行，请删除其中一行！").arg(W1);
        row("deleted") << int(Meanwhile::Deleted) << 0
                       << QStringLiteral("托运单%1已被删除，请先从本发货单中删除这一行！").arg(W1);
    });
}

void TestDispatchWorkstations::storedNoteOpenTwiceRefusesWhatWasGivenBack()
{
    QFETCH(int, engine);
    QFETCH(int, meanwhile);
    QFETCH(int, namedRow);
    QFETCH(QString, refusal);
    TwoWorkstations f{Engine(engine)};
    const QString note = QStringLiteral("FH250101070001");
    f.givenBackWhileShown(note);
    QCOMPARE(statusOf(W1), inStock);
    if (Meanwhile(meanwhile) == Meanwhile::Deleted) {
        QCOMPARE(dispatchnote::deleteWaybill(dbhouse->adoacccon, idOf(W1).toLongLong(), W1),
                 QString());
    } else {
        // The first workstation still shows W1 on its first row and picks it again.
        f.pick(f.a, 1, W1, QStringLiteral("螺丝"));
        QCOMPARE(holderOf(W1), f.a.editor->holder());
    }

    // The note stays as the second workstation stored it until the row is taken off.
    f.save(f.a);
    QCOMPARE(f.fake.texts(), QStringList{refusal});
    QVERIFY(f.fake.boxes.last().icon == ui::Icon::Critical);
    QCOMPARE(notesCarrying(W3), QStringList{note});
    QCOMPARE(notesCarrying(W1), QStringList());

    f.fake.clear();
    f.deleteRow(f.a, namedRow);
    f.close(f.a);
    QCOMPARE(f.fake.texts(), QStringList{QStringLiteral("删除成功！")});
    QVERIFY(!f.a.editor->isVisible());
    // The close stored what the first workstation showed: W1 once, or no row and so no note.
    const bool picked = Meanwhile(meanwhile) == Meanwhile::PickedOntoASecondRow;
    QCOMPARE(notesCarrying(W1), picked ? QStringList{note} : QStringList());
    QCOMPARE(serverCount(QStringLiteral("x_fhhzb")), picked ? 1 : 0);
    QCOMPARE(statusOf(W3), inStock);
    QCOMPARE(holderOf(W1), QString());
    QCOMPARE(statusFaults(), QStringList());
}

void TestDispatchWorkstations::saveOverlappingTheDeleteOfAGivenBackWaybill()
{
    if (!postgresAvailable())
        QSKIP("needs the PostgreSQL test server");
    TwoWorkstations f(Engine::PostgreSQL);
    const QString note = QStringLiteral("FH250101070001");
    f.givenBackWhileShown(note);
    // The waybill list of another workstation deletes W1, not yet committed when the first
    // workstation saves the note that still shows it: the save waits its turn, then refuses.
    OverlappingTransaction other(f.a.house->adoacccon.params(), [](Connection &connection) {
        Query q(&connection, QStringLiteral("other"));
        q.setSql(QStringLiteral("delete from x_tyb where djh= :w and hwzt<>'已发货'"));
        q.setText(QStringLiteral("w"), W1);
        q.execute();
    });
    f.save(f.a);
    QVERIFY(other.finish());
    QVERIFY2(other.error().isEmpty(), qPrintable(other.error()));
    QCOMPARE(f.fake.texts(),
             QStringList{QStringLiteral("托运单%1已被删除，请先从本发货单中删除这一行！").arg(W1)});
    QCOMPARE(notesCarrying(W1), QStringList());
    QCOMPARE(notesCarrying(W3), QStringList{note});
}

void TestDispatchWorkstations::storedNoteDeletedAndItsNumberRedrawn_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<int>("elsewhere");
    QTest::addColumn<int>("finish");
    // Where W1 and W3 end: "N" on the number both editors drew, "F" on a fresh one, "" nowhere.
    QTest::addColumn<QString>("w1On");
    QTest::addColumn<QString>("w3On");
    // The last message, with <F> for the fresh number and <N> for the drawn one.
    QTest::addColumn<QString>("message");
    const QString renumbered = QStringLiteral("单号已被其他装车发货单占用，本单已存为 <F>");
    forEachEngine([&](auto row) {
        row("not deleted, saved") << int(Elsewhere::Nothing) << int(Finish::Save) << "N"
                                  << "N" << QStringLiteral("修改成功！");
        row("redrawn, saved") << int(Elsewhere::DeletedAndRedrawn) << int(Finish::Save) << "F"
                              << "F" << QStringLiteral("新增成功！\n") + renumbered;
        row("redrawn, closed") << int(Elsewhere::DeletedAndRedrawn) << int(Finish::Close) << "F"
                               << "F" << renumbered;
        row("redrawn, closed without rows")
            << int(Elsewhere::DeletedAndRedrawn) << int(Finish::CloseWithoutRows) << ""
            << "" << QStringLiteral("删除成功！");
        row("its waybill redrawn, saved")
            << int(Elsewhere::DeletedAndW1Redrawn) << int(Finish::Save) << "N"
            << ""
            << QStringLiteral("托运单%1已被其他工作站装在同号的装车发货单<N>上，"
                              "请先从本发货单中删除这一行！")
                   .arg(W1);
    });
}

void TestDispatchWorkstations::storedNoteDeletedAndItsNumberRedrawn()
{
    QFETCH(int, engine);
    QFETCH(int, elsewhere);
    QFETCH(int, finish);
    QFETCH(QString, w1On);
    QFETCH(QString, w3On);
    QFETCH(QString, message);
    TwoWorkstations f{Engine(engine)};
    // Both editors drew this number; the note under it was stored before.
    const QString note = f.a.editor->Edit2->text();
    QCOMPARE(f.b.editor->Edit2->text(), note);
    storeNote(note, daysAgo(1), "京A12345", "赵师傅", "138", 5, {W1});
    f.openStoredNote(f.a);
    f.pick(f.a, 1, W3, QStringLiteral("钢管"));

    // The other workstation deletes the note from its list, then stores a new one under the
    // number its editor still shows.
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

    if (Finish(finish) == Finish::Save) {
        f.save(f.a);
    } else {
        if (Finish(finish) == Finish::CloseWithoutRows) {
            f.deleteRow(f.a, 0);
            f.deleteRow(f.a, 0);
        }
        f.close(f.a);
    }

    const QStringList w1Notes = notesCarrying(W1);
    const QStringList w3Notes = notesCarrying(W3);
    const QString fresh = (w1On == "F" ? w1Notes : w3Notes).value(0);
    auto onNote = [&](const QString &where) {
        return where.isEmpty() ? QStringList() : QStringList{where == "N" ? note : fresh};
    };
    QCOMPARE(w1Notes, onNote(w1On));
    QCOMPARE(w3Notes, onNote(w3On));
    if (w1On == "F")
        QVERIFY(fresh != note);
    QCOMPARE(f.fake.lastText(), QString(message).replace("<F>", fresh).replace("<N>", note));
    // The note under the drawn number is still the row it was: replaced in place by the first
    // workstation's ordinary save, untouched when it is the other workstation's.
    QCOMPARE(serverValue(QStringLiteral("select iid from x_fhhzb where djh= :p"), "iid", note),
             storedRow);
    if (Elsewhere(elsewhere) != Elsewhere::Nothing) {
        QCOMPARE(notesCarrying(othersWaybill), QStringList{note});
        QCOMPARE(serverColumn(QStringLiteral("select tydjh from x_fhmxb where djh= :p"),
                              QStringLiteral("tydjh"),
                              note),
                 QStringList{othersWaybill});
    }
    // A refused save keeps the boxes and the rows as they were.
    if (Elsewhere(elsewhere) == Elsewhere::DeletedAndW1Redrawn) {
        f.use(f.a);
        QCOMPARE(f.a.editor->Edit2->text(), note);
        QCOMPARE(localColumn(QStringLiteral("select tydjh from x_fhmxbls where tydjh<>djh "
                                            "order by iid"),
                             QStringLiteral("tydjh")),
                 (QStringList{W1, W3}));
        QCOMPARE(holderOf(W3), f.a.editor->holder());
    } else {
        QCOMPARE(statusFaults(), QStringList());
    }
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
    // yet committed when the first one saves: the save waits its turn, then sees a new note.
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
    const QString fresh = notesCarrying(W1).value(0);
    QVERIFY(!fresh.isEmpty() && fresh != note);
    QCOMPARE(
        f.fake.texts(),
        QStringList{QStringLiteral("新增成功！\n单号已被其他装车发货单占用，本单已存为 ") + fresh});
    QCOMPARE(notesCarrying(W2), QStringList{note});
    QCOMPARE(serverValue(QStringLiteral("select cphm from x_fhhzb where djh= :p"), "cphm", note)
                 .toString(),
             QStringLiteral("沪B67890"));
    QCOMPARE(statusFaults(), QStringList());
}

int main(int argc, char *argv[])
{
    QuenlorApplication application(argc, argv);
    TestDispatchWorkstations test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dispatch_workstations.moc"
