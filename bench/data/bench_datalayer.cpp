// What our data layer costs over the bare Qt SQL engine, measured in the same run:
//
//  open_100k_rows   the line query over a date range of about 100,000 lines: Query::open into
//                   the borrowed query, then a QueryModel with the line query's grid columns
//                   asked for rowCount and the display text of every cell of every row (what a
//                   grid reads when it is scrolled from top to bottom), against a bare
//                   forward-only QSqlQuery that reads every value of every row; the ratio
//                   open_100k_rows_snapshot sets Query::open alone against the same.
//  open_100k_bills  the same for the bill list with empty filters (every bill).
//  insert_10k_rows  10,000 line inserts with the save's statement: the borrowed query
//                   (close, clear, add the text, set each parameter by name, execute) inside a
//                   Transaction, against one prepared QSqlQuery bound by position in one
//                   transaction.
//
// Each comparison runs several times, alternating the two sides, and takes the medians.
// SQLite always; PostgreSQL as well when QUENLOR_TEST_PGHOST (and _PGPORT, _PGUSER) name a
// server, in a database made and dropped by the run.
//
//   bench_datalayer [--small | --bills N --lines N] [--runs N] [--only NAME]

#include "benchdata.h"

#include "platform/error.h"
#include "platform/sql/query.h"
#include "platform/sql/querymodel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using benchdata::check;
using benchdata::median;
using benchdata::milliseconds;
using benchdata::ms;
using benchdata::print;

// How a date reaches each engine when no layer helps: SQLite keeps the canonical text.
QVariant bareDate(Engine engine, const QDate &date)
{
    // Without a layer each engine gets the date in the form its driver takes: SQLite gets the
    // canonical text at midnight (the day followed by 00:00:00), and every other engine a
    // QDateTime at the start of that day in local time. The layer side goes through Query::setDate
    // instead, and the row counts of both sides are checked against each other after the read.
    if (engine == Engine::SQLite)
        return date.startOfDay().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return date.startOfDay();
}

// Settings of one run, filled by parse; rows and inserts are upper bounds that parse lowers to the
// generated volume.
struct Options
{
    benchdata::Volume volume;
    // Timed runs per side, after one untimed warm-up of each; parse keeps it at 1 or more, so
    // every median has a value to work on.
    int runs = 5;
    int rows = 100000;
    int inserts = 10000;
    QString only; // one comparison by name, for profiling
};

// Takes the volume flags from benchdata and adds its own. A --runs not followed by a positive
// whole number throws Error, and so does a --runs with nothing after it. --only takes the next
// argument as it stands; with nothing after it, it stays empty and every comparison runs.
Options parse(const QStringList &arguments)
{
    Options options;
    options.volume = benchdata::volumeFromArguments(arguments);
    // Only the first --runs counts.
    const int at = arguments.indexOf(QStringLiteral("--runs"));
    if (at >= 0) {
        bool ok = false;
        options.runs = arguments.value(at + 1).toInt(&ok);
        if (!ok || options.runs <= 0)
            throw Error(QStringLiteral("--runs needs a positive number"));
    }
    const int only = arguments.indexOf(QStringLiteral("--only"));
    if (only >= 0)
        options.only = arguments.value(only + 1);
    // No comparison asks for more lines than were generated: with --small (20,000 lines) rows
    // becomes 20,000 and inserts stays 10,000.
    options.rows = std::min(options.rows, options.volume.lines);
    options.inserts = std::min(options.inserts, options.volume.lines);
    return options;
}

// One read to show: the statement lines as the screen adds them, its parameters, and the grid's
// columns.
struct Read
{
    // Statement lines in the order the screen adds them; the layer side adds them one by one, and
    // the bare side joins them with newlines.
    QStringList sql;
    // Parameter names without the leading colon; the bare side adds it when binding.
    QVector<QPair<QString, QVariant>> textParams;
    QVector<QPair<QString, QDate>> dateParams;
    // Field name and header title of each grid column, in display order.
    QVector<QueryModel::Column> columns;
};

