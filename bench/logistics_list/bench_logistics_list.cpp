// What the logistics-bill list and the line query cost over the bare SQL they run, on a database
// of 100,000 bills with 1,000,000 lines:
//
//  list_35d_station     "物流单管理" as it opens for an operator of one dispatch station: the bills
//                       of the last 35 days of that station (TFormrkgl::BitBtn1Click: the
//                       connection probe, the bill query into the screen's qrkhzcx, its footer
//                       sums, the untick of the first bill's lines and the query of those lines
//                       into its qrkmxcx), then what both grids paint (row numbers and the display
//                       text of one screen of rows); against the same three statements on bare
//                       forward-only QSqlQuerys that read every value.
//  linequery_90d_station "物流单明细" as it opens for such an operator: the lines of the last 90
//                       days of the station (TFormtydcx::BitBtn1Click: probe, the query into
//                       the screen's qrkmxcx, six footer sums), then what its grid paints; against
//                       the same statement on a bare QSqlQuery.
//  linequery_90d_all    the same for an operator of "所有": the lines of every station.
//
// Each comparison also reports when the screen's first rows and footer sums can be painted,
// beside the whole result shown; and each line query a title-click sort of its grid by a text
// and by an amount, beside a bare sort of the same keys.
//
// "Today" is the last day of the generated bills, so the volumes stay the same however old the
// reused database file is. Each comparison alternates the two sides and compares the medians.
// The indexes of the bill tables and the plans of the statements are printed with the figures.
// SQLite always; PostgreSQL as well when QUENLOR_TEST_PGHOST (and _PGPORT, _PGUSER) name a
// server, in a database made, filled and dropped by the run.
//
//   bench_logistics_list [--small | --bills N --lines N] [--runs N]

#include "benchdata.h"

#include "data/dbhouse.h"
#include "data/schemainstaller.h"
#include "frame/session.h"
#include "logistics/formrkgl.h"
#include "logistics/formtydcx.h"
#include "platform/error.h"
#include "platform/grid/datagrid.h"
#include "platform/sql/query.h"
#include "platform/text/conversions.h"
#include "settings/globalsettings.h"

#include <QApplication>
#include <QCollator>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <functional>
#include <memory>
#include <numeric>

