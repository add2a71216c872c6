// What the logistics-bill editor's save costs over the bare inserts it stands for:
//
//  save_200_lines  a bill of 200 scratch lines saved through the editor (TFormxzrk::SaveBill:
//                  the probe, the checks, the header stamp on the scratch lines, reading and
//                  converting them, then the count and the 200 line inserts and the header
//                  insert in one server transaction), against the same statements on bare
//                  QSqlQuerys: probe, count, stamp and read of the scratch lines, then the count,
//                  the inserts of the lines as read and the header in one transaction.
//  store_200_lines only the save's server transaction (storeLogisticsBill on lines already
//                  read), against the same bare floor.
//
// Each run refills the scratch lines untimed; the two sides alternate and the medians are
// compared. SQLite always; PostgreSQL as well when QUENLOR_TEST_PGHOST (and _PGPORT, _PGUSER)
// name a server, in a database made and dropped by the run.
//
//   bench_logistics_save [--runs N]

#include "benchdata.h"

#include "common/saveinputs.h"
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
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

using benchdata::check;
using benchdata::median;
using benchdata::milliseconds;
using benchdata::print;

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

// The save's work done bare, statement for statement: the connection probe, the count of the
// scratch lines, the header stamp on them and the read of every stamped line from the local
// file, then on the server in one transaction (PostgreSQL: behind the same table lock) the count
// of bills under the number, the inserts of the lines as read and the header insert. Its
// statements are prepared once and kept, as the borrowed queries keep theirs.
class BareSave
{
public:
    BareSave(Connection &server, Connection &local)
        : m_server(server)
        , m_local(local)
        , m_probe(server.database())
        , m_count(local.database())
        , m_stamp(local.database())
        , m_read(local.database())
        , m_stored(server.database())
        , m_lines(server.database())
        , m_header(server.database())
        , m_control(server.database())
    {
        m_probe.setForwardOnly(true);
        m_count.setForwardOnly(true);
        m_read.setForwardOnly(true);
        m_stored.setForwardOnly(true);
        check(m_probe.prepare(QStringLiteral("SELECT 1")), m_probe);
        check(m_count.prepare(QStringLiteral("select count(*) from dd_rkmxbls")), m_count);
        check(m_stamp.prepare(QStringLiteral(
                  "update dd_rkmxbls set khbh=?,khmc=?,khpyzjh=?,lxr=?,lxdh=?,ywy=?,htbh=?,"
                  "drq=?,ddbh=?,cgdh=?,czy=?,ckmc=?")),
              m_stamp);
        check(m_read.prepare(QStringLiteral(
                  "select iid,khdz,spbh,spmc,xhgg,sppyzjh,fhr,fhrdh,shr,shrdh,zzmc,dzmc,czy,bzsm,"
                  "sfdyld,sl,zl,xfje,tfje,hfje,dsje,hjje,yfje from dd_rkmxbls order by iid")),
              m_read);
        check(m_stored.prepare(QStringLiteral("select count(*) from dd_ckhzb where ddbh=?")),
              m_stored);
        check(m_lines.prepare(lineInsert), m_lines);
        check(m_header.prepare(headerInsert), m_header);
    }

