// What the logistics-bill editor's save costs over the bare inserts it stands for:
//
//  save_200_lines  a bill of 200 scratch lines saved through the editor (TFormxzrk::SaveBill:
//                  the checks, the header stamp on the scratch lines, reading and converting
//                  them, then the count and the 200 line inserts and the header insert in one
//                  server transaction), against one prepared QSqlQuery inserting the same 200
//                  lines and the header in one transaction.
//  store_200_lines only the save's server transaction (storeLogisticsBill on lines already
//                  read), against the same bare inserts: what the save adds on the server.
//
// Each run refills the scratch lines untimed; the two sides alternate and the medians are
// compared. SQLite always; PostgreSQL as well when QUENLOR_TEST_PGHOST (and _PGPORT, _PGUSER)
// name a server, in a database made and dropped by the run.
//
//   bench_logistics_save [--runs N]

#include "benchdata.h"

#include "data/dbhouse.h"
#include "data/schemainstaller.h"
#include "frame/session.h"
#include "logistics/formxzrk.h"
#include "logistics/logisticsbill.h"
#include "platform/error.h"
#include "settings/globalsettings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

using benchdata::print;
using benchdata::median;
using benchdata::milliseconds;
using benchdata::check;

constexpr int lineCount = 200;

const QString lineInsert = QStringLiteral(
    "insert into dd_ckmxb(ddbh,khbh,khmc,khdz,khpyzjh,lxr,lxdh,ywy,spbh,spmc,xhgg,sppyzjh,dw,sl,zl,"
    "xfje,tfje,hfje,sgdh,fhr,fhrdh,shr,shrdh,zzmc,dzmc,dsje,hjje,yfje,czy,drq,bzsm,sfdyld,zdmc) "
    "values(:ddbh,:khbh,:khmc,:khdz,:khpyzjh,:lxr,:lxdh,:ywy,:spbh,:spmc,:xhgg,:sppyzjh,:dw,:sl,"
    ":zl,:xfje,:tfje,:hfje,:sgdh,:fhr,:fhrdh,:shr,:shrdh,:zzmc,:dzmc,:dsje,:hjje,:yfje,:czy,:drq,"
    ":bzsm,:sfdyld,:zdmc)");
const QString headerInsert = QStringLiteral(
    "insert into dd_ckhzb(ddbh,khbh,khmc,khdz,pyzjh,lxdh,sl,zl,dsje,yfje,hjje,drq,czy,bzsm,sfxz,"
    "sgdh,zdmc) values(:ddbh,:khbh,:khmc,:khdz,:pyzjh,:lxdh,:sl,:zl,:dsje,:yfje,:hjje,:drq,:czy,"
    ":bzsm,:sfxz,:sgdh,:zdmc)");

// The lines as the editor's "输入完一行确定" leaves them in the scratch table (untimed).
void fillScratch(const benchdata::Bill &bill)
{
    QSqlDatabase db = dbhouse->bdado.database();
    QSqlQuery q(db);
    check(q.exec(QStringLiteral("delete from dd_rkmxbls")), q);
    check(db.transaction(), q);
    check(q.prepare(QStringLiteral(
              "insert into dd_rkmxbls(ddbh,spbh,spmc,xhgg,sppyzjh,dw,sl,czy,drq,bzsm,sgdh,fhr,"
              "fhrdh,shr,shrdh,xfje,tfje,hfje,zzmc,dsje,zl,hjje,yfje,dzmc,khdz) values(?,?,?,?,?,"
              "?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")),
          q);
    const QVariant drq = dbhouse->bdado.dateValue(bill.drq);
    for (const benchdata::BillLine &line : bill.lines) {
        const QVariantList values{bill.ddbh,   line.spbh, line.spmc,  QString(""), line.sppyzjh,
                                  QString(""), line.sl,   bill.czy,   drq,         line.bzsm,
                                  bill.sgdh,   line.fhr,  line.fhrdh, line.shr,    line.shrdh,
                                  line.xfje,   line.tfje, line.hfje,  line.zzmc,   line.dsje,
                                  line.zl,     line.hjje, line.yfje,  line.dzmc,   line.khdz};
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values[i]);
        check(q.exec(), q);
    }
    check(db.commit(), q);
}

