// What a workbook import costs over the bare statements it stands for:
//
//  import_65535_vehicles  the largest sheet (65,535 vehicle records under the heading) imported
//                         through the vehicle import dialog: the file read, every record checked,
//                         then per batch of records the delete of their plates and their insert
//                         in one write turn, the progress bar kept moving; against the same
//                         batched deletes and inserts on bare QSqlQuerys in one transaction
//                         (PostgreSQL: behind the same table lock, with the same planner
//                         setting), the values already in memory. The table holds every plate
//                         of the sheet before each timed run, so every delete finds its rows.
//  store_65535_vehicles   only the store (storeImportRecords on records already read and
//                         checked), against the same bare floor.
//  import_65535_vehicles_after_analyze
//                         the import into a table emptied and then analysed (as after
//                         "删除所有车辆记录" once autovacuum has run), against the bare batches
//                         into the same table.
//  store_65535_vehicles_after_analyze
//                         only the store, into that table, against the same bare floor.
//  per_record_65535_vehicles
//                         for reference, no ratio: the bare engine storing the full table record
//                         by record (a prepared delete and insert per record), as the import did
//                         before it sent batches.
//
// The sides alternate and the medians are compared. SQLite always; PostgreSQL as well when
// QUENLOR_TEST_PGHOST (and _PGPORT, _PGUSER) name a server, in a database made and dropped by
// the run.
//
//   bench_imports [--runs N]

#include "benchdata.h"

#include "data/dbhouse.h"
#include "data/schemainstaller.h"
#include "masterdata/imports.h"
#include "platform/error.h"
#include "platform/ui/prompter.h"
#include "platform/xls/xlswriter.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSqlQuery>
#include <algorithm>
#include <map>
#include <memory>

namespace {

using benchdata::check;
using benchdata::median;
using benchdata::milliseconds;
using benchdata::print;

constexpr int recordCount = 65535; // the sheet's last row is 65,535 under the heading

struct Vehicle
{
    QString cphm, czxm, lxdh, bzsm;
};

QVector<Vehicle> makeVehicles()
{
    static const QStringList provinces{"湘", "粤", "鄂", "赣", "桂", "川"};
    static const QStringList drivers{"张三", "李四", "王五", "赵六", "欧阳明", "陈小红", "刘大勇"};
    static const QStringList remarks{"", "常跑长沙", "冷藏车", "挂靠车辆，月结"};
    QVector<Vehicle> vehicles;
    vehicles.reserve(recordCount);
    for (int i = 0; i < recordCount; ++i) {
        vehicles.append({provinces[i % provinces.size()]
                             + QStringLiteral("A%1").arg(i, 5, 10, QLatin1Char('0')),
                         drivers[i % drivers.size()],
                         QStringLiteral("139%1").arg(i * 7919 % 100000000, 8, 10, QLatin1Char('0')),
                         remarks[i % remarks.size()]});
    }
    return vehicles;
}

// The sheet as a clerk would fill it, written by the program's own workbook writer.
QString writeSheet(const QVector<Vehicle> &vehicles)
{
    const QString path
        = QDir(benchdata::workFolder()).absoluteFilePath(QStringLiteral("vehicles_65535.xls"));
    XlsWriter writer;
    writer.create(path);
    const QStringList heading{"车牌号", "司机", "电话", "备注"};
    for (int column = 0; column < heading.size(); ++column)
        writer.writeLabel(0, column, heading[column]);
    for (int i = 0; i < vehicles.size(); ++i) {
        const Vehicle &v = vehicles[i];
        writer.writeLabel(i + 1, 0, v.cphm);
        writer.writeLabel(i + 1, 1, v.czxm);
        writer.writeLabel(i + 1, 2, v.lxdh);
        if (!v.bzsm.isEmpty())
            writer.writeLabel(i + 1, 3, v.bzsm);
    }
    writer.close();
    return path;
}

// Answers the import's file dialog with the sheet and keeps the messages, as the clerk's OK.
class BenchPrompter : public ui::Prompter
{
public:
    QString file;
    QStringList messages;

    int message(const ui::MessageBox &box) override
    {
        messages.append(box.text);
        return ui::mrOk;
    }
    int execDialog(QDialog *) override { return ui::mrCancel; }
    QString fileDialog(QWidget *, ui::FileDialogRequest &) override { return file; }
    void openPath(const QString &, std::function<void(bool)> whenKnown) override
    {
        whenKnown(false);
    }
};

// The import's work done bare on a transaction of its own: per batch of vehicles one delete of
// their plates and one insert of them all (or per vehicle its delete and insert), statements
// prepared once per size in each run, as each import prepares its own.
class BareImport
{
public:
    BareImport(Connection &server, int batch)
        : m_server(server)
        , m_batch(batch)
        , m_control(server.database())
    {
    }

