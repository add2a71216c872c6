// What a workbook import costs over the bare statements it stands for:
//
//  import_65535_vehicles  the largest sheet (65,535 vehicle records under the heading) imported
//                         through the vehicle import dialog: the file read, every record checked,
//                         then per record the delete of its plate and the insert in one write
//                         turn, the progress bar kept moving; against the same deletes and
//                         inserts on two bare prepared QSqlQuerys in one transaction (PostgreSQL:
//                         behind the same table lock), the values already in memory.
//  store_65535_vehicles   only the store (storeImportRecords on records already read and
//                         checked), against the same bare floor.
//
// The table holds every plate of the sheet before each timed run, so every delete finds its row.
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

// The import's work done bare: per vehicle the delete of its plate and the insert, prepared
// once, in one transaction.
class BareImport
{
public:
    explicit BareImport(Connection &server)
        : m_server(server)
        , m_remove(server.database())
        , m_insert(server.database())
        , m_control(server.database())
    {
        check(m_remove.prepare(QStringLiteral("delete from w_clxxb where cphm= ? ")), m_remove);
        check(m_insert.prepare(
                  QStringLiteral("insert into w_clxxb(cphm,czxm,lxdh,bzsm) values(?,?,?,?) ")),
              m_insert);
    }

    void run(const QVector<Vehicle> &vehicles)
    {
        const bool sqlite = m_server.engine() == Engine::SQLite;
        check(m_control.exec(sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN")),
              m_control);
        if (!sqlite)
            check(m_control.exec(QStringLiteral("LOCK TABLE w_clxxb IN SHARE ROW EXCLUSIVE MODE")),
                  m_control);
        for (const Vehicle &v : vehicles) {
            m_remove.bindValue(0, v.cphm);
            check(m_remove.exec(), m_remove);
            m_insert.bindValue(0, v.cphm);
            m_insert.bindValue(1, v.czxm);
            m_insert.bindValue(2, v.lxdh);
            m_insert.bindValue(3, v.bzsm);
            check(m_insert.exec(), m_insert);
        }
        check(m_control.exec(QStringLiteral("COMMIT")), m_control);
    }

private:
    Connection &m_server;
    QSqlQuery m_remove, m_insert, m_control;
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

    auto floor = std::make_unique<BareImport>(dbhouse->adoacccon);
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
    QVector<double> ours, bare, store;
    // One run of each side first, untimed, fills the table and warms the caches.
    for (int i = -1; i < runs; ++i) {
        settle();
        const double imported = milliseconds(importThroughDialog);
        settle();
        const double inserted = milliseconds([&] { floor->run(vehicles); });
        settle();
        const double stored = milliseconds([&] { storeImportRecords(layout, read.records); });
        if (i >= 0) {
            ours.append(imported);
            bare.append(inserted);
            store.append(stored);
        }
    }
    if (storedVehicles() != vehicles.size())
        throw Error(QStringLiteral("the table holds %1 vehicles").arg(storedVehicles()));
    floor.reset();
    ui::setPrompter(nullptr);
    benchdata::closeDataModule();

    const double o = median(ours), b = median(bare), s = median(store);
    print(QStringLiteral("%1 import_65535_vehicles: dialog %2 ms, bare %3 ms (median of %4)")
              .arg(name)
              .arg(o, 0, 'f', 1)
              .arg(b, 0, 'f', 1)
              .arg(runs));
    print(QStringLiteral("%1 store_65535_vehicles: store %2 ms, bare %3 ms")
              .arg(name)
              .arg(s, 0, 'f', 1)
              .arg(b, 0, 'f', 1));
    print(QStringLiteral("ratio import_65535_vehicles_%1 %2").arg(name).arg(o / b, 0, 'f', 2));
    print(QStringLiteral("ratio store_65535_vehicles_%1 %2").arg(name).arg(s / b, 0, 'f', 2));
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