// The same 200 line inserts and the header insert, one prepared query each, one transaction.
void bareSave(Connection &server, const benchdata::Bill &bill, const QString &ddbh)
{
    QSqlDatabase db = server.database();
    QSqlQuery lines(db);
    QSqlQuery header(db);
    check(lines.prepare(lineInsert), lines);
    check(header.prepare(headerInsert), header);
    check(db.transaction(), lines);
    const QVariant drq = server.dateValue(bill.drq);
    const QString empty(QStringLiteral(""));
    double sl = 0, yfje = 0, dsje = 0;
    for (const benchdata::BillLine &line : bill.lines) {
        const QVariantList values{
            ddbh,     bill.khbh,  bill.khmc, line.khdz,     bill.pyzjh,   empty,     bill.lxdh,
            empty,    line.spbh,  line.spmc, line.xhgg,     line.sppyzjh, empty,     line.sl,
            line.zl,  line.xfje,  line.tfje, line.hfje,     ddbh,         line.fhr,  line.fhrdh,
            line.shr, line.shrdh, line.zzmc, line.dzmc,     line.dsje,    line.hjje, line.yfje,
            bill.czy, drq,        line.bzsm, QString("否"), bill.zdmc};
        for (int i = 0; i < values.size(); ++i)
            lines.bindValue(i, values[i]);
        check(lines.exec(), lines);
        sl += line.sl;
        yfje += line.yfje;
        dsje += line.dsje;
    }
    const QVariant no = server.engine() == Engine::SQLite ? QVariant(0) : QVariant(false);
    const QVariantList values{ddbh,
                              bill.khbh,
                              bill.khmc,
                              empty,
                              bill.pyzjh,
                              bill.lxdh,
                              sl,
                              0,
                              dsje,
                              yfje,
                              QVariant(),
                              drq,
                              bill.czy,
                              bill.bzsm,
                              no,
                              ddbh,
                              bill.zdmc};
    for (int i = 0; i < values.size(); ++i)
        header.bindValue(i, values[i]);
    check(header.exec(), header);
    check(db.commit(), header);
}

struct Workstation
{
    std::unique_ptr<benchdata::ScratchPostgresDatabase> postgres;
};

// A program folder with its settings, a fresh local file and a fresh business database.
void prepare(Engine engine, Workstation &station)
{
    const QString folder = QDir(benchdata::workFolder())
                               .absoluteFilePath(engine == Engine::SQLite
                                                     ? QStringLiteral("logistics_save_sqlite")
                                                     : QStringLiteral("logistics_save_postgres"));
    QDir(folder).removeRecursively();
    if (!QDir().mkpath(folder + QStringLiteral("/dat")))
        throw Error(QStringLiteral("cannot create %1").arg(folder));
    const QDir dir(folder);
    schema::createSqliteFile(dir.absoluteFilePath(QStringLiteral("dat/drelmdemo.db")),
                             schema::Database::Local);
    delete GlobalSettings;
    GlobalSettings = new TGlobal(dir.absoluteFilePath(QStringLiteral("quenlor.ini")));
    QString server = QStringLiteral("127.0.0.1");
    if (engine == Engine::SQLite) {
        schema::createSqliteFile(dir.absoluteFilePath(QStringLiteral("dat/tolvdb.db")),
                                 schema::Database::Business);
        GlobalSettings->database.engine = QStringLiteral("sqlite");
        GlobalSettings->database.sqliteFile = QStringLiteral("dat/tolvdb.db");
    } else {
        station.postgres = std::make_unique<benchdata::ScratchPostgresDatabase>(
            QStringLiteral("logistics_save"));
        const ConnectionParams params = station.postgres->params();
        GlobalSettings->database.engine = QStringLiteral("postgres");
        GlobalSettings->database.port = params.port;
        GlobalSettings->database.database = params.database;
        GlobalSettings->database.user = params.user;
        server = params.host;
    }
    GlobalSettings->server_name = server;
    delete dbhouse;
    dbhouse = new Tdbhouse();
    dbhouse->openLocal();
    dbhouse->openServer(server);
}

