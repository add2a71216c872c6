/*
 * Checks that waybill statuses stay consistent when the dispatch editor's worker process is killed
 * partway through editing, and when another workstation's uncommitted pick overlaps a pick, a
 * waybill delete or a save. The kill test starts an external worker program again and again, kills
 * it after a random delay, then opens a fresh editor and checks that no status fault or journal
 * row is left. Each overlap test opens `OverlappingTransaction` with `pickElsewhere`, runs the
 * operation under test, then finishes that transaction and checks which pick won. The overlap
 * tests are skipped unless the PostgreSQL test server is available.
 */
#include "tst_dispatch_fixture.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

using namespace dispatchtest;

namespace {

// Another workstation's pick of the waybill, left uncommitted for a while.
std::function<void(Connection &)> pickElsewhere(const QString &waybill)
{
    // The update matches only while the waybill is still '在库', so it changes nothing if the pick
    // under test got there first. The FH-OTHER note number shows when this pick won.
    return [waybill](Connection &connection) {
        Query q(&connection, QStringLiteral("other"));
        q.setSql("update x_tyb set hwzt='已发货', fhdh='FH-OTHER' where djh= :djh and hwzt='在库'");
        q.setText("djh", waybill);
        q.execute();
    };
}

} // namespace

class TestDispatchRecovery : public QObject
{
    Q_OBJECT
private slots:
    void killedEditorStrandsNoWaybill_data() { addEngineRows(); }
    void killedEditorStrandsNoWaybill();
    void pickOverlappingAnotherPick();
    void waybillDeleteOverlappingAPick();
    void saveOverlappingAPickOfItsWaybill();
};

void TestDispatchRecovery::killedEditorStrandsNoWaybill()
{
    QFETCH(int, engine);
    TestEnvironment env{Engine(engine)};
    logIn();
    seedWaybills(env);
    // W2 names a note that was never stored: in stock here, so every status tells the truth.
    env.exec("update x_tyb set hwzt='在库', fhdh='' where djh='TY250101070002'");
    // Adds waybills TY250101070005 through TY250101070012 with amounts 50 to 120. The number is
    // padded to two digits, so 5 becomes "05".
    for (int i = 5; i <= 12; ++i)
        addWaybill({QStringLiteral("TY2501010700%1").arg(i, 2, 10, QLatin1Char('0')),
                    QStringLiteral("货物%1").arg(i),
                    "华北商行",
                    "010-1",
                    inStock,
                    daysAgo(1),
                    double(i * 10)});
    copyTemplate(env);
    const DatabaseSettings &database = GlobalSettings->database;
    // The worker gets the program folder, engine, SQLite file or database name, port, user and
    // server name. Each run adds its own random seed to these.
    const QStringList arguments{env.programFolder(),
                                database.engine,
                                engine == int(Engine::SQLite) ? database.sqliteFile
                                                              : database.database,
                                QString::number(database.port),
                                database.user,
                                env.serverName()};
    // A fixed seed for each engine makes the kill delays and worker seeds repeat from one run to
    // the next.
    QRandomGenerator random(20261212u + quint32(engine));
    int steps = 0;
    int strandedBeforeRecovery = 0;
    for (int kill = 0; kill < 25; ++kill) {
        QProcess worker;
        worker.start(QStringLiteral(DISPATCH_WORKER),
                     arguments + QStringList{QString::number(random.generate())});
        QVERIFY2(worker.waitForStarted(), qPrintable(worker.errorString()));
        QByteArray output;
        // Waits until the worker prints "ready". If 30 seconds pass with no output, the test fails
        // and shows the worker's standard error.
        while (!output.contains("ready\n")) {
            QVERIFY2(worker.waitForReadyRead(30000), worker.readAllStandardError().constData());
            output += worker.readAllStandardOutput();
        }
        // bounded(10, 300) gives a delay of 10 to 299 ms before the kill.
        QThread::msleep(random.bounded(10, 300));
        worker.kill();
        QVERIFY(worker.waitForFinished(30000));
        output += worker.readAllStandardOutput();
        // Each "step" line the worker printed before it died counts toward the check after the
        // loop.
        steps += int(output.count("step\n"));

        // Waybills the dead editor's rows held count as carried until its start-up recovery.
        strandedBeforeRecovery += int(statusFaults().size());
        TFormxzfhd editor;
        // A new editor's BitBtn1Click must clear whatever the killed worker left. After it there
        // must be no status fault and no dispatch_journal row.
        QVERIFY_SQL(editor.BitBtn1Click());
        const QStringList faults = statusFaults();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
        QCOMPARE(localColumn("select count(*) as n from dispatch_journal", "n"), QStringList{"0"});
    }
    // The kills met the worker at work, not only at its start.
    QVERIFY2(steps > 20, qPrintable(QString::number(steps)));
    qInfo("%d steps, %d waybills left to recovery", steps, strandedBeforeRecovery);
}

