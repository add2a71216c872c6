/*
 * Checks the business database after a stress run for rows that break its invariants, and reads
 * the workstations' save logs to check document versions. run calls the checks in a fixed order:
 * plain queries through expectNone, then the bill totals, the money figures and the saves. Every
 * check ends in broken, the only place that records a name in m_broken and prints its count with
 * one example. rows runs a query on the checker's own connection and copies every value out, so
 * each check works on plain vectors. After the checks, run prints the table counts and the verdict
 * and returns the names.
 */
#include "checker.h"

#include "savelog.h"
#include "stress.h"

#include "common/money.h"
#include "platform/sql/query.h"

#include <QTextStream>

#include <QSet>

#include <cmath>
#include <map>

QString invariant::numbersTwice(const QString &table)
{
    return QStringLiteral("numbers twice in %1").arg(table);
}

Checker::Checker(const ConnectionParams &params, const QString &folder)
    : m_folder(folder)
{
    m_connection.open(params);
}

QStringList Checker::run()
{
    // Each expectNone query selects the offending rows themselves, so an empty result means the
    // invariant holds.
    expectNone(invariant::linesWithoutBill,
               QStringLiteral("select ddbh from dd_ckmxb where ddbh not in "
                              "(select ddbh from dd_ckhzb)"));
    checkBillTotals();
    // One duplicate check per numbered table, paired with the column holding its number. Grouping
    // by that column yields one result row per repeated number, however many rows share it.
    for (const auto &[table, column] : {std::pair{"dd_ckhzb", "ddbh"},
                                        std::pair{"x_tyb", "djh"},
                                        std::pair{"x_fhhzb", "djh"},
                                        std::pair{"dd_hkb", "zddh"}}) {
        expectNone(invariant::numbersTwice(QLatin1String(table)),
                   QStringLiteral("select %2 from %1 group by %2 having count(*) > 1")
                       .arg(QLatin1String(table), QLatin1String(column)));
    }
    // A row typed by hand carries its note's number instead of a waybill's.
    expectNone(invariant::waybillOnTwoNotes,
               QStringLiteral("select tydjh from x_fhmxb where tydjh<>'' and tydjh<>djh "
                              "group by tydjh having count(*) > 1"));
    // A row passes only when x_tyb shows its waybill in the dispatched status with fhdh naming
    // this very note. Blank and hand-typed rows are left out by the first two conditions.
    expectNone(invariant::rowNotDispatchedOnNote,
               QStringLiteral("select m.tydjh,m.djh from x_fhmxb m where m.tydjh<>'' "
                              "and m.tydjh<>m.djh and not exists (select 1 from x_tyb t "
                              "where t.djh=m.tydjh and t.hwzt='已发货' and t.fhdh=m.djh)"));
    expectNone(invariant::rowsWithoutNote,
               QStringLiteral("select djh from x_fhmxb m where not exists "
                              "(select 1 from x_fhhzb h where h.djh=m.djh)"));
    // This is the reverse of the check above: each waybill in the dispatched status needs a row on
    // the stored note that its fhdh names.
    expectNone(invariant::dispatchedOnNoNote,
               QStringLiteral("select djh from x_tyb t where hwzt='已发货' and not exists "
                              "(select 1 from x_fhmxb m join x_fhhzb h on h.djh=m.djh "
                              "where m.tydjh=t.djh and h.djh=t.fhdh)"));
    // Any non-empty dispatch_holder counts as broken, because the check runs after every editor
    // has closed.
    expectNone(invariant::heldByAnEditor,
               QStringLiteral("select djh,fhdh from x_tyb where dispatch_holder<>''"));
    expectNone(invariant::receiptsWithoutWaybill,
               QStringLiteral("select qkdh from dd_hkb h where not exists "
                              "(select 1 from x_tyb t where t.djh=h.qkdh)"));
    checkMoney();
    checkSaves();
    out() << "counts:";
    // value(0).value(0) on an empty result gives an invalid QVariant, which prints as nothing
    // instead of failing.
    for (const char *table : {"dd_ckhzb", "dd_ckmxb", "x_tyb", "x_fhhzb", "x_fhmxb", "dd_hkb"})
        out() << " " << table << "="
              << rows(QStringLiteral("select count(*) from ") + table).value(0).value(0).toString();
    out() << "\n" << (m_broken.isEmpty() ? "all invariants hold\n" : "INVARIANTS BROKEN\n");
    out().flush();
    return m_broken;
}

// Every result row is read into memory, value by value, in the query's column order.
QVector<QVector<QVariant>> Checker::rows(const QString &sql)
{
    Query q(&m_connection, QStringLiteral("check"));
    q.setSql(sql);
    q.open();
    QVector<QVector<QVariant>> result;
    for (int row = 0; row < q.recordCount(); ++row) {
        QVector<QVariant> values;
        for (int column = 0; column < q.fieldCount(); ++column)
            values.append(q.valueAt(row, column));
        result.append(values);
    }
    return result;
}