namespace {

using benchdata::check;
using benchdata::median;
using benchdata::milliseconds;
using benchdata::ms;
using benchdata::print;

// Rows a maximised grid shows at once.
constexpr int screenRows = 40;

// Every value the bare side reads is counted here, so no read can be left out.
qint64 valuesRead = 0;

// One statement as a screen builds it (its lines joined as the borrowed query joins them) with
// the values a bare QSqlQuery binds: dates and booleans as each engine stores them.
struct Statement
{
    QString sql;
    QVector<QPair<QString, QVariant>> params;
};

QVariant bareDate(Engine engine, const QDate &date)
{
    if (engine == Engine::SQLite)
        return date.startOfDay().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return date.startOfDay();
}

QVariant bareBool(Engine engine, bool value)
{
    return engine == Engine::SQLite ? QVariant(value ? 1 : 0) : QVariant(value);
}

QString lines(std::initializer_list<const char *> parts)
{
    QStringList joined;
    for (const char *part : parts)
        joined << QString::fromUtf8(part);
    return joined.join(QLatin1Char('\n'));
}

Statement billList(Engine engine, const QString &station, const QDate &from, const QDate &to)
{
    return {lines({"select * from dd_ckhzb where  (khmc like :khmc or khbh like :khbh )",
                   " and drq>= :rq0 ",
                   " and drq< :rq1 ",
                   " and zdmc= :zdmc ",
                   " order by ddbh "}),
            {{QStringLiteral("khmc"), QStringLiteral("%%")},
             {QStringLiteral("khbh"), QStringLiteral("%%")},
             {QStringLiteral("rq0"), bareDate(engine, from)},
             {QStringLiteral("rq1"), bareDate(engine, to.addDays(1))},
             {QStringLiteral("zdmc"), station}}};
}

Statement untick(Engine engine, const QString &ddbh)
{
    return {QStringLiteral("update dd_ckmxb set sfxz= :t0 where ddbh= :ddbh "),
            {{QStringLiteral("t0"), bareBool(engine, false)}, {QStringLiteral("ddbh"), ddbh}}};
}

Statement billLines(const QString &ddbh)
{
    return {QStringLiteral("select * from dd_ckmxb where ddbh= :ddbh order by iid "),
            {{QStringLiteral("ddbh"), ddbh}}};
}

Statement lineQuery(Engine engine, const QString &station, const QDate &from, const QDate &to)
{
    Statement s{
        lines(
            {"select * from dd_ckmxb where shr like :shr ", " and drq>= :rq0 ", " and drq< :rq1 "}),
        {{QStringLiteral("shr"), QStringLiteral("%%")},
         {QStringLiteral("rq0"), bareDate(engine, from)},
         {QStringLiteral("rq1"), bareDate(engine, to.addDays(1))}}};
    if (!station.isEmpty()) {
        s.sql += QStringLiteral("\n and zdmc= :zdmc ");
        s.params.append({QStringLiteral("zdmc"), station});
    }
    s.sql += QStringLiteral("\n order by ddbh,iid ");
    return s;
}

void prepare(QSqlQuery &q, const Statement &s)
{
    check(q.prepare(s.sql), q);
    for (const auto &param : s.params)
        q.bindValue(QLatin1Char(':') + param.first, param.second);
}

// Runs a statement bare and reads every value of every row; the first row's value of `keyField`
// goes to *firstKey.
qint64 readAll(QSqlDatabase db,
               const Statement &s,
               const QString &keyField = QString(),
               QString *firstKey = nullptr)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    prepare(q, s);
    check(q.exec(), q);
    const QSqlRecord record = q.record();
    const int count = record.count();
    const int key = keyField.isEmpty() ? -1 : record.indexOf(keyField);
    qint64 rows = 0, values = 0;
    if (firstKey)
        firstKey->clear();
    while (q.next()) {
        for (int i = 0; i < count; ++i)
            values += q.value(i).isNull() ? 0 : 1;
        if (rows == 0 && firstKey && key >= 0)
            *firstKey = q.value(key).toString();
        ++rows;
    }
    check(!q.lastError().isValid(), q);
    valuesRead += values;
    return rows;
}

void execute(QSqlDatabase db, const Statement &s)
{
    QSqlQuery q(db);
    prepare(q, s);
    check(q.exec(), q);
}

// The row numbers and the display text of the rows `rows` of a grid.
qint64 paint(const DataGrid &grid, int rows)
{
    const QAbstractItemModel *model = grid.view()->model();
    rows = std::min(rows, model->rowCount());
    const int columns = model->columnCount();
    qint64 cells = 0;
    for (int row = 0; row < rows; ++row) {
        cells += model->headerData(row, Qt::Vertical, Qt::DisplayRole).toString().size() > 0;
        for (int column = 0; column < columns; ++column)
            cells += model->index(row, column).data().toString().isNull() ? 0 : 1;
    }
    return cells;
}

void printIndexes(Connection &connection)
{
    QSqlQuery q(connection.database());
    if (connection.engine() == Engine::SQLite) {
        check(q.exec(QStringLiteral("select name, sql from sqlite_master where type = 'index' "
                                    "and tbl_name in ('dd_ckhzb', 'dd_ckmxb') order by name")),
              q);
    } else {
        check(q.exec(QStringLiteral("select indexname, indexdef from pg_indexes where tablename "
                                    "in ('dd_ckhzb', 'dd_ckmxb') order by indexname")),
              q);
    }
    print(QStringLiteral("  indexes of dd_ckhzb and dd_ckmxb:"));
    while (q.next()) {
        print(QStringLiteral("    %1: %2")
                  .arg(q.value(0).toString(),
                       q.value(1).isNull() ? QStringLiteral("(primary key)")
                                           : q.value(1).toString()));
    }
}

