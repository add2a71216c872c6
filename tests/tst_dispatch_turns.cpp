// Dispatch notes stored and deleted while another workstation is in the middle of writing the
// same note: the operation waits its turn and leaves no waybill "已发货" on a note not stored,
// and a save of a note another workstation saved after it was opened writes nothing.

#include "common/numbering.h"
#include "common/saveinputs.h"
#include "data/dbhouse.h"
#include "frame/session.h"
#include "freight/dispatchsave.h"
#include "support/sqlverify.h"

#include "support/testenv.h"
#include <memory>

#include <QtTest>

namespace {

QString status(const QString &waybill)
{
    Query q(&dbhouse->adoacccon, QStringLiteral("status"));
    q.setSql(QStringLiteral("select hwzt,fhdh from x_tyb where djh= :d"));
    q.setText(QStringLiteral("d"), waybill);
    q.open();
    return q.text(QStringLiteral("hwzt")) + QLatin1Char('/') + q.text(QStringLiteral("fhdh"));
}

int count(const QString &sql)
{
    Query q(&dbhouse->adoacccon, QStringLiteral("count"));
    q.setSql(sql);
    q.open();
    return int(q.toInt(q.fieldName(0)));
}

// Stores the note with one row per waybill as the editor that opened it at `opened` (iid 0: a
// new note) and picked under `holder`, plate `cphm`.
dispatchnote::StoreResult store(const SaveInputs &inputs,
                                Connection &local,
                                const QString &note,
                                const QStringList &waybills,
                                const OpenedVersion &opened,
                                const QString &holder,
                                const QString &cphm = QStringLiteral("京A12345"))
{
    DispatchNoteHeader header;
    header.djh = note;
    header.drq = QDate::currentDate();
    header.cphm = cphm;
    QVector<DispatchRow> rows;
    for (const QString &waybill : waybills) {
        DispatchRow row;
        row.djh = note;
        row.tydjh = waybill;
        row.hwmc = QStringLiteral("螺丝");
        rows.append(row);
    }
    dispatchnote::StoreOptions options;
    options.opened = opened;
    options.holder = holder;
    return dispatchnote::storeNote(inputs, local, header, rows, options);
}

// The header row of the note: its iid, version, who saved it and its plate.
QString headerOf(const QString &note)
{
    Query q(&dbhouse->adoacccon, QStringLiteral("header"));
    q.setSql(QStringLiteral("select iid,row_version,saved_by,saved_at,cphm from x_fhhzb "
                            "where djh= :d"));
    q.setText(QStringLiteral("d"), note);
    q.open();
    if (q.isEmpty())
        return QStringLiteral("gone");
    return QStringList{q.text(QStringLiteral("iid")),
                       q.text(QStringLiteral("row_version")),
                       q.text(QStringLiteral("saved_by")),
                       q.toDateTime(QStringLiteral("saved_at")).isValid() ? "stamped" : "",
                       q.text(QStringLiteral("cphm"))}
        .join(QLatin1Char(' '));
}

struct Fixture
{
    explicit Fixture(Engine engine)
        : env(engine)
    {
        CurrentOperatorCode = QStringLiteral("zs");
        CurrentOperatorId = QStringLiteral("07");
        CurrentOperatorName = QStringLiteral("张三");
        Query q(&dbhouse->adoacccon, QStringLiteral("seed"));
        q.setSql(QStringLiteral("insert into x_tyb(djh,hwmc,yfje,yfkje,wfkje,hwzt,fhdh) "
                                "values(:d,'螺丝',100,0,100,'在库','')"));
        for (const char *djh : {"W1", "W2"}) {
            q.setText(QStringLiteral("d"), QLatin1String(djh));
            q.execute();
        }
    }

    // Picks the waybill onto the note and stores the note, as the dispatch editor does.
    dispatchnote::StoreResult pickAndStore(const QString &note, const QString &waybill)
    {
        const QString holder = QStringLiteral("editor-") + waybill;
        if (!dispatchnote::markWaybillDispatched(dbhouse->adoacccon, waybill, note, holder))
            QTest::qFail("waybill not in stock", __FILE__, __LINE__);
        return store(sessionInputs(), dbhouse->bdado, note, {waybill}, {}, holder);
    }

