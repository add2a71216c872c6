// Dispatch notes stored and deleted while another workstation is in the middle of writing the
// same note: the operation waits its turn and leaves no waybill "已发货" on a note not stored.

#include "common/numbering.h"
#include "common/saveinputs.h"
#include "data/dbhouse.h"
#include "frame/session.h"
#include "freight/dispatchsave.h"
#include "support/sqlverify.h"
#include "support/testenv.h"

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
        DispatchNoteHeader header;
        header.djh = note;
        header.drq = QDate::currentDate();
        header.cphm = QStringLiteral("京A12345");
        DispatchRow row;
        row.djh = note;
        row.tydjh = waybill;
        row.hwmc = QStringLiteral("螺丝");
        dispatchnote::StoreOptions options;
        options.holder = holder;
        return dispatchnote::storeNote(sessionInputs(), dbhouse->bdado, header, {row}, options);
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

QTEST_MAIN(TestDispatchTurns)
#include "tst_dispatch_turns.moc"
