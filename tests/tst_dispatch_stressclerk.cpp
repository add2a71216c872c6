// The stress tool's clerk at the dispatch editor: a close refused because of a waybill that
// another workstation took meanwhile ends with that row deleted and the note closed, so no
// waybill stays held by an editor that is gone.

#include "dispatcheditor.h"
#include "freight/dispatchediting.h"
#include "tst_dispatch_fixture.h"

using namespace dispatchtest;

namespace {

// Two workstations under one operator code, each with its own data module and the tool's
// editor steps on it.
class TwoClerks
{
public:
    explicit TwoClerks(Engine engine)
        : env(engine)
    {
        logIn();
        seedWaybills(env);
        // W2 names a note that was never stored: in stock here, so every status tells the truth.
        env.exec("update x_tyb set hwzt='在库', fhdh='' where djh='TY250101070002'");
        m_secondHouse = openSecondWorkstation(env);
        a = std::make_unique<DispatchEditorSteps>(inputsOf(*dbhouse), dbhouse->bdado, "京A1");
        b = std::make_unique<DispatchEditorSteps>(
            inputsOf(*m_secondHouse), m_secondHouse->bdado, "京A2");
        a->start();
        b->start();
    }

    // The picker's row of the waybill taken onto the editor's row.
    bool pick(DispatchEditorSteps &editor, int row, const QString &waybill)
    {
        Query picker(&dbhouse->adoacccon, QStringLiteral("picker"));
        picker.setSql(QStringLiteral("select * from x_tyb where djh= :djh"));
        picker.setText(QStringLiteral("djh"), waybill);
        picker.open();
        return editor.pick(
            row, dispatchediting::pickedRow(picker), picker.text(QStringLiteral("fhdh")));
    }

    // The list's change command on the stored note.
    void openStoredNote(DispatchEditorSteps &editor, const QString &note)
    {
        DispatchNoteHeader header;
        header.djh = note;
        header.drq = daysAgo(1);
        const qint64 iid
            = serverValue(QStringLiteral("select iid from x_fhhzb where djh= :p"), "iid", note)
                  .toLongLong();
        editor.openStoredNote(header, iid);
    }

    TestEnvironment env;
    std::unique_ptr<DispatchEditorSteps> a, b;

private:
    static SaveInputs inputsOf(Tdbhouse &house)
    {
        return {house.adoacccon, CurrentOperatorId, CurrentOperatorName, QDate::currentDate()};
    }

    std::unique_ptr<Tdbhouse> m_secondHouse;
};

} // namespace

class TestDispatchStressClerk : public QObject
{
    Q_OBJECT
private slots:
    void closeRefusedForAWaybillHeldUnderTheSameNumber_data();
    void closeRefusedForAWaybillHeldUnderTheSameNumber();
};

void TestDispatchStressClerk::closeRefusedForAWaybillHeldUnderTheSameNumber_data()
{
    QTest::addColumn<int>("engine");
    // The first workstation also loaded W3 onto the note it holds.
    QTest::addColumn<bool>("withW3");
    forEachEngine([](auto row) {
        row("its only row") << false;
        row("beside another pick") << true;
    });
}

// The first workstation holds the stored note; another one deletes the note from its list and
// picks its waybill under the same number, which its editor drew before the note was stored.
// The first close is refused for that waybill; the clerk deletes its row and closes again.
void TestDispatchStressClerk::closeRefusedForAWaybillHeldUnderTheSameNumber()
{
    QFETCH(int, engine);
    QFETCH(bool, withW3);
    TwoClerks f{Engine(engine)};
    const QString note = f.b->note();
    storeNote(note, daysAgo(1), "京A12345", "赵师傅", "138", 5, {W1});
    f.openStoredNote(*f.a, note);
    if (withW3)
        QVERIFY(f.pick(*f.a, 1, W3));
    dispatchnote::deleteNote(dbhouse->adoacccon, note);
    QVERIFY(f.pick(*f.b, 0, W1));
    QCOMPARE(holderOf(W1), f.b->holder());

    QVERIFY_SQL(f.a->closeAndStartAgain());
    QCOMPARE(holderOf(W1), f.b->holder());
    QCOMPARE(notesCarrying(W3), withW3 ? QStringList{note} : QStringList());
    QVERIFY_SQL(f.b->closeAndStartAgain());
    // The second close went under a fresh number when the first one stored the note.
    const QStringList w1Notes = notesCarrying(W1);
    QCOMPARE(w1Notes.size(), 1);
    QCOMPARE(w1Notes.first() == note, !withW3);
    QCOMPARE(holderOf(W1), QString());
    QCOMPARE(holderOf(W3), QString());
    QCOMPARE(statusFaults(), QStringList());
}

int main(int argc, char *argv[])
{
    QuenlorApplication application(argc, argv);
    TestDispatchStressClerk test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dispatch_stressclerk.moc"