void run(Engine engine, int runs)
{
    const QString name
        = engine == Engine::SQLite ? QStringLiteral("sqlite") : QStringLiteral("postgres");
    Workstation station;
    prepare(engine, station);
    CurrentOperatorId = QStringLiteral("07");
    CurrentOperatorName = QStringLiteral("张三");
    CurrentOperatorStation = QStringLiteral("北京站");

    benchdata::BillMaker maker;
    benchdata::Bill bill = maker.bill(QDate::currentDate(), 0, 1, lineCount);
    bill.czy = CurrentOperatorName;
    bill.zdmc = CurrentOperatorStation;

    auto editor = std::make_unique<TFormxzrk>();
    editor->iniClick();
    // The lines and header the server transaction alone stores.
    fillScratch(bill);
    const QVector<LogisticsBillLine> lines = scratch::readLines();
    LogisticsBillHeader header;
    header.khbh = bill.khbh;
    header.khmc = bill.khmc;
    header.lxdh = bill.lxdh;
    header.bzsm = bill.bzsm;
    header.drq = bill.drq;
    header.czy = bill.czy;
    header.zdmc = bill.zdmc;
    QVector<double> ours, bare, store;
    // One run of each side first, untimed, warms the caches and the drivers.
    for (int i = -1; i < runs; ++i) {
        fillScratch(bill);
        editor->Edit3->setText(bill.khmc);
        editor->Edit21->setText(bill.khbh);
        editor->Edit16->setText(bill.lxdh);
        editor->Edit20->setText(bill.bzsm);
        const double saved = milliseconds([&] { editor->SaveBill(); });
        editor->iniClick();
        const QString number = QStringLiteral("BARE%1").arg(i + 1, 6, 10, QLatin1Char('0'));
        const double inserted = milliseconds([&] { bareSave(dbhouse->adoacccon, bill, number); });
        header.ddbh = header.sgdh = QStringLiteral("STORE%1").arg(i + 1, 6, 10, QLatin1Char('0'));
        const double stored = milliseconds([&] { storeLogisticsBill(header, lines, true); });
        if (i >= 0) {
            ours.append(saved);
            bare.append(inserted);
            store.append(stored);
        }
    }
    editor.reset();
    delete dbhouse;
    dbhouse = nullptr;
    delete GlobalSettings;
    GlobalSettings = nullptr;

    const double o = median(ours), b = median(bare), t = median(store);
    print(QStringLiteral("%1 save_200_lines: editor %2 ms, bare %3 ms (median of %4)")
              .arg(name)
              .arg(o, 0, 'f', 2)
              .arg(b, 0, 'f', 2)
              .arg(runs));
    print(QStringLiteral("%1 store_200_lines: server transaction %2 ms, bare %3 ms")
              .arg(name)
              .arg(t, 0, 'f', 2)
              .arg(b, 0, 'f', 2));
    print(QStringLiteral("ratio save_200_lines_%1 %2").arg(name).arg(o / b, 0, 'f', 2));
    print(QStringLiteral("ratio store_200_lines_%1 %2").arg(name).arg(t / b, 0, 'f', 2));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int runs = 31;
    const QStringList arguments = app.arguments();
    const int at = arguments.indexOf(QStringLiteral("--runs"));
    if (at >= 0)
        runs = std::max(1, arguments.value(at + 1).toInt());
    try {
        run(Engine::SQLite, runs);
        if (benchdata::postgresConfigured())
            run(Engine::PostgreSQL, runs);
    } catch (const Error &error) {
        print(QStringLiteral("error: ") + error.message());
        return 1;
    }
    return 0;
}
