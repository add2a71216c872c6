// The stress tool's clerk at the dispatch editor: a save or close refused because another
// workstation changed or deleted the note meanwhile ends with the note closed (and opened
// again), so no waybill stays held by an editor that is gone and no saved change is undone; the
// workstation's save log tells what each save opened and stored.

#include "dispatcheditor.h"
#include "freight/dispatchediting.h"
#include "tst_dispatch_fixture.h"

#include <QTemporaryDir>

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
        for (const char *workstation : {"ws0", "ws1"})
            QDir(logs.path()).mkpath(QLatin1String(workstation));
        a = std::make_unique<DispatchEditorSteps>(
            inputsOf(*dbhouse), dbhouse->bdado, "京A1", m_savesOfA);
        b = std::make_unique<DispatchEditorSteps>(
            inputsOf(*m_secondHouse), m_secondHouse->bdado, "京A2", m_savesOfB);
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
        editor.openStoredNote(
            serverValue(QStringLiteral("select iid from x_fhhzb where djh= :p"), "iid", note)
                .toLongLong());
    }

    TestEnvironment env;
    QTemporaryDir logs;
    std::unique_ptr<DispatchEditorSteps> a, b;

private:
    static SaveInputs inputsOf(Tdbhouse &house)
    {
        return {house.adoacccon, CurrentOperatorId, CurrentOperatorName, QDate::currentDate()};
    }

    std::unique_ptr<Tdbhouse> m_secondHouse;
    SaveLog m_savesOfA{logs.filePath(QStringLiteral("ws0/saves0.log"))};
    SaveLog m_savesOfB{logs.filePath(QStringLiteral("ws1/saves0.log"))};
};

// A save as the logs tell it: "kind opened-iid/version -> stored-iid/version", "... -> nothing"
// or "... -> ?" (cut short).
QString told(const RecordedSave &save)
{
    const QString outcome
        = save.outcome == RecordedSave::Outcome::Stored
              ? QStringLiteral("%1/%2").arg(save.stored.iid).arg(save.stored.version)
          : save.outcome == RecordedSave::Outcome::Nothing ? QStringLiteral("nothing")
                                                           : QStringLiteral("?");
    return QStringLiteral("%1 %2/%3 -> %4")
        .arg(save.kind)
        .arg(save.opened.iid)
        .arg(save.opened.version)
        .arg(outcome);
}

} // namespace

class TestDispatchStressClerk : public QObject
{
    Q_OBJECT
private slots:
    void saveRefusedForAChangeElsewhereReopensTheNote_data() { addEngineRows(); }
    void saveRefusedForAChangeElsewhereReopensTheNote();
    void closeAfterTheNoteWasDeletedAndItsNumberRedrawn_data();
    void closeAfterTheNoteWasDeletedAndItsNumberRedrawn();
};

// Both clerks open the stored note; the second one loads W3 and saves. The first one, which
// loaded W2, is refused, closes (W2 goes back, W3 stays) and opens the note again as it is
// stored now, and then saves it.
void TestDispatchStressClerk::saveRefusedForAChangeElsewhereReopensTheNote()
{
    TwoClerks f(currentEngine());
    const QString note = QStringLiteral("FH250101070001");
    storeNote(note, daysAgo(1), "京A12345", "赵师傅", "138", 5, {W1});
    const qint64 iid
        = serverValue(QStringLiteral("select iid from x_fhhzb where djh= :p"), "iid", note)
              .toLongLong();
    f.openStoredNote(*f.a, note);
    f.openStoredNote(*f.b, note);
    QVERIFY(f.pick(*f.a, 1, W2));
    QVERIFY(f.pick(*f.b, 1, W3));
    QVERIFY_SQL(f.b->save());
    QVERIFY(!f.b->holdsStoredNote());

    QVERIFY_EXCEPTION_THROWN(f.a->save(), DocumentChanged);
    QVERIFY(f.a->holdsStoredNote());
    QCOMPARE(
        localColumn(QStringLiteral("select tydjh from x_fhmxbls where tydjh<>djh order by iid"),
                    QStringLiteral("tydjh")),
        (QStringList{W1, W3}));
    QCOMPARE(statusOf(W2), inStock);
    QCOMPARE(holderOf(W2), QString());
    QCOMPARE(notesCarrying(W3), QStringList{note});
    QVERIFY_SQL(f.a->save());
    QCOMPARE(notesCarrying(W1), QStringList{note});
    QCOMPARE(notesCarrying(W3), QStringList{note});
    QCOMPARE(statusFaults(), QStringList());

    // The logs: each save that was told "saved" opened the version the one before it stored.
    QStringList saves;
    for (const RecordedSave &save : readSaveLogs(f.logs.path())) {
        if (save.opened.iid == iid)
            saves.append(told(save));
    }
    const QString n = QString::number(iid);
    QCOMPARE(saves,
             (QStringList{"x_fhhzb " + n + "/0 -> nothing", // the refused save
                          "x_fhhzb " + n + "/0 -> nothing", // its close, refused too
                          "x_fhhzb " + n + "/2 -> " + n + "/3",
                          "x_fhhzb " + n + "/3 -> " + n + "/4",
                          "x_fhhzb " + n + "/0 -> " + n + "/1",
                          "x_fhhzb " + n + "/1 -> " + n + "/2"}));
}

void TestDispatchStressClerk::closeAfterTheNoteWasDeletedAndItsNumberRedrawn_data()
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
// The first close stores nothing and gives back only its own pick; the second stores its note.
void TestDispatchStressClerk::closeAfterTheNoteWasDeletedAndItsNumberRedrawn()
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
    QCOMPARE(serverCount(QStringLiteral("x_fhhzb")), 0);
    QCOMPARE(statusOf(W3), inStock);
    QVERIFY_SQL(f.b->closeAndStartAgain());
    QCOMPARE(notesCarrying(W1), QStringList{note});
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