    // Returns the milliseconds of the server transaction alone in *serverTime.
    void run(const benchdata::Bill &bill, const QString &ddbh, double *serverTime)
    {
        check(m_probe.exec(), m_probe);
        check(m_probe.next(), m_probe);
        m_probe.finish();
        check(m_count.exec(), m_count);
        check(m_count.next(), m_count);
        if (m_count.value(0).toInt() != lineCount)
            throw Error(
                QStringLiteral("the scratch table holds %1 lines").arg(m_count.value(0).toInt()));
        m_count.finish();
        const QString empty(QStringLiteral(""));
        const QVariantList stampValues{bill.khbh,
                                       bill.khmc,
                                       bill.pyzjh,
                                       empty,
                                       bill.lxdh,
                                       empty,
                                       empty,
                                       m_local.dateValue(bill.drq),
                                       ddbh,
                                       empty,
                                       bill.czy,
                                       empty};
        for (int i = 0; i < stampValues.size(); ++i)
            m_stamp.bindValue(i, stampValues[i]);
        check(m_stamp.exec(), m_stamp);

        // The scratch lines as the save reads them: 14 texts, then 8 numbers.
        struct Line
        {
            QString text[14];
            double number[8];
        };
        QVector<Line> read;
        check(m_read.exec(), m_read);
        while (m_read.next()) {
            Line line;
            for (int i = 0; i < 14; ++i)
                line.text[i] = m_read.value(1 + i).toString();
            for (int i = 0; i < 8; ++i)
                line.number[i] = m_read.value(15 + i).toDouble();
            read.append(line);
        }
        check(!m_read.lastError().isValid(), m_read);
        m_read.finish();

        *serverTime = milliseconds([&] {
            const QVariant drq = m_server.dateValue(bill.drq);
            const bool sqlite = m_server.engine() == Engine::SQLite;
            check(m_control.exec(sqlite ? QStringLiteral("BEGIN IMMEDIATE")
                                        : QStringLiteral("BEGIN")),
                  m_control);
            if (!sqlite) {
                check(m_control.exec(
                          QStringLiteral("LOCK TABLE dd_ckhzb IN SHARE ROW EXCLUSIVE MODE")),
                      m_control);
            }
            m_stored.bindValue(0, ddbh);
            check(m_stored.exec(), m_stored);
            check(m_stored.next(), m_stored);
            if (m_stored.value(0).toInt() != 0)
                throw Error(QStringLiteral("bill %1 is stored already").arg(ddbh));
            m_stored.finish();
            double sl = 0, yfje = 0, dsje = 0;
            for (const Line &line : read) {
                const QString *t = line.text;
                const double *n = line.number;
                // t: khdz spbh spmc xhgg sppyzjh fhr fhrdh shr shrdh zzmc dzmc czy bzsm sfdyld
                // n: sl zl xfje tfje hfje dsje hjje yfje
                const QVariantList values{
                    ddbh, bill.khbh, bill.khmc, t[0],  bill.pyzjh, empty,    bill.lxdh, empty, t[1],
                    t[2], t[3],      t[4],      empty, n[0],       n[1],     n[2],      n[3],  n[4],
                    ddbh, t[5],      t[6],      t[7],  t[8],       t[9],     t[10],     n[5],  n[6],
                    n[7], t[11],     drq,       t[12], t[13],      bill.zdmc};
                for (int i = 0; i < values.size(); ++i)
                    m_lines.bindValue(i, values[i]);
                check(m_lines.exec(), m_lines);
                sl += n[0];
                yfje += n[7];
                dsje += n[5];
            }
            const QVariant no = sqlite ? QVariant(0) : QVariant(false);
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
                m_header.bindValue(i, values[i]);
            check(m_header.exec(), m_header);
            check(m_control.exec(QStringLiteral("COMMIT")), m_control);
        });
    }

private:
    Connection &m_server;
    Connection &m_local;
    QSqlQuery m_probe, m_count, m_stamp, m_read, m_stored, m_lines, m_header, m_control;
};

struct Workstation
{
    std::unique_ptr<benchdata::ScratchPostgresDatabase> postgres;
};

// A program folder with its settings, a fresh local file and a fresh business database.
void prepare(Engine engine, Workstation &station)
{
    ConnectionParams server;
    if (engine == Engine::SQLite) {
        server.file = QDir(benchdata::workFolder())
                          .absoluteFilePath(QStringLiteral("logistics_save_tolvdb.db"));
        QFile::remove(server.file);
        schema::createSqliteFile(server.file, schema::Database::Business);
    } else {
        station.postgres = std::make_unique<benchdata::ScratchPostgresDatabase>(
            QStringLiteral("logistics_save"));
        server = station.postgres->params();
    }
    benchdata::openDataModule(engine == Engine::SQLite ? QStringLiteral("logistics_save_sqlite")
                                                       : QStringLiteral("logistics_save_postgres"),
                              server);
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
    header.zdmc = bill.zdmc;
    // The operator the editor's save stores under, as logged in above.
    const SaveInputs clerk = sessionInputs();
    QVector<double> ours, bare, bareServer, store;
    auto floor = std::make_unique<BareSave>(dbhouse->adoacccon, dbhouse->bdado);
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
        fillScratch(bill);
        double server = 0;
        const double inserted = milliseconds([&] { floor->run(bill, number, &server); });
        header.ddbh = header.sgdh = QStringLiteral("STORE%1").arg(i + 1, 6, 10, QLatin1Char('0'));
        const double stored = milliseconds([&] { storeLogisticsBill(clerk, header, lines, {}); });
        if (i >= 0) {
            ours.append(saved);
            bare.append(inserted);
            bareServer.append(server);
            store.append(stored);
        }
    }
    floor.reset();
    editor.reset();
    benchdata::closeDataModule();

    const double o = median(ours), b = median(bare), t = median(store), bs = median(bareServer);
    print(QStringLiteral("%1 save_200_lines: editor %2 ms, bare %3 ms (median of %4)")
              .arg(name)
              .arg(o, 0, 'f', 2)
              .arg(b, 0, 'f', 2)
              .arg(runs));
    print(QStringLiteral("%1 store_200_lines: server transaction %2 ms, bare %3 ms")
              .arg(name)
              .arg(t, 0, 'f', 2)
              .arg(bs, 0, 'f', 2));
    print(QStringLiteral("ratio save_200_lines_%1 %2").arg(name).arg(o / b, 0, 'f', 2));
    print(QStringLiteral("ratio store_200_lines_%1 %2").arg(name).arg(t / bs, 0, 'f', 2));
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
