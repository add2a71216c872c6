/*
 * Checks that the invariant checker catches each kind of broken row it is meant to catch.
 * plantFaults walks a fixed table of faults and gives each one its own folder and business
 * database (freshRun). In that database, storeDocuments writes a small consistent set of documents
 * through the same store functions and dispatch editor steps the screens use, and the Checker must
 * find nothing. The fault's plant step then writes faulty rows on its own connection, an optional
 * workstation step follows, and the Checker's findings must match the fault's list exactly. A
 * scope guard drops the throw-away database whether the fault passes, fails or throws.
 */
#include "plant.h"

#include "checker.h"
#include "stress.h"
#include "workstation.h"

#include "common/numbering.h"
#include "common/saveinputs.h"
#include "common/storedrow.h"
#include "data/dbhouse.h"
#include "freight/dispatchediting.h"
#include "platform/error.h"
#include "platform/sql/query.h"

#include <QDir>
#include <QScopeGuard>
#include <QTextStream>

#include <functional>

namespace {

// The consistent documents every planted fault starts from.
struct Documents
{
    // The ddbh number of the stored logistics bill.
    QString bill;
    QString onNote;    // a waybill loaded on the note
    QString withMoney; // a waybill in stock with a receipt
    QString inStock;   // a waybill in stock without receipts
    // The number the dispatch editor gave the note it saved, with onNote as its only picked
    // waybill.
    QString note;
};

// A few documents stored as the screens store them: a logistics bill, three waybills, a
// receipt and a dispatch note picked and saved through the editor's steps.
Documents storeDocuments(const Options &options)
{
    // The session supplies the inputs for every store call below and lives until the function
    // returns.
    WorkstationSession session(options);
    const SaveInputs inputs = session.inputs();
    // Seeded from the run's seed, so the same seed samples the same bill lines, waybills and
    // receipt.
    QRandomGenerator random(options.seed);
    Documents documents;
    documents.bill = storeLogisticsBill(inputs,
                                        sampleBillHeader(NextLogisticsBillNumber(inputs), 0),
                                        sampleBillLines(random),
                                        {})
                         .ddbh;
    // Each waybill takes the next waybill number in turn; the order of the pointers decides which
    // stored waybill plays which role.
    for (QString *waybill : {&documents.onNote, &documents.withMoney, &documents.inStock})
        *waybill = storeWaybill(inputs, sampleWaybill(NextWaybillNumber(inputs), random), {}).djh;
    // Only withMoney gets a receipt, which the receipt faults rely on.
    storeReceipt(inputs, sampleReceipt(inputs, documents.withMoney, random));

    SaveLog saves(saveLogPath(options));
    // The editor's save goes through the save log, so the note's stored version has a recorded
    // save behind it for the version checks.
    DispatchEditorSteps editor(inputs, dbhouse->bdado, QStringLiteral("京B0"), saves);
    editor.start();
    documents.note = editor.note();
    // Loads the onNote waybill's own x_tyb row, which is picked as row 0 together with its fhdh
    // value.
    Query picker(&dbhouse->adoacccon, QStringLiteral("picker"));
    picker.setSql(QStringLiteral("select * from x_tyb where djh= :djh "));
    picker.setText(QStringLiteral("djh"), documents.onNote);
    picker.open();
    editor.pick(0, dispatchediting::pickedRow(picker), picker.text(QStringLiteral("fhdh")));
    picker.close();
    // Until this save the note is not stored; after it, onNote is dispatched on it.
    editor.save();
    editor.close();
    return documents;
}

// Runs one planting statement; :a and :b name documents of the fixture.
void plantRows(Connection &connection,
               const QString &sql,
               const QString &a = QString(),
               const QString &b = QString())
{
    // Only the placeholders the statement names are bound, so one helper serves statements with
    // no, one or two documents.
    Query q(&connection, QStringLiteral("plant"));
    q.setSql(sql);
    if (sql.contains(QStringLiteral(":a")))
        q.setText(QStringLiteral("a"), a);
    if (sql.contains(QStringLiteral(":b")))
        q.setText(QStringLiteral("b"), b);
    q.execute();
}

// A clerk opens the stored note from the list and saves it, as the editor's steps do, recorded
// in the workstation's save log.
void openAndSaveNote(const Options &run, const Documents &documents)
{
    WorkstationSession session(run);
    const SaveInputs inputs = session.inputs();
    SaveLog saves(saveLogPath(run));
    DispatchEditorSteps editor(inputs, dbhouse->bdado, QStringLiteral("京B0"), saves);
    editor.start();
    // The note is found by its djh in the x_fhhzb header table, as the list would find it.
    editor.openStoredNote(storedHeaderIid(
        inputs.business, QStringLiteral("x_fhhzb"), QStringLiteral("djh"), documents.note));
    editor.save();
    editor.close();
}

// One row of the table: a named fault, the rows that plant it, and the exact checker findings it
// must cause.
struct PlantedFault
{
    const char *fault;
    // Sorted before comparing, so the order of this list does not matter.
    QStringList reported; // the invariants that must be reported, and no others
    std::function<void(Connection &, const Documents &)> plant;
    bool sqliteOnly = false; // PostgreSQL's column type refuses the fault
    // What a workstation does once the fault is planted, if anything.
    std::function<void(const Options &, const Documents &)> thenWork = {};
};

// At least one fault for each invariant that rows can break at all (the schema's own unique
// indexes keep document numbers from being stored twice). A waybill on two notes is also on a
// note it is not dispatched on, since its status names one note only.
const QVector<PlantedFault> &plantedFaults()
{
    using namespace invariant;
    // Built once. A fault's position in this table becomes its folder and database suffix, so
    // reordering the table renames them.
    static const QVector<PlantedFault> faults = {
        {"a bill line whose bill is gone",
         {linesWithoutBill},
         [](Connection &c, const Documents &) {
             plantRows(c,
                       QStringLiteral("insert into dd_ckmxb(ddbh,spmc,sl,yfje,dsje) "
                                      "values('DD-GONE','货物',1,10,0)"));
         }},
        {"a bill whose freight is not its lines' sum",
         {billTotals},
         [](Connection &c, const Documents &d) {
             plantRows(c, QStringLiteral("update dd_ckhzb set yfje=yfje+1 where ddbh= :a"), d.bill);
         }},
        {"a bill whose pieces are not its lines' sum",
         {billTotals},
         [](Connection &c, const Documents &d) {
             plantRows(c, QStringLiteral("update dd_ckmxb set sl=sl+1 where ddbh= :a"), d.bill);
         }},
        {"a waybill on a second stored note",
         {waybillOnTwoNotes, rowNotDispatchedOnNote},
         [](Connection &c, const Documents &d) {
             // A second stored note header carrying the waybill that is already on the first note.
             plantRows(c, QStringLiteral("insert into x_fhhzb(djh) values('FH-SECOND')"));
             plantRows(c,
                       QStringLiteral("insert into x_fhmxb(djh,tydjh) values('FH-SECOND', :a)"),
                       d.onNote);
         }},
        {"a waybill twice on its note",
         {waybillOnTwoNotes},
         [](Connection &c, const Documents &d) {
             // The same waybill added a second time to the note it is already on.
             plantRows(c,
                       QStringLiteral("insert into x_fhmxb(djh,tydjh) values(:a, :b)"),
                       d.note,
                       d.onNote);
         }},
        {"a note row whose waybill is in stock",
         {rowNotDispatchedOnNote},
         [](Connection &c, const Documents &d) {
             plantRows(c,
                       QStringLiteral("insert into x_fhmxb(djh,tydjh) values(:a, :b)"),
                       d.note,
                       d.inStock);
         }},
        {"a note row whose waybill is gone",
         {rowNotDispatchedOnNote},
         [](Connection &c, const Documents &d) {
             // TY-GONE is not a stored waybill number.
             plantRows(
                 c, QStringLiteral("insert into x_fhmxb(djh,tydjh) values(:a,'TY-GONE')"), d.note);
         }},
        {"a typed note row whose note is gone",
         {rowsWithoutNote},
         [](Connection &c, const Documents &) {
             // Only the waybill number and the goods name are written, and FH-GONE is never stored
             // as a note.
             plantRows(c,
                       QStringLiteral("insert into x_fhmxb(djh,tydjh,hwmc) "
                                      "values('FH-GONE','FH-GONE','散件')"));
         }},
        {"a waybill dispatched on a note never stored",
         {dispatchedOnNoNote},
         [](Connection &c, const Documents &d) {
             // The in-stock waybill is marked as dispatched on a note number that has no header.
             plantRows(c,
                       QStringLiteral("update x_tyb set hwzt='已发货',fhdh='FH-GONE' "
                                      "where djh= :a"),
                       d.inStock);
         }},
        {"a waybill on a note still held by an editor that is gone",
         {heldByAnEditor},
         [](Connection &c, const Documents &d) {
             // The waybill stays on its note, but a holder that no editor owns is set on it.
             plantRows(c,
                       QStringLiteral("update x_tyb set dispatch_holder='dead-editor' "
                                      "where djh= :a"),
                       d.onNote);
         }},
        {"a receipt whose waybill is gone",
         {receiptsWithoutWaybill},
         [](Connection &c, const Documents &) {
             plantRows(c,
                       QStringLiteral("insert into dd_hkb(zddh,qkdh,hkje) "
                                      "values('CW-GONE','TY-GONE',5)"));
         }},
        {"a receipt gone behind its waybill's back",
         {receivedNotReceipts},
         [](Connection &c, const Documents &d) {
             // The receipt is deleted while the waybill's own amounts stay as they were.
             plantRows(c, QStringLiteral("delete from dd_hkb where qkdh= :a"), d.withMoney);
         }},
        {"received and owed that do not make the freight",
         {receivedAndOwedNotFreight},
         [](Connection &c, const Documents &d) {
             // Raising the owed amount by one makes received plus owed differ from the freight by
             // one.
             plantRows(
                 c, QStringLiteral("update x_tyb set wfkje=wfkje+1 where djh= :a"), d.inStock);
         }},
        {"a receipt past the cent",
         {moneyPastCent},
         [](Connection &c, const Documents &d) {
             // Adds a tenth of a cent to the receipt amount; the flag below skips this fault on
             // PostgreSQL.
             plantRows(c,
                       QStringLiteral("update dd_hkb set hkje=hkje+0.001 where qkdh= :a"),
                       d.withMoney);
         },
         true},
        {"a save that did not move the version, then another save of the version it stored",
         {saveUndoneUnseen},
         [](Connection &c, const Documents &d) {
             // The stored version goes back by one, then openAndSaveNote saves the note again from
             // that version.
             plantRows(c,
                       QStringLiteral("update x_fhhzb set row_version=row_version-1 where djh= :a"),
                       d.note);
         },
         false,
         openAndSaveNote},
        {"a note's version set back behind its last save",
         {versionNotLastSaved},
         [](Connection &c, const Documents &d) {
             // Version 0 lies behind the version the editor's recorded save stored.
             plantRows(c, QStringLiteral("update x_fhhzb set row_version=0 where djh= :a"), d.note);
         }},
        {"a note's version moved on by a write nobody was told of",
         {versionNotLastSaved},
         [](Connection &c, const Documents &d) {
             // The version moves one past the last recorded save, with no save logged for it.
             plantRows(c,
                       QStringLiteral("update x_fhhzb set row_version=row_version+1 where djh= :a"),
                       d.note);
         }},
    };
    return faults;
}

// A fresh business database and workstation folder for one planted fault.
Options freshRun(const Options &options, int row)
{
    // Each fault runs as a single workstation under one operator code.
    Options run = options;
    run.folder = QDir(options.folder).absoluteFilePath(QStringLiteral("plant%1").arg(row));
    run.workerIndex = 0;
    run.operators = 1;
    QDir().mkpath(run.folder);
    // SQLite gets a file in the fault's folder; PostgreSQL gets a database named after the run's,
    // for example quenlor_stress_plant3 for row 3.
    if (run.server.engine == Engine::SQLite)
        run.server.file = QDir(run.folder).absoluteFilePath(QStringLiteral("tolvdb.db"));
    else
        run.server.database = options.server.database + QStringLiteral("_plant%1").arg(row);
    // Creates the SQLite file when it is missing, or drops and recreates the PostgreSQL database
    // and installs the schema.
    prepareDatabase(run);
    return run;
}

// Returns true only when the documents start out consistent and the checker then reports exactly
// the fault's invariants.
bool plantOne(const Options &options, int row, const PlantedFault &fault)
{
    Options run = freshRun(options, row);
    // The throw-away database goes also when the fault could not be planted; a failure to drop
    // it must not hide why.
    const auto dropped = qScopeGuard([&run] {
        // dropDatabase does nothing for SQLite; the SQLite file stays in the run's folder.
        try {
            dropDatabase(run.server);
        } catch (const Error &) {
        }
    });
    out() << "-- " << fault.fault << "\n";
    const Documents documents = storeDocuments(run);
    // A finding before planting would make the later comparison meaningless, so the fault counts
    // as wrong at once.
    const QStringList before = Checker(run.server, run.folder).run();
    if (!before.isEmpty()) {
        out() << "WRONG: the consistent documents already break " << before.join(", ") << "\n";
        return false;
    }
    {
        // The connection is scoped so it is closed before the workstation step and the checker
        // open their own.
        Connection connection(QStringLiteral("plant"));
        connection.open(run.server);
        fault.plant(connection, documents);
    }
    // Only the stale-version fault has a follow-up step: a workstation save after the planting.
    if (fault.thenWork)
        fault.thenWork(run, documents);
    QStringList found = Checker(run.server, run.folder).run();
    QStringList expected = fault.reported;
    expected.sort();
    found.sort();
    // An extra or a missing invariant both count as wrong.
    if (found != expected) {
        out() << "WRONG: " << fault.fault << " should break " << expected.join(", ") << "\n";
        return false;
    }
    return true;
}

} // namespace

// Runs every fault that applies to the engine and prints how many were planted and how many were
// reported as expected.
int plantFaults(const Options &options)
{
    int wrong = 0;
    int planted = 0;
    const QVector<PlantedFault> &faults = plantedFaults();
    for (int row = 0; row < faults.size(); ++row) {
        const PlantedFault &fault = faults.at(row);
        // SQLite-only faults are skipped on PostgreSQL and are not counted as planted.
        if (fault.sqliteOnly && options.server.engine != Engine::SQLite)
            continue;
        ++planted;
        if (!plantOne(options, row, fault))
            ++wrong;
    }
    out() << planted << " faults planted, " << (planted - wrong) << " reported as they should be\n";
    out().flush();
    // Exit status 1 when any planted fault was reported wrongly, so a run that planted nothing
    // returns 0.
    return wrong == 0 ? 0 : 1;
}