void Checker::broken(const QString &name, int count, const QString &example)
{
    // A zero count records nothing, so callers can pass every tally through without testing it
    // first.
    if (count == 0)
        return;
    m_broken.append(name);
    out() << "BROKEN: " << name << ": " << count << " (e.g. " << example << ")\n";
}

void Checker::expectNone(const QString &name, const QString &sql)
{
    // The example is the first result row's values joined by spaces; with no rows it stays empty,
    // and broken then returns at once.
    const auto found = rows(sql);
    QStringList example;
    for (const QVariant &value : found.value(0))
        example.append(value.toString());
    broken(name, int(found.size()), example.join(QLatin1Char(' ')));
}

namespace {

// A figure stored to the cent is the double nearest its two-place decimal.
bool toTheCent(double value)
{
    // The value is rounded to whole cents and converted back through Money. 12.34 survives the
    // round trip; 12.345 comes back as a different double and fails.
    return value == Money::fromCents(std::llround(value * 100)).toDouble();
}

qint64 cents(const QVariant &value)
{
    // Sums are kept in whole cents so that adding many doubles cannot drift: 0.10 + 0.20 becomes
    // 10 + 20 = 30 cents exactly.
    return std::llround(value.toDouble() * 100);
}

// What one invariant found: how many and the first.
struct Findings
{
    int count = 0;
    QString example;
    void add(const QString &what)
    {
        // Only the first call keeps its text, while count still counts every call.
        if (count++ == 0)
            example = what;
    }
};

} // namespace

void Checker::checkBillTotals()
{
    struct Sums
    {
        double sl = 0;
        qint64 yfje = 0, dsje = 0;
    };
    // Lines are keyed by the upper-cased bill number, so a bill matches its lines whatever the
    // case of either.
    std::map<QString, Sums> lines;
    for (const auto &row : rows(QStringLiteral("select ddbh,sl,yfje,dsje from dd_ckmxb"))) {
        Sums &sums = lines[row.value(0).toString().toUpper()];
        sums.sl += row.value(1).toDouble();
        sums.yfje += cents(row.value(2));
        sums.dsje += cents(row.value(3));
    }
    Findings findings;
    for (const auto &row : rows(QStringLiteral("select ddbh,sl,yfje,dsje from dd_ckhzb"))) {
        const QString ddbh = row.value(0).toString();
        // operator[] yields zero sums for a bill without lines, so such a bill passes only if its
        // own totals are zero.
        const Sums sums = lines[ddbh.toUpper()];
        // Pieces are counted in whole units; only a sum's rounding may differ.
        const bool pieces = std::abs(row.value(1).toDouble() - sums.sl) < 1e-6;
        if (!pieces || cents(row.value(2)) != sums.yfje || cents(row.value(3)) != sums.dsje)
            findings.add(QStringLiteral("%1: %2 %3 %4 but lines %5 %6 %7")
                             .arg(ddbh,
                                  row.value(1).toString(),
                                  row.value(2).toString(),
                                  row.value(3).toString())
                             .arg(sums.sl)
                             .arg(Money::fromCents(sums.yfje).toDouble())
                             .arg(Money::fromCents(sums.dsje).toDouble()));
    }
    broken(invariant::billTotals, findings.count, findings.example);
}

void Checker::checkMoney()
{
    Findings pastCent, notReceipts, notFreight;
    // Receipts are summed in cents per upper-cased waybill number, to be compared with each
    // waybill's received amount below.
    std::map<QString, qint64> receipts;
    for (const auto &row : rows(QStringLiteral("select qkdh,hkje from dd_hkb"))) {
        const double hkje = row.value(1).toDouble();
        // Printed with 17 significant digits, so the example shows the stored double's excess
        // beyond the cent.
        if (!toTheCent(hkje))
            pastCent.add(QStringLiteral("receipt %1").arg(hkje, 0, 'g', 17));
        receipts[row.value(0).toString().toUpper()] += cents(row.value(1));
    }
    for (const auto &row : rows(QStringLiteral("select djh,yfje,yfkje,wfkje from x_tyb"))) {
        const QString djh = row.value(0).toString();
        const double yfje = row.value(1).toDouble();
        const double yfkje = row.value(2).toDouble();
        const double wfkje = row.value(3).toDouble();
        if (!toTheCent(yfje) || !toTheCent(yfkje) || !toTheCent(wfkje))
            pastCent.add(QStringLiteral("%1: %2 %3 %4")
                             .arg(djh)
                             .arg(yfje, 0, 'g', 17)
                             .arg(yfkje, 0, 'g', 17)
                             .arg(wfkje, 0, 'g', 17));
        const qint64 received = cents(row.value(2));
        // A waybill with no receipts reads 0 here, so any received amount on it counts as a
        // mismatch.
        const qint64 ofReceipts = receipts[djh.toUpper()];
        if (received != ofReceipts)
            notReceipts.add(QStringLiteral("%1: received %2, receipts %3")
                                .arg(djh)
                                .arg(yfkje)
                                .arg(Money::fromCents(ofReceipts).toDouble()));
        // Received plus owed must equal the freight in cents: a freight of 100.00 with 60.00
        // received and 40.00 owed gives 6000 + 4000 = 10000, which holds.
        if (received + cents(row.value(3)) != cents(row.value(1)))
            notFreight.add(QStringLiteral("%1: received %2, owed %3, freight %4")
                               .arg(djh)
                               .arg(yfkje)
                               .arg(wfkje)
                               .arg(yfje));
    }
    broken(invariant::moneyPastCent, pastCent.count, pastCent.example);
    broken(invariant::receivedNotReceipts, notReceipts.count, notReceipts.example);
    broken(invariant::receivedAndOwedNotFreight, notFreight.count, notFreight.example);
}