// Runs the comparisons against one open connection. The suffix is appended to every printed name
// so that the PostgreSQL lines can be told from the SQLite ones.
class DataLayerBench
{
public:
    DataLayerBench(Connection &connection, const QString &suffix, const Options &options)
        : m_connection(connection)
        , m_suffix(suffix)
        , m_options(options)
    {
    }

    // Each comparison is skipped when --only names another one.
    void run()
    {
        if (wanted(QStringLiteral("open_100k_rows")))
            compareRead(QStringLiteral("open_100k_rows"), lineQuery());
        if (wanted(QStringLiteral("open_100k_bills")))
            compareRead(QStringLiteral("open_100k_bills"), billList());
        if (wanted(QStringLiteral("insert_10k_rows")))
            compareInserts(QStringLiteral("insert_10k_rows"));
    }

private:
    bool wanted(const QString &name) const
    {
        // An empty --only runs everything. Any other value runs only the comparison with exactly
        // that name, and a name that matches none runs nothing.
        return m_options.only.isEmpty() || m_options.only == name;
    }

    // The line query's text and grid, over the latest days that hold the wanted number of lines.
    Read lineQuery()
    {
        // Walks the days newest first, adding each day's line count until the wanted number is
        // reached; from ends on the oldest day taken and to on the newest. With 300 lines a day
        // and 100,000 wanted, 333 days give 99,900, so a 334th day is taken and the range holds
        // 100,200 lines. If the table runs out first, the range covers every day.
        QSqlQuery days(m_connection.database());
        days.setForwardOnly(true);
        check(days.exec(QStringLiteral(
                  "SELECT drq, count(*) FROM dd_ckmxb GROUP BY drq ORDER BY drq DESC")),
              days);
        QDate from, to;
        qint64 lines = 0;
        while (lines < m_options.rows && days.next()) {
            const QVariant day = days.value(0);
            // The driver may hand the date back as a QDateTime or as text; text is parsed by its
            // first ten characters as an ISO date.
            from = day.typeId() == QMetaType::QDateTime
                       ? day.toDateTime().date()
                       : QDate::fromString(day.toString().left(10), Qt::ISODate);
            // Set on the first day read only, which is the newest.
            if (!to.isValid())
                to = from;
            lines += days.value(1).toLongLong();
        }
        Read read;
        read.sql = QStringList{QStringLiteral("select * from dd_ckmxb where shr like :shr "),
                               QStringLiteral(" and drq>= :rq0 "),
                               QStringLiteral(" and drq<= :rq1 "),
                               QStringLiteral(" order by ddbh,iid ")};
        // A LIKE pattern of wildcards only matches every non-null shr, as an empty filter box
        // does.
        read.textParams = {{QStringLiteral("shr"), QStringLiteral("%%")}};
        read.dateParams = {{QStringLiteral("rq0"), from}, {QStringLiteral("rq1"), to}};
        // Pairs of field name and header title, the grid the screen sets up for this query.
        const char *const columns[][2]
            = {{"sgdh", "物流单号"}, {"khbh", "司机姓名"},    {"khmc", "车牌号"},
               {"lxdh", "随车电话"}, {"fhr", "发货人"},       {"fhrdh", "发货人电话"},
               {"shr", "收货人"},    {"shrdh", "收货人电话"}, {"spmc", "货物名称"},
               {"spbh", "货物编号"}, {"dzmc", "到站名称"},    {"sl", "件数"},
               {"zl", "吨数"},       {"xfje", "现付"},        {"tfje", "提付"},
               {"hfje", "回付"},     {"yfje", "运费"},        {"zzmc", "中转站"},
               {"dsje", "代收"},     {"bzsm", "备注"},        {"sfdyld", "是否打印货运联单"}};
        for (const auto &column : columns)
            read.columns.append({QString::fromUtf8(column[0]), QString::fromUtf8(column[1])});
        // Printed so that the row count that follows can be set against the range it came from.
        print(QStringLiteral("line query: %1 to %2")
                  .arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate)));
        return read;
    }

    // The bill list with every filter box empty and the station "所有".
    static Read billList()
    {
        Read read;
        // Each LIKE has wildcards only, so a bill matches when its khmc or its khbh is not null.
        read.sql = QStringList{
            QStringLiteral("select * from dd_ckhzb where  (khmc like :khmc or khbh like :khbh )"),
            QStringLiteral(" order by ddbh ")};
        read.textParams = {{QStringLiteral("khmc"), QStringLiteral("%%")},
                           {QStringLiteral("khbh"), QStringLiteral("%%")}};
        const char *const columns[][2] = {{"sgdh", "物流单号"},
                                          {"khbh", "司机姓名"},
                                          {"khmc", "车牌号"},
                                          {"lxdh", "电话"},
                                          {"sl", "件数"},
                                          {"yfje", "运费"},
                                          {"dsje", "代收金额"},
                                          {"bzsm", "备注说明"},
                                          {"czy", "操作员"},
                                          {"drq", "日期"},
                                          {"ddbh", "自动物流单号"},
                                          {"zdmc", "所在发货站点名称"}};
        for (const auto &column : columns)
            read.columns.append({QString::fromUtf8(column[0]), QString::fromUtf8(column[1])});
        return read;
    }

    void compareRead(const QString &name, const Read &read)
    {
        // One borrowed query and one model serve every run and are reopened each time.
        Query query(&m_connection, QStringLiteral("qrkmxcx"));
        QueryModel model(&query);
        model.setColumns(read.columns);
        // Written by the timed bodies and read after the loop, so they hold the counts of the last
        // run of each side.
        qint64 oursRows = 0, oursCells = 0, bareRows = 0, bareValues = 0;

        // The layer side, timed in two parts: rebuilding and opening the query, then reading the
        // display text of every cell through the model.
        auto ours = [&](double *openTime, double *showTime) {
            *openTime = milliseconds([&] {
                // Closing and clearing first means the statement is rebuilt from nothing on each
                // run rather than appended to the previous text.
                query.close();
                query.clearSql();
                for (const QString &line : read.sql)
                    query.addSql(line);
                for (const auto &param : read.textParams)
                    query.setText(param.first, param.second.toString());
                for (const auto &param : read.dateParams)
                    query.setDate(param.first, param.second);
                query.open();
            });
            *showTime = milliseconds([&] {
                const int rows = model.rowCount();
                const int columns = model.columnCount();
                qint64 cells = 0;
                for (int row = 0; row < rows; ++row) {
                    // A cell counts when its display text is not a null QString; the total is
                    // printed, so the text of every cell is both fetched and used.
                    for (int column = 0; column < columns; ++column)
                        cells += model.data(model.index(row, column), Qt::DisplayRole)
                                         .toString()
                                         .isNull()
                                     ? 0
                                     : 1;
                }
                oursRows = rows;
                oursCells = cells;
            });
        };
        // The bare side: a new forward-only QSqlQuery on each run, prepared, bound by name and
        // read value by value until next() stops.
        auto bare = [&] {
            return milliseconds([&] {
                QSqlQuery q(m_connection.database());
                q.setForwardOnly(true);
                // The same text the layer assembles, so both sides run the same statement.
                check(q.prepare(read.sql.join(QLatin1Char('\n'))), q);
                for (const auto &param : read.textParams)
                    q.bindValue(QLatin1Char(':') + param.first, param.second);
                // Dates go in the form bareDate gives for the engine, since nothing converts them
                // here.
                for (const auto &param : read.dateParams)
                    q.bindValue(QLatin1Char(':') + param.first,
                                bareDate(m_connection.engine(), param.second));
                check(q.exec(), q);
                // The field count of the result, every field of select *, which can be more values
                // per row than the grid's column list names.
                const int count = q.record().count();
                qint64 rows = 0, values = 0;
                while (q.next()) {
                    ++rows;
                    for (int i = 0; i < count; ++i)
                        values += q.value(i).isNull() ? 0 : 1;
                }
                // next() returns false on an error as well as at the end; this check tells the two
                // apart.
                check(!q.lastError().isValid(), q);
                bareRows = rows;
                bareValues = values;
            });
        };

        // One of each to warm the caches; the reopen of the borrowed query then always frees
        // the rows of the previous open, as it does on the screen.
        double openTime = 0, showTime = 0;
        ours(&openTime, &showTime);
        bare();

        QVector<double> bareTimes, openTimes, showTimes, oursTimes;
        // Odd runs time the bare side before ours and even runs after, so each side goes first in
        // about half of the runs. With 5 runs the bare side goes second in runs 0, 2 and 4 and
        // first in runs 1 and 3, and each list gets 5 times.
        for (int run = 0; run < m_options.runs; ++run) {
            if (run % 2)
                bareTimes.append(bare());
            ours(&openTime, &showTime);
            openTimes.append(openTime);
            showTimes.append(showTime);
            // The median of the total is taken over these per-run sums; it is not the sum of the
            // two part medians.
            oursTimes.append(openTime + showTime);
            if (run % 2 == 0)
                bareTimes.append(bare());
        }
        // Both sides must return the same number of rows, or the ratio means nothing. The cell and
        // value counts are only printed, never compared.
        if (oursRows != bareRows)
            throw Error(QStringLiteral("%1: %2 rows through the layer, %3 bare")
                            .arg(name)
                            .arg(oursRows)
                            .arg(bareRows));

        // The fields figure is the average per row, with the row count floored at 1 so an empty
        // result divides by 1 instead of 0; integer division drops the fraction.
        print(QStringLiteral("%1%2: %3 rows, %4 fields read bare, %5 grid cells shown, %6 runs")
                  .arg(name, m_suffix)
                  .arg(bareRows)
                  .arg(bareValues / std::max<qint64>(1, bareRows))
                  .arg(oursCells)
                  .arg(m_options.runs));
        print(QStringLiteral("  bare QSqlQuery forward-only, every value   %1")
                  .arg(ms(median(bareTimes))));
        print(QStringLiteral("  Query::open (snapshot of all rows)         %1")
                  .arg(ms(median(openTimes))));
        print(QStringLiteral("  QueryModel display text of every cell      %1")
                  .arg(ms(median(showTimes))));
        print(QStringLiteral("  ours, open + display                       %1")
                  .arg(ms(median(oursTimes))));
        // Above 1 the layer is slower. The snapshot ratio sets the open alone against the whole
        // bare read; the plain ratio sets open plus display against it.
        printRatio(name + QStringLiteral("_snapshot"), median(openTimes) / median(bareTimes));
        printRatio(name, median(oursTimes) / median(bareTimes));
    }

    // The lines inserted by the comparison: dated long before any generated bill, so they are
    // easy to find and remove again.
    QVector<benchdata::Bill> insertBills() const
    {
        // A fixed seed, so every run inserts the same lines. Bills take ten lines each and the
        // last one takes the rest: 10,000 inserts make 1,000 bills, and 25 would make bills of 10,
        // 10 and 5. Serials count up from 1 and the operator index is 0, so every number begins
        // with TY990101 then 01, the prefix removeInserted deletes by.
        benchdata::BillMaker maker(99);
        QVector<benchdata::Bill> bills;
        int left = m_options.inserts;
        int serial = 0;
        while (left > 0) {
            const int count = std::min(10, left);
            bills.append(maker.bill(QDate(1999, 1, 1), 0, ++serial, count));
            left -= count;
        }
        return bills;
    }

    void removeInserted()
    {
        QSqlQuery q(m_connection.database());
        // The pattern is the ddbh prefix that every bill from insertBills shares.
        check(q.prepare(QStringLiteral("delete from dd_ckmxb where ddbh like :ddbh")), q);
        q.bindValue(QStringLiteral(":ddbh"), QStringLiteral("TY990101%"));
        check(q.exec(), q);
        // On SQLite the checkpoint folds the write-ahead log back into the file and truncates it,
        // so a run does not begin with the previous run's pages still in the log.
        if (m_connection.engine() == Engine::SQLite)
            m_connection.executeRaw(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }

    void compareInserts(const QString &name)
    {
        // The save's statement in its two pieces. The column order matches the positional values
        // of the bare side and the order of lineColumns.
        static const QString line1 = QStringLiteral(
            "insert into dd_ckmxb(ddbh,khbh,khmc,khdz,khpyzjh,lxr,lxdh,ywy,spbh,spmc,xhgg,sppyzjh,"
            "dw,sl,zl,xfje,tfje,hfje,sgdh,fhr,fhrdh,shr,shrdh,zzmc,dzmc,dsje,hjje,yfje,czy,drq,"
            "bzsm,sfdyld,zdmc) ");
        static const QString line2 = QStringLiteral(
            " values(:ddbh,:khbh,:khmc,:khdz,:khpyzjh,:lxr,:lxdh,:ywy,:spbh,:spmc,:xhgg,:sppyzjh,"
            ":dw,:sl,:zl,:xfje,:tfje,:hfje,:sgdh,:fhr,:fhrdh,:shr,:shrdh,:zzmc,:dzmc,:dsje,:hjje,"
            ":yfje,:czy,:drq,:bzsm,:sfdyld,:zdmc)");
        // Built once before any timing, so both sides insert identical values and the generation
        // is not timed.
        const QVector<benchdata::Bill> bills = insertBills();
        // Written into the columns the save leaves empty.
        const QString empty = QStringLiteral("");
        // Starts from a table without inserted lines, even after a run that stopped midway.
        removeInserted();

        // One borrowed query serves every insert of every run.
        Query qins(&m_connection, QStringLiteral("qins"));
        auto ours = [&] {
            return milliseconds([&] {
                // All inserts of a run share one transaction, committed after the last line.
                Transaction transaction(m_connection);
                for (const benchdata::Bill &bill : bills) {
                    for (const benchdata::BillLine &line : bill.lines) {
                        // For each line the query is reset and its text added again, then all 33
                        // parameters are set by name.
                        qins.close();
                        qins.clearSql();
                        qins.addSql(line1);
                        qins.addSql(line2);
                        qins.setText(QStringLiteral("ddbh"), bill.ddbh);
                        qins.setText(QStringLiteral("khbh"), bill.khbh);
                        qins.setText(QStringLiteral("khmc"), bill.khmc);
                        qins.setText(QStringLiteral("khdz"), line.khdz);
                        qins.setText(QStringLiteral("khpyzjh"), bill.pyzjh);
                        qins.setText(QStringLiteral("lxr"), empty);
                        qins.setText(QStringLiteral("lxdh"), bill.lxdh);
                        qins.setText(QStringLiteral("ywy"), empty);
                        qins.setText(QStringLiteral("spbh"), line.spbh);
                        qins.setText(QStringLiteral("spmc"), line.spmc);
                        qins.setText(QStringLiteral("xhgg"), line.xhgg);
                        qins.setText(QStringLiteral("sppyzjh"), line.sppyzjh);
                        qins.setText(QStringLiteral("dw"), empty);
                        qins.setFloat(QStringLiteral("sl"), line.sl);
                        qins.setFloat(QStringLiteral("zl"), line.zl);
                        qins.setFloat(QStringLiteral("xfje"), line.xfje);
                        qins.setFloat(QStringLiteral("tfje"), line.tfje);
                        qins.setFloat(QStringLiteral("hfje"), line.hfje);
                        qins.setText(QStringLiteral("sgdh"), bill.sgdh);
                        qins.setText(QStringLiteral("fhr"), line.fhr);
                        qins.setText(QStringLiteral("fhrdh"), line.fhrdh);
                        qins.setText(QStringLiteral("shr"), line.shr);
                        qins.setText(QStringLiteral("shrdh"), line.shrdh);
                        qins.setText(QStringLiteral("zzmc"), line.zzmc);
                        qins.setText(QStringLiteral("dzmc"), line.dzmc);
                        qins.setFloat(QStringLiteral("dsje"), line.dsje);
                        qins.setFloat(QStringLiteral("hjje"), line.hjje);
                        qins.setFloat(QStringLiteral("yfje"), line.yfje);
                        qins.setText(QStringLiteral("czy"), bill.czy);
                        // The layer converts the date itself; the bare side uses bareDate.
                        qins.setDate(QStringLiteral("drq"), bill.drq);
                        qins.setText(QStringLiteral("bzsm"), line.bzsm);
                        qins.setText(QStringLiteral("sfdyld"), line.sfdyld);
                        qins.setText(QStringLiteral("zdmc"), bill.zdmc);
                        qins.execute();
                    }
                }
                transaction.commit();
            });
        };
        auto bare = [&] {
            return milliseconds([&] {
                // The bare side prepares one statement per run and binds by position; BEGIN and
                // COMMIT run as plain statements on a separate query.
                const QSqlDatabase db = m_connection.database();
                QSqlQuery control(db);
                // On SQLite, BEGIN IMMEDIATE takes the write lock at the start rather than at the
                // first insert; PostgreSQL gets a plain BEGIN.
                check(control.exec(m_connection.engine() == Engine::SQLite
                                       ? QStringLiteral("BEGIN IMMEDIATE")
                                       : QStringLiteral("BEGIN")),
                      control);
                QSqlQuery q(db);
                check(q.prepare(line1 + QLatin1Char('\n') + line2), q);
                for (const benchdata::Bill &bill : bills) {
                    // Converted once per bill, since every line of a bill shares its date.
                    const QVariant drq = bareDate(m_connection.engine(), bill.drq);
                    for (const benchdata::BillLine &line : bill.lines) {
                        // In the column order of line1; the position in this array is the bind
                        // index, 0 to 32.
                        const QVariant values[] = {
                            bill.ddbh, bill.khbh,   bill.khmc,  line.khdz, bill.pyzjh, empty,
                            bill.lxdh, empty,       line.spbh,  line.spmc, line.xhgg,  line.sppyzjh,
                            empty,     line.sl,     line.zl,    line.xfje, line.tfje,  line.hfje,
                            bill.sgdh, line.fhr,    line.fhrdh, line.shr,  line.shrdh, line.zzmc,
                            line.dzmc, line.dsje,   line.hjje,  line.yfje, bill.czy,   drq,
                            line.bzsm, line.sfdyld, bill.zdmc};
                        for (int i = 0; i < int(std::size(values)); ++i)
                            q.bindValue(i, values[i]);
                        check(q.exec(), q);
                    }
                }
                check(control.exec(QStringLiteral("COMMIT")), control);
            });
        };

        QVector<double> bareTimes, oursTimes;
        // Warm-up of each side, then alternate.
        ours();
        // Every run, warm-up included, is followed by removing its lines, so each side inserts
        // into the same table state.
        removeInserted();
        bare();
        removeInserted();
        // The same alternation as the reads: odd runs time the bare side first.
        for (int run = 0; run < m_options.runs; ++run) {
            if (run % 2) {
                bareTimes.append(bare());
                removeInserted();
            }
            oursTimes.append(ours());
            removeInserted();
            if (run % 2 == 0) {
                bareTimes.append(bare());
                removeInserted();
            }
        }
        print(QStringLiteral("%1%2: %3 inserts in one transaction, %4 runs")
                  .arg(name, m_suffix)
                  .arg(m_options.inserts)
                  .arg(m_options.runs));
        print(QStringLiteral("  bare prepared QSqlQuery, bound by position %1")
                  .arg(ms(median(bareTimes))));
        print(QStringLiteral("  borrowed Query in a Transaction            %1")
                  .arg(ms(median(oursTimes))));
        // Above 1 the borrowed query is slower than the bare prepared statement.
        printRatio(name, median(oursTimes) / median(bareTimes));
    }

    void printRatio(const QString &name, double ratio)
    {
        // One line per ratio, with two decimals after the name and its suffix, e.g. ratio
        // insert_10k_rows_pg followed by the value.
        print(QStringLiteral("ratio %1%2 %3").arg(name, m_suffix).arg(ratio, 0, 'f', 2));
    }

    // Owned by the caller; it must outlive the bench.
    Connection &m_connection;
    QString m_suffix;
    Options m_options;
};