// PostgreSQL cannot prepare an EXPLAIN: its plan is asked for with the values written as
// literals by the driver's own quoting (bench constants, never operator input).
QString withLiterals(const QSqlDatabase &db, const Statement &s)
{
    QString sql = s.sql;
    static const QRegularExpression name(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
    QString result;
    qsizetype at = 0;
    auto match = name.globalMatch(sql);
    while (match.hasNext()) {
        const auto m = match.next();
        result += sql.mid(at, m.capturedStart() - at);
        QVariant value;
        for (const auto &param : s.params) {
            if (param.first == m.captured(1))
                value = param.second;
        }
        // A date as untyped text takes the column's own type, as the bound value does.
        if (value.typeId() == QMetaType::QDateTime)
            value = value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QSqlField field(QString(), value.metaType());
        field.setValue(value);
        result += db.driver()->formatValue(field);
        at = m.capturedEnd();
    }
    return result + sql.mid(at);
}

void printPlan(Connection &connection, const QString &title, const Statement &s)
{
    QSqlQuery q(connection.database());
    if (connection.engine() == Engine::SQLite) {
        prepare(q, Statement{QStringLiteral("EXPLAIN QUERY PLAN ") + s.sql, s.params});
        check(q.exec(), q);
    } else {
        check(q.exec(QStringLiteral("EXPLAIN ") + withLiterals(connection.database(), s)), q);
    }
    print(QStringLiteral("  plan of %1:").arg(title));
    const int detail = connection.engine() == Engine::SQLite ? 3 : 0;
    while (q.next())
        print(QStringLiteral("    ") + q.value(detail).toString());
}

struct Comparison
{
    QVector<double> ours, bare, oursQuery;
    qint64 oursRows = 0, bareRows = 0;
};

void report(const QString &name, const QString &suffix, const Comparison &c, double everyCell)
{
    if (c.oursRows != c.bareRows) {
        throw Error(QStringLiteral("%1: %2 rows through the screen, %3 bare")
                        .arg(name)
                        .arg(c.oursRows)
                        .arg(c.bareRows));
    }
    print(QStringLiteral("%1_%2: %3 rows, %4 runs")
              .arg(name, suffix)
              .arg(c.bareRows)
              .arg(c.ours.size()));
    print(QStringLiteral("  bare QSqlQuery, every value                  %1")
              .arg(ms(median(c.bare))));
    print(QStringLiteral("  screen's query (borrowed query, sums)        %1")
              .arg(ms(median(c.oursQuery))));
    print(QStringLiteral("  screen's query + what its grids paint        %1")
              .arg(ms(median(c.ours))));
    print(QStringLiteral("  (display text of every cell, once: %1)").arg(ms(everyCell)));
    // The screen reads the whole result before it paints, since its footer sums cover every
    // row: its first screen comes when the whole result is in.
    print(QStringLiteral("  first screen: first rows and footer sums     %1")
              .arg(ms(median(c.ours))));
    print(QStringLiteral("  whole result: every row read and shown       %1")
              .arg(ms(median(c.ours) + everyCell)));
    print(QStringLiteral("ratio %1_%2 %3")
              .arg(name, suffix)
              .arg(median(c.ours) / median(c.bare), 0, 'f', 2));
}

class ListBench
{
public:
    ListBench(Connection &server, const QString &suffix, int runs)
        : m_server(server)
        , m_engine(server.engine())
        , m_suffix(suffix)
        , m_runs(runs)
    {
        const benchdata::Summary summary = benchdata::summarise(server);
        m_today = summary.lastDate;
        // The station with the most bills in the last 35 days: a busy operator's list.
        QSqlQuery q(server.database());
        prepare(q,
                Statement{QStringLiteral("select zdmc, count(*) from dd_ckhzb where drq >= :d "
                                         "group by zdmc order by 2 desc, 1"),
                          {{QStringLiteral("d"), bareDate(m_engine, m_today.addDays(-35))}}});
        check(q.exec(), q);
        check(q.next(), q);
        m_station = q.value(0).toString();
        print(QStringLiteral("  %1 bills, %2 lines, %3 to %4; operator's station %5")
                  .arg(summary.bills)
                  .arg(summary.lines)
                  .arg(dateToText(summary.firstDate), dateToText(m_today), m_station));
        printIndexes(server);
    }

    void run()
    {
        list();
        lines(m_station, QStringLiteral("linequery_90d_station"));
        lines(QString(), QStringLiteral("linequery_90d_all"));
    }

private:
    // Alternates the sides, one untimed round of each first.
    template<typename Ours, typename Bare>
    Comparison compare(Ours ours, Bare bare)
    {
        Comparison c;
        ours(c, false);
        bare(c, false);
        for (int run = 0; run < m_runs; ++run) {
            if (run % 2)
                bare(c, true);
            ours(c, true);
            if (run % 2 == 0)
                bare(c, true);
        }
        return c;
    }

    void list()
    {
        const QDate from = m_today.addDays(-35);
        CurrentOperatorStation = m_station;
        ListScreen screen(logisticsBillList());
        fillStationFilter(screen.combo(QStringLiteral("ComboBox2")));
        screen.edit(QStringLiteral("Edit2"))->setText(dateToText(from));
        screen.edit(QStringLiteral("Edit3"))->setText(dateToText(m_today));
        const Statement bills = billList(m_engine, m_station, from, m_today);
        printPlan(m_server, QStringLiteral("the bill list"), bills);

        QString firstBill;
        const Comparison result = compare(
            [&](Comparison &c, bool timed) {
                double query = 0;
                const double total = milliseconds([&] {
                    query = milliseconds([&] { screen.runQuery(); });
                    paint(*screen.grid(QStringLiteral("dbgrid3")), screenRows);
                    paint(*screen.grid(QStringLiteral("DBGrid2")), screenRows);
                });
                c.oursRows = screen.list()->recordCount();
                if (timed) {
                    c.ours.append(total);
                    c.oursQuery.append(query);
                }
            },
            [&](Comparison &c, bool timed) {
                const double total = milliseconds([&] {
                    c.bareRows = readAll(m_server.database(), bills, "ddbh", &firstBill);
                    execute(m_server.database(), untick(m_engine, firstBill));
                    readAll(m_server.database(), billLines(firstBill));
                });
                if (timed)
                    c.bare.append(total);
            });
        printPlan(m_server, QStringLiteral("the first bill's lines"), billLines(firstBill));
        printPlan(m_server, QStringLiteral("the untick"), untick(m_engine, firstBill));
        const double everyCell = milliseconds([&] {
            paint(*screen.grid(QStringLiteral("dbgrid3")), INT_MAX);
            paint(*screen.grid(QStringLiteral("DBGrid2")), INT_MAX);
        });
        report(QStringLiteral("list_35d_station"), m_suffix, result, everyCell);
        screen.close();
    }

    void lines(const QString &station, const QString &name)
    {
        const QDate from = m_today.addDays(-90);
        CurrentOperatorStation = station.isEmpty() ? QStringLiteral("所有") : station;
        ListScreen screen(logisticsLineQuery());
        fillStationFilter(screen.combo(QStringLiteral("ComboBox2")));
        screen.edit(QStringLiteral("Edit2"))->setText(dateToText(from));
        screen.edit(QStringLiteral("Edit3"))->setText(dateToText(m_today));
        const Statement statement = lineQuery(m_engine, station, from, m_today);
        printPlan(m_server, name, statement);

        const Comparison result = compare(
            [&](Comparison &c, bool timed) {
                double query = 0;
                const double total = milliseconds([&] {
                    query = milliseconds([&] { screen.runQuery(); });
                    paint(*screen.grid(QStringLiteral("DBGrid2")), screenRows);
                });
                c.oursRows = screen.list()->recordCount();
                if (timed) {
                    c.ours.append(total);
                    c.oursQuery.append(query);
                }
            },
            [&](Comparison &c, bool timed) {
                const double total
                    = milliseconds([&] { c.bareRows = readAll(m_server.database(), statement); });
                if (timed)
                    c.bare.append(total);
            });
        const double everyCell
            = milliseconds([&] { paint(*screen.grid(QStringLiteral("DBGrid2")), INT_MAX); });
        report(name, m_suffix, result, everyCell);
        sorts(name, *screen.grid(QStringLiteral("DBGrid2")));
        screen.close();
    }

    // A title click on the shown lines, by consignee (text) and by freight (amount), through the
    // grid; beside it a bare stable sort of the same keys read from the same rows (collation keys
    // for the text).
    void sorts(const QString &name, DataGrid &grid)
    {
        const Query *q = grid.query();
        const int rows = q->recordCount();
        for (const char *field : {"shr", "yfje"}) {
            const QString key = QString::fromLatin1(field);
            const int column = q->fieldIndex(key);
            const bool text = q->fieldTypeAt(column) == FieldType::Text;
            QVector<double> ours, bare;
            for (int run = 0; run < std::max(3, m_runs / 3); ++run) {
                grid.clearSort();
                ours.append(milliseconds([&] { grid.sortBy(key, Qt::AscendingOrder); }));
                bare.append(milliseconds([&] {
                    std::vector<int> order(rows);
                    std::iota(order.begin(), order.end(), 0);
                    if (text) {
                        QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
                        collator.setCaseSensitivity(Qt::CaseInsensitive);
                        std::vector<QCollatorSortKey> keys;
                        keys.reserve(rows);
                        for (int row = 0; row < rows; ++row)
                            keys.push_back(collator.sortKey(q->valueAt(row, column).toString()));
                        std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) {
                            return keys[a].compare(keys[b]) < 0;
                        });
                    } else {
                        std::vector<double> keys(rows);
                        for (int row = 0; row < rows; ++row)
                            keys[row] = q->valueAt(row, column).toDouble();
                        std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) {
                            return keys[a] < keys[b];
                        });
                    }
                }));
            }
            grid.clearSort();
            print(QStringLiteral("sort %1_%2 by %3: %4 rows").arg(name, m_suffix, key).arg(rows));
            print(QStringLiteral("  bare stable sort of the same keys            %1")
                      .arg(ms(median(bare))));
            print(QStringLiteral("  grid title sort (DataGrid::sortBy)           %1")
                      .arg(ms(median(ours))));
        }
    }

    Connection &m_server;
    Engine m_engine;
    QString m_suffix;
    int m_runs;
    QDate m_today;
    QString m_station;
};