void TestDispatchRecovery::pickOverlappingAnotherPick()
{
    if (!postgresAvailable())
        QSKIP("needs the PostgreSQL test server");
    EditorFixture f(Engine::PostgreSQL);
    f.editor->DBGrid2->setCurrentIndex(f.cell(0));
    f.editor->rowModel->setData(f.cell(0), QStringLiteral("螺丝"));
    std::unique_ptr<OverlappingTransaction> other;
    // The other transaction opens while the picker dialog is showing, before its confirm click.
    // The pick of W1 therefore meets an uncommitted update of the same row.
    f.fake.onDialog([&](QDialog *dialog) {
        auto *picker = qobject_cast<TFormdctyd *>(dialog);
        // Another workstation picks the same waybill and has not committed yet.
        other = std::make_unique<OverlappingTransaction>(dbhouse->adoacccon.params(),
                                                         pickElsewhere(W1));
        picker->BitBtn1->click();
        return picker->result();
    });
    QVERIFY(!ui::guarded([&] { f.editor->DBGrid2EditButtonClick(); }));
    QVERIFY(other);
    QVERIFY(other->finish());
    QVERIFY2(other->error().isEmpty(), qPrintable(other->error()));
    // The editor reports the waybill as already dispatched, and W1 stays on FH-OTHER. The row's
    // tydjh keeps the editor's Edit2 text, and no journal row is written.
    QCOMPARE(f.fake.lastText(), QStringLiteral("该托运单已经装车发货，请重新选择！"));
    QCOMPARE(noteOf(W1), QStringLiteral("FH-OTHER"));
    QCOMPARE(f.scratchValue(0, QStringLiteral("tydjh")), f.editor->Edit2->text());
    QCOMPARE(localColumn("select count(*) as n from dispatch_journal", "n"), QStringList{"0"});
}

void TestDispatchRecovery::waybillDeleteOverlappingAPick()
{
    if (!postgresAvailable())
        QSKIP("needs the PostgreSQL test server");
    TestEnvironment env(Engine::PostgreSQL);
    logIn();
    seedWaybills(env);
    // The list's delete reads the notes and then deletes; a pick on another workstation that
    // has marked the waybill but not committed must not lose it its waybill.
    OverlappingTransaction other(dbhouse->adoacccon.params(), pickElsewhere(W3));
    const qint64 iid = serverValue("select iid from x_tyb where djh= :p", "iid", W3).toLongLong();
    QString refusedFor;
    // deleteWaybill returns the note that stops the delete. Here it must wait for the other pick
    // and return FH-OTHER, leaving W3 dispatched.
    QVERIFY_SQL(refusedFor = dispatchnote::deleteWaybill(dbhouse->adoacccon, iid, W3));
    QVERIFY(other.finish());
    QVERIFY2(other.error().isEmpty(), qPrintable(other.error()));
    QCOMPARE(refusedFor, QStringLiteral("FH-OTHER"));
    QCOMPARE(statusOf(W3), dispatched);
}

void TestDispatchRecovery::saveOverlappingAPickOfItsWaybill()
{
    if (!postgresAvailable())
        QSKIP("needs the PostgreSQL test server");
    EditorFixture f(Engine::PostgreSQL);
    const QString note = QStringLiteral("FH250101070001");
    storeNote(note, daysAgo(1), "京A12345", "赵师傅", "138", 5, {W1});
    TFormxzfhd &e = *f.editor;
    f.openStoredNote();
    // Another workstation holding the same note gave W1 back; a third is picking it right now.
    f.givenBackElsewhere(W1);
    {
        OverlappingTransaction other(dbhouse->adoacccon.params(), pickElsewhere(W1));
        e.show();
        e.BitBtn2->click();
        QVERIFY(other.finish());
        QVERIFY2(other.error().isEmpty(), qPrintable(other.error()));
    }
    // The save did not store the note with a waybill the other pick took.
    QVERIFY(f.fake.boxes.last().icon == ui::Icon::Critical);
    QCOMPARE(noteOf(W1), QStringLiteral("FH-OTHER"));
    QCOMPARE(serverColumn("select tydjh from x_fhmxb where djh= :p", "tydjh", note), QStringList());
    // A second save attempt names FH-OTHER in its message.
    e.BitBtn2->click();
    QVERIFY(f.fake.lastText().contains(QStringLiteral("FH-OTHER")));
}

int main(int argc, char *argv[])
{
    QuenlorApplication application(argc, argv);
    TestDispatchRecovery test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dispatch_recovery.moc"