    void run(const QVector<Vehicle> &vehicles)
    {
        const bool sqlite = m_server.engine() == Engine::SQLite;
        exec(sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
        if (!sqlite) {
            exec(QStringLiteral("LOCK TABLE w_clxxb IN SHARE ROW EXCLUSIVE MODE"));
            if (m_batch > 1)
                exec(QStringLiteral("SET LOCAL enable_seqscan = off"));
        }
        for (qsizetype first = 0; first < vehicles.size(); first += m_batch) {
            const int count = int(std::min<qsizetype>(m_batch, vehicles.size() - first));
            Statements &statements = statementsFor(count);
            for (int i = 0; i < count; ++i)
                statements.remove.bindValue(i, vehicles[first + i].cphm);
            check(statements.remove.exec(), statements.remove);
            for (int i = 0; i < count; ++i) {
                const Vehicle &v = vehicles[first + i];
                statements.insert.bindValue(4 * i, v.cphm);
                statements.insert.bindValue(4 * i + 1, v.czxm);
                statements.insert.bindValue(4 * i + 2, v.lxdh);
                statements.insert.bindValue(4 * i + 3, v.bzsm);
            }
            check(statements.insert.exec(), statements.insert);
        }
        exec(QStringLiteral("COMMIT"));
        m_statements.clear();
    }

private:
    struct Statements
    {
        QSqlQuery remove, insert;
    };

    void exec(const QString &statement) { check(m_control.exec(statement), m_control); }

    Statements &statementsFor(int count)
    {
        auto found = m_statements.find(count);
        if (found != m_statements.end())
            return *found->second;
        QStringList keys, rows;
        for (int i = 0; i < count; ++i) {
            keys << QStringLiteral("?");
            rows << QStringLiteral("(?,?,?,?)");
        }
        auto statements = std::make_unique<Statements>(
            Statements{QSqlQuery(m_server.database()), QSqlQuery(m_server.database())});
        check(statements->remove.prepare(QStringLiteral("delete from w_clxxb where cphm in (%1)")
                                             .arg(keys.join(QLatin1Char(',')))),
              statements->remove);
        check(statements->insert.prepare(
                  QStringLiteral("insert into w_clxxb(cphm,czxm,lxdh,bzsm) values %1")
                      .arg(rows.join(QLatin1Char(',')))),
              statements->insert);
        return *m_statements.emplace(count, std::move(statements)).first->second;
    }

    Connection &m_server;
    int m_batch;
    QSqlQuery m_control;
    std::map<int, std::unique_ptr<Statements>> m_statements;
};

// Every side starts from the same table: the dead rows of the run before are cleared away
// untimed (PostgreSQL keeps them until a vacuum; SQLite reuses their pages at once).
void settle()
{
    if (dbhouse->adoacccon.engine() != Engine::PostgreSQL)
        return;
    QSqlQuery vacuum(dbhouse->adoacccon.database());
    check(vacuum.exec(QStringLiteral("VACUUM ANALYZE w_clxxb")), vacuum);
}

// The table as "删除所有车辆记录" leaves it once autovacuum has been by: empty, and analysed so.
void emptyAndAnalyse()
{
    QSqlQuery query(dbhouse->adoacccon.database());
    check(query.exec(QStringLiteral("delete from w_clxxb")), query);
    check(query.exec(dbhouse->adoacccon.engine() == Engine::PostgreSQL
                         ? QStringLiteral("VACUUM ANALYZE w_clxxb")
                         : QStringLiteral("ANALYZE w_clxxb")),
          query);
}

qint64 storedVehicles()
{
    QSqlQuery count(dbhouse->adoacccon.database());
    check(count.exec(QStringLiteral("select count(*) from w_clxxb")), count);
    check(count.next(), count);
    return count.value(0).toLongLong();
}

void run(Engine engine, int runs, const QVector<Vehicle> &vehicles, const QString &sheet)
{
    const QString name
        = engine == Engine::SQLite ? QStringLiteral("sqlite") : QStringLiteral("postgres");
    std::unique_ptr<benchdata::ScratchPostgresDatabase> postgres;
    ConnectionParams server;
    if (engine == Engine::SQLite) {
        server.file
            = QDir(benchdata::workFolder()).absoluteFilePath(QStringLiteral("imports_tolvdb.db"));
        QFile::remove(server.file);
        schema::createSqliteFile(server.file, schema::Database::Business);
    } else {
        postgres = std::make_unique<benchdata::ScratchPostgresDatabase>(QStringLiteral("imports"));
        server = postgres->params();
    }
    benchdata::openDataModule(QStringLiteral("imports_") + name, server);

    BenchPrompter prompter;
    prompter.file = sheet;
    ui::setPrompter(&prompter);
    const ImportLayout layout = vehicleImportLayout();
    const ImportSheet read = readImportSheet(sheet, layout);
    if (read.records.size() != vehicles.size())
        throw Error(QStringLiteral("the sheet reads %1 records").arg(read.records.size()));

    auto floor = std::make_unique<BareImport>(dbhouse->adoacccon, importBatchRecords(engine));
    auto perRecord = std::make_unique<BareImport>(dbhouse->adoacccon, 1);
    auto importThroughDialog = [&] {
        prompter.messages.clear();
        TFormdrkh dialog(nullptr);
        dialog.show();
        dialog.BitBtn1->click();
        if (prompter.messages.size() != 1
            || !prompter.messages[0].startsWith(QStringLiteral("导入成功")))
            throw Error(QStringLiteral("the import said: ")
                        + prompter.messages.join(QLatin1Char('\n')));
    };
    auto timed = [](const std::function<void()> &before, const std::function<void()> &body) {
        before();
        return milliseconds(body);
    };
    auto bareRun = [&] { floor->run(vehicles); };
    QVector<double> ours, bare, store, oursAnalysed, bareAnalysed, storeAnalysed, byRecord;
    // One run of each side first, untimed, fills the table and warms the caches.
    for (int i = -1; i < runs; ++i) {
        const double imported = timed(settle, importThroughDialog);
        const double batched = timed(settle, bareRun);
        const double stored = timed(settle, [&] { storeImportRecords(layout, read.records); });
        // Slow on PostgreSQL: timed once.
        const double recordByRecord
            = i == 0 ? timed(settle, [&] { perRecord->run(vehicles); }) : 0.0;
        const double importedAnalysed = timed(emptyAndAnalyse, importThroughDialog);
        const double storedAnalysed
            = timed(emptyAndAnalyse, [&] { storeImportRecords(layout, read.records); });
        const double batchedAnalysed = timed(emptyAndAnalyse, bareRun);
        if (storedVehicles() != vehicles.size())
            throw Error(QStringLiteral("the table holds %1 vehicles").arg(storedVehicles()));
        if (i >= 0) {
            ours.append(imported);
            bare.append(batched);
            store.append(stored);
            if (i == 0)
                byRecord.append(recordByRecord);
            oursAnalysed.append(importedAnalysed);
            storeAnalysed.append(storedAnalysed);
            bareAnalysed.append(batchedAnalysed);
        }
    }
    floor.reset();
    perRecord.reset();
    ui::setPrompter(nullptr);
    benchdata::closeDataModule();

    auto report = [&](const QString &row, const QString &side, double o, double b) {
        print(QStringLiteral("%1 %2: %3 %4 ms, bare %5 ms (median of %6)")
                  .arg(name, row, side)
                  .arg(o, 0, 'f', 1)
                  .arg(b, 0, 'f', 1)
                  .arg(runs));
        print(QStringLiteral("ratio %1_%2 %3").arg(row, name).arg(o / b, 0, 'f', 2));
    };
    const double b = median(bare);
    report(QStringLiteral("import_65535_vehicles"), QStringLiteral("dialog"), median(ours), b);
    report(QStringLiteral("store_65535_vehicles"), QStringLiteral("store"), median(store), b);
    report(QStringLiteral("import_65535_vehicles_after_analyze"),
           QStringLiteral("dialog"),
           median(oursAnalysed),
           median(bareAnalysed));
    report(QStringLiteral("store_65535_vehicles_after_analyze"),
           QStringLiteral("store"),
           median(storeAnalysed),
           median(bareAnalysed));
    print(QStringLiteral("%1 per_record_65535_vehicles: bare record by record %2 ms (one run)")
              .arg(name)
              .arg(median(byRecord), 0, 'f', 1));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int runs = 5;
    const QStringList arguments = app.arguments();
    const int at = arguments.indexOf(QStringLiteral("--runs"));
    if (at >= 0)
        runs = std::max(1, arguments.value(at + 1).toInt());
    try {
        const QVector<Vehicle> vehicles = makeVehicles();
        const QString sheet = writeSheet(vehicles);
        run(Engine::SQLite, runs, vehicles, sheet);
        if (benchdata::postgresConfigured())
            run(Engine::PostgreSQL, runs, vehicles, sheet);
    } catch (const Error &error) {
        print(QStringLiteral("error: ") + error.message());
        return 1;
    }
    return 0;
}