// The timer includes building the file, so the printed seconds appear only when made is true; a
// reused file prints reused instead.
void runSqlite(const Options &options)
{
    QElapsedTimer timer;
    timer.start();
    bool made = false;
    const QString path
        = benchdata::sqliteBusinessDatabase(benchdata::workFolder(), options.volume, &made);
    Connection connection(QStringLiteral("adoacccon"));
    ConnectionParams params;
    params.file = path;
    connection.open(params);
    // The counts come from the tables themselves.
    const benchdata::Summary summary = benchdata::summarise(connection);
    print(QStringLiteral("SQLite %1 (%2): %3 bills, %4 lines")
              .arg(path,
                   made ? QStringLiteral("made in %1 s").arg(timer.elapsed() / 1000.0, 0, 'f', 1)
                        : QStringLiteral("reused"))
              .arg(summary.bills)
              .arg(summary.lines));
    // Empty suffix: the SQLite names are printed without one.
    DataLayerBench(connection, QString(), options).run();
}

void runPostgres(const Options &options)
{
    // Created with the business schema here and dropped when this object is destroyed at the end
    // of the function; connection, declared after it, is destroyed first.
    benchdata::ScratchPostgresDatabase database(QStringLiteral("quenlor_bench"));
    Connection connection(QStringLiteral("adoacccon"));
    connection.open(database.params());
    QElapsedTimer timer;
    timer.start();
    // The scratch database starts empty on every run, so it is always filled, and the timer
    // measures that fill.
    benchdata::fillBusinessDatabase(connection, options.volume);
    // VACUUM ANALYZE gathers planner statistics on the freshly filled tables before any timing.
    connection.executeRaw(QStringLiteral("VACUUM ANALYZE"));
    const benchdata::Summary summary = benchdata::summarise(connection);
    print(QStringLiteral("PostgreSQL %1:%2/%3 (filled in %4 s): %5 bills, %6 lines")
              .arg(database.params().host)
              .arg(database.params().port)
              .arg(database.name())
              .arg(timer.elapsed() / 1000.0, 0, 'f', 1)
              .arg(summary.bills)
              .arg(summary.lines));
    // The _pg suffix marks every printed name of this engine.
    DataLayerBench(connection, QStringLiteral("_pg"), options).run();
}

} // namespace

int main(int argc, char **argv)
{
    // Provides the argument list that parse reads.
    QCoreApplication app(argc, argv);
    try {
        const Options options = parse(app.arguments());
        runSqlite(options);
        if (benchdata::postgresConfigured())
            runPostgres(options);
        else
            print(QStringLiteral("PostgreSQL skipped: QUENLOR_TEST_PGHOST is not set"));
    } catch (const Error &e) {
        // Only Error is caught: its message goes to stderr and the exit code is 1.
        std::fprintf(stderr, "bench_datalayer: %s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}