void runSqlite(const benchdata::Volume &volume, int runs)
{
    QElapsedTimer timer;
    timer.start();
    bool made = false;
    ConnectionParams server;
    server.file = benchdata::sqliteBusinessDatabase(benchdata::workFolder(), volume, &made);
    print(QStringLiteral("SQLite %1 (%2)")
              .arg(server.file,
                   made ? QStringLiteral("made in %1 s").arg(timer.elapsed() / 1000.0, 0, 'f', 1)
                        : QStringLiteral("reused")));
    benchdata::openDataModule(QStringLiteral("logistics_list_sqlite"), server);
    ListBench(dbhouse->adoacccon, QStringLiteral("sqlite"), runs).run();
    benchdata::closeDataModule();
}

void runPostgres(const benchdata::Volume &volume, int runs)
{
    benchdata::ScratchPostgresDatabase database(QStringLiteral("logistics_list"));
    QElapsedTimer timer;
    timer.start();
    {
        Connection filler(QStringLiteral("benchfill"));
        filler.open(database.params());
        benchdata::fillBusinessDatabase(filler, volume);
        // A working server has its statistics; a freshly filled one gets them now.
        filler.executeRaw(QStringLiteral("VACUUM ANALYZE"));
    }
    print(QStringLiteral("PostgreSQL %1:%2/%3 (filled in %4 s)")
              .arg(database.params().host)
              .arg(database.params().port)
              .arg(database.name())
              .arg(timer.elapsed() / 1000.0, 0, 'f', 1));
    benchdata::openDataModule(QStringLiteral("logistics_list_postgres"), database.params());
    ListBench(dbhouse->adoacccon, QStringLiteral("postgres"), runs).run();
    benchdata::closeDataModule();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        const QStringList arguments = app.arguments();
        const benchdata::Volume volume = benchdata::volumeFromArguments(arguments);
        int runs = 9;
        const int at = arguments.indexOf(QStringLiteral("--runs"));
        if (at >= 0)
            runs = std::max(1, arguments.value(at + 1).toInt());
        CurrentOperatorName = QStringLiteral("张三");
        runSqlite(volume, runs);
        if (benchdata::postgresConfigured())
            runPostgres(volume, runs);
        else
            print(QStringLiteral("PostgreSQL skipped: QUENLOR_TEST_PGHOST is not set"));
    } catch (const Error &e) {
        std::fprintf(stderr, "bench_logistics_list: %s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}