namespace {

// The saves of one stored document that the logs tell of.
struct SaveChain
{
    std::map<qint64, int> toldOpened; // how many saves told "saved" opened each version
    qint64 lastTold = 0;              // the highest version a save told "saved" stored
    QSet<qint64> mayHaveMoved;        // versions opened by saves cut short
};

// The header tables that carry a document's version: the only kinds a log may name.
const QStringList &versionedTables()
{
    static const QStringList tables
        = {QStringLiteral("dd_ckhzb"), QStringLiteral("x_fhhzb"), QStringLiteral("x_tyb")};
    return tables;
}

} // namespace

void Checker::checkSaves()
{
    // By kind, then by header row.
    std::map<QString, std::map<qint64, SaveChain>> chains;
    const QVector<RecordedSave> saves = readSaveLogs(m_folder);
    int outcomes[3] = {0, 0, 0};
    for (const RecordedSave &save : saves) {
        ++outcomes[int(save.outcome)];
        // The kind is tested before the outcome, so a save of any other kind stops the check with
        // an Error, whatever its outcome.
        if (!versionedTables().contains(save.kind))
            throw Error(QStringLiteral("unknown document kind in a save log: %1").arg(save.kind));
        if (save.outcome == RecordedSave::Outcome::Stored) {
            SaveChain &chain = chains[save.kind][save.stored.iid];
            // A new document (or one stored as a new row) opened no version of that row.
            const qint64 opened = save.opened.iid == save.stored.iid ? save.opened.version : 0;
            // A second told-saved save that opened the same version raises this count to 2, which
            // the loop below reports as an undone save.
            ++chain.toldOpened[opened];
            chain.lastTold = qMax(chain.lastTold, save.stored.version);
        } else if (save.outcome == RecordedSave::Outcome::Unknown && save.opened.iid != 0) {
            chains[save.kind][save.opened.iid].mayHaveMoved.insert(save.opened.version);
        }
    }
    Findings undone, notLast;
    for (const auto &[kind, documents] : chains) {
        std::map<qint64, qint64> storedVersions;
        // Only kinds that appear in the logs are queried, each for every row's iid and
        // row_version.
        for (const auto &row : rows(QStringLiteral("select iid,row_version from ") + kind))
            storedVersions[row.value(0).toLongLong()] = row.value(1).toLongLong();
        for (const auto &[iid, chain] : documents) {
            // A chain made only of cut-short saves has no told version to compare with.
            if (chain.toldOpened.empty())
                continue;
            for (const auto &[opened, told] : chain.toldOpened) {
                if (told > 1)
                    undone.add(QStringLiteral("%1 iid %2: %3 saves opened version %4")
                                   .arg(kind)
                                   .arg(iid)
                                   .arg(told)
                                   .arg(opened));
            }
            // A document deleted since is no longer there to compare.
            const auto stored = storedVersions.find(iid);
            if (stored == storedVersions.end())
                continue;
            // Say lastTold is 5. A stored 5 passes at once and a stored 4 fails at once. A stored
            // 7 passes only if versions 5 and 6 were both opened by cut-short saves, which may
            // have moved 5 to 6 and 6 to 7.
            bool reached = stored->second >= chain.lastTold;
            for (qint64 v = chain.lastTold; reached && v < stored->second; ++v)
                reached = chain.mayHaveMoved.contains(v);
            if (!reached)
                notLast.add(QStringLiteral("%1 iid %2: stored version %3, last saved %4")
                                .arg(kind)
                                .arg(iid)
                                .arg(stored->second)
                                .arg(chain.lastTold));
        }
    }
    // The outcome counts are printed whether or not anything broke, so each run's report shows how
    // many saves the logs held.
    out() << "saves logged: " << outcomes[int(RecordedSave::Outcome::Stored)] << " stored, "
          << outcomes[int(RecordedSave::Outcome::Nothing)] << " stored nothing, "
          << outcomes[int(RecordedSave::Outcome::Unknown)] << " cut short\n";
    broken(invariant::saveUndoneUnseen, undone.count, undone.example);
    broken(invariant::versionNotLastSaved, notLast.count, notLast.example);
}