    TestEnvironment env;
};

// The other workstation's note: header and one row carrying the waybill it picked.
void storeNoteElsewhere(Query &q, const QString &note, const QString &waybill)
{
    q.setSql("update x_tyb set hwzt='已发货',fhdh= :n where djh= :w");
    q.setText("n", note);
    q.setText("w", waybill);
    q.execute();
    q.setSql("insert into x_fhmxb(djh,hwmc,tydjh) values(:n,'螺丝',:w)");
    q.setText("n", note);
    q.setText("w", waybill);
    q.execute();
}

} // namespace

class TestDispatchTurns : public QObject
{
    Q_OBJECT
private slots:
    void deleteWaitsForAPickBeingStored_data() { addEngineRows(); }
    void deleteWaitsForAPickBeingStored();
    void numberTakenMeanwhileIsRedrawn_data() { addEngineRows(); }
    void numberTakenMeanwhileIsRedrawn();
    void saveKeepsItsRowAndMovesItsVersion_data() { addEngineRows(); }
    void saveKeepsItsRowAndMovesItsVersion();
    void secondSaveOfAnOpenedVersionWritesNothing_data();
    void secondSaveOfAnOpenedVersionWritesNothing();
};

void TestDispatchTurns::deleteWaitsForAPickBeingStored()
{
    Fixture f(currentEngine());
    QVERIFY_SQL(f.pickAndStore(QStringLiteral("FH1"), QStringLiteral("W1")));
    QCOMPARE(status(QStringLiteral("W1")), QStringLiteral("已发货/FH1"));

    // Another workstation is storing W2 onto the same note when this one deletes it.
    OverlappingTransaction other(dbhouse->adoacccon.params(), [](Connection &connection) {
        Query q(&connection, QStringLiteral("other"));
        storeNoteElsewhere(q, QStringLiteral("FH1"), QStringLiteral("W2"));
    });
    QVERIFY_SQL(dispatchnote::deleteNote(dbhouse->adoacccon, QStringLiteral("FH1")));
    QVERIFY(other.finish());
    QVERIFY2(other.error().isEmpty(), qPrintable(other.error()));

    // The delete saw both rows: both waybills are back in stock, nothing of the note is left.
    QCOMPARE(status(QStringLiteral("W1")), QStringLiteral("在库/"));
    QCOMPARE(status(QStringLiteral("W2")), QStringLiteral("在库/"));
    QCOMPARE(count(QStringLiteral("select count(*) from x_fhmxb")), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from x_fhhzb")), 0);
}

void TestDispatchTurns::numberTakenMeanwhileIsRedrawn()
{
    Fixture f(currentEngine());
    const QString drawn = NextDispatchNumber(sessionInputs());

    // Another workstation of the same operator id is storing its note under that number.
    OverlappingTransaction other(dbhouse->adoacccon.params(), [drawn](Connection &connection) {
        Query q(&connection, QStringLiteral("other"));
        storeNoteElsewhere(q, drawn, QStringLiteral("W2"));
        q.setSql("insert into x_fhhzb(djh,cphm) values(:n,'沪B67890')");
        q.setText("n", drawn);
        q.execute();
    });
    dispatchnote::StoreResult stored;
    QVERIFY_SQL(stored = f.pickAndStore(drawn, QStringLiteral("W1")));
    QVERIFY(other.finish());
    QVERIFY2(other.error().isEmpty(), qPrintable(other.error()));

    // This note went under a fresh number, and its waybill followed it; the other note stays.
    QVERIFY(stored.djh != drawn);
    QCOMPARE(status(QStringLiteral("W1")), QStringLiteral("已发货/") + stored.djh);
    QCOMPARE(status(QStringLiteral("W2")), QStringLiteral("已发货/") + drawn);
    QCOMPARE(count(QStringLiteral("select count(*) from x_fhhzb")), 2);
}

// A new note starts at version 1; each save of it keeps its header row and moves the version one
// on, stamped with the operator and the time, so the editor holding the result can save again.
void TestDispatchTurns::saveKeepsItsRowAndMovesItsVersion()
{
    Fixture f(currentEngine());
    dispatchnote::StoreResult stored;
    QVERIFY_SQL(stored = f.pickAndStore(QStringLiteral("FH1"), QStringLiteral("W1")));
    const QString iid = QString::number(stored.iid);
    QCOMPARE(stored.version, 1);
    QCOMPARE(headerOf(QStringLiteral("FH1")), iid + QStringLiteral(" 1 张三 stamped 京A12345"));
    for (const qint64 next : {2, 3}) {
        QVERIFY_SQL(stored = store(sessionInputs(),
                                   dbhouse->bdado,
                                   QStringLiteral("FH1"),
                                   {QStringLiteral("W1")},
                                   stored.held(),
                                   QString(),
                                   QStringLiteral("沪B67890")));
        QVERIFY(stored.replaced);
        QCOMPARE(QString::number(stored.iid), iid);
        QCOMPARE(stored.version, next);
        QCOMPARE(headerOf(QStringLiteral("FH1")),
                 QStringLiteral("%1 %2 张三 stamped 沪B67890").arg(iid).arg(next));
    }
    QCOMPARE(status(QStringLiteral("W1")), QStringLiteral("已发货/FH1"));
}

void TestDispatchTurns::secondSaveOfAnOpenedVersionWritesNothing_data()
{
    QTest::addColumn<int>("engine");
    // The other workstation's save is still open when this one saves, or was committed before.
    QTest::addColumn<bool>("overlapping");
    // This one removes the note (its editor closed without rows) instead of storing it.
    QTest::addColumn<bool>("removing");
    forEachEngine([](auto row) {
        row("overlapping save") << true << false;
        row("save after it") << false << false;
        row("overlapping removal") << true << true;
        row("removal after it") << false << true;
    });
}

// Two workstations opened the note at one version. The other one stores it first, on its own
// connection; this one is refused in its turn and writes nothing: the note, its rows and every
// waybill's status stay as the other one saved them.
void TestDispatchTurns::secondSaveOfAnOpenedVersionWritesNothing()
{
    QFETCH(int, engine);
    QFETCH(bool, overlapping);
    QFETCH(bool, removing);
    Fixture f{Engine(engine)};
    dispatchnote::StoreResult first;
    QVERIFY_SQL(first = f.pickAndStore(QStringLiteral("FH1"), QStringLiteral("W1")));
    const OpenedVersion opened = first.held();
    // This workstation has picked W2 onto its copy of the note meanwhile.
    QVERIFY(dispatchnote::markWaybillDispatched(
        dbhouse->adoacccon, QStringLiteral("W2"), QStringLiteral("FH1"), QStringLiteral("mine")));

    const ConnectionParams local = dbhouse->bdado.params();
    auto otherSave = [&](Connection &server) {
        Connection otherLocal(QStringLiteral("otherLocal"));
        otherLocal.open(local);
        const SaveInputs inputs{server, QStringLiteral("08"), QStringLiteral("李四"), {}};
        store(inputs,
              otherLocal,
              QStringLiteral("FH1"),
              {QStringLiteral("W1")},
              opened,
              QString(),
              QStringLiteral("沪B67890"));
    };
    std::unique_ptr<OverlappingTransaction> other;
    if (overlapping) {
        other = std::make_unique<OverlappingTransaction>(dbhouse->adoacccon.params(), otherSave);
    } else {
        const std::unique_ptr<Connection> server = f.env.secondServerConnection();
        QVERIFY_SQL(otherSave(*server));
    }
    try {
        if (removing)
            dispatchnote::removeStoredNote(
                sessionInputs(), dbhouse->bdado, QStringLiteral("FH1"), opened);
        else
            store(sessionInputs(),
                  dbhouse->bdado,
                  QStringLiteral("FH1"),
                  {QStringLiteral("W1"), QStringLiteral("W2")},
                  opened,
                  QStringLiteral("mine"));
        QFAIL("the second save was not refused");
    } catch (const DocumentChanged &changed) {
        QVERIFY2(
            changed.message().startsWith(QStringLiteral(
                "装车发货单“FH1”在本窗口打开后已被其他工作站修改并保存（操作员：李四，时间：")),
            qPrintable(changed.message()));
        QVERIFY2(
            changed.message().endsWith(QStringLiteral("），本次保存没有写入，以免覆盖对方的修改。"
                                                      "请关闭本窗口，在列表中重新查询后再处理。")),
            qPrintable(changed.message()));
    }
    if (other) {
        QVERIFY(other->finish());
        QVERIFY2(other->error().isEmpty(), qPrintable(other->error()));
    }
    QCOMPARE(headerOf(QStringLiteral("FH1")),
             QStringLiteral("%1 2 李四 stamped 沪B67890").arg(first.iid));
    QCOMPARE(count(QStringLiteral("select count(*) from x_fhmxb")), 1);
    QCOMPARE(status(QStringLiteral("W1")), QStringLiteral("已发货/FH1"));
    QCOMPARE(status(QStringLiteral("W2")), QStringLiteral("已发货/FH1"));
}

QTEST_MAIN(TestDispatchTurns)
#include "tst_dispatch_turns.moc"
