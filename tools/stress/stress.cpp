// Several workstations on one business database at once: worker processes, each with its own
// settings folder and connections, run a mix of saves and deletes through the same data-layer
// functions the screens call; afterwards the database must still hold together.
//
//   quenlor-stress [--folder DIR] [--workers N] [--count N] [--seed N]
//                  [--sqlite FILE | --pg-host HOST --pg-port PORT --pg-user USER --pg-db NAME
//                   | --pg-from-test-env]
//
// Without a folder the run uses a temporary one. With PostgreSQL the database NAME is created
// afresh (an existing one is dropped); a SQLite FILE is created when missing, by default in the
// folder. --pg-from-test-env takes the test server of test.sh (QUENLOR_TEST_PGHOST and friends)
// and a database of its own, and exits with 77 (skipped) when there is none. Exit status 0 when
// every invariant holds.

#include "accounts/receipts.h"
#include "common/money.h"
#include "common/numbering.h"
#include "data/dbhouse.h"
#include "data/schemainstaller.h"
#include "frame/session.h"
#include "freight/dispatchsave.h"
#include "freight/waybillsave.h"
#include "logistics/logisticsbill.h"
#include "platform/error.h"
#include "settings/globalsettings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

namespace {

struct Options
{
    QString folder;
    int workers = 4;
    int count = 50;
    quint32 seed = 1;
    ConnectionParams server;
    int workerIndex = -1;   // a worker process; -1: the coordinator
    bool dropAfter = false; // the test server's database of this run goes when it ends
};

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// ---- one workstation ----------------------------------------------------------------------

class Workstation
{
public:
    Workstation(const Options &options)
        : m_random(options.seed * 7919u + quint32(options.workerIndex))
        , m_index(options.workerIndex)
    {
        const QDir dir(QDir(options.folder).absoluteFilePath(QStringLiteral("ws%1").arg(m_index)));
        dir.mkpath(QStringLiteral("dat"));
        const QString local = dir.absoluteFilePath(QStringLiteral("dat/drelmdemo.db"));
        if (!QFileInfo::exists(local))
            schema::createSqliteFile(local, schema::Database::Local);
        GlobalSettings = new TGlobal(dir.absoluteFilePath(QStringLiteral("quenlor.ini")));
        if (options.server.engine == Engine::SQLite) {
            GlobalSettings->database.engine = QStringLiteral("sqlite");
            GlobalSettings->database.sqliteFile = options.server.file;
        } else {
            GlobalSettings->database.engine = QStringLiteral("postgres");
            GlobalSettings->database.port = options.server.port;
            GlobalSettings->database.database = options.server.database;
            GlobalSettings->database.user = options.server.user;
        }
        GlobalSettings->server_name = options.server.host;
        dbhouse = new Tdbhouse();
        dbhouse->openLocal();
        dbhouse->openServer(GlobalSettings->server_name);

        // Two workstations share each operator id, so they draw the same numbers.
        CurrentOperatorCode = QStringLiteral("ws%1").arg(m_index);
        CurrentOperatorId = QStringLiteral("%1").arg(11 + m_index / 2, 2, 10, QLatin1Char('0'));
        CurrentOperatorName = QStringLiteral("操作员%1").arg(m_index);
        CurrentOperatorStation = QStringLiteral("北京站");
    }

    ~Workstation()
    {
        delete dbhouse;
        dbhouse = nullptr;
        delete GlobalSettings;
        GlobalSettings = nullptr;
    }

    // Runs `count` operations; returns the number of operations that failed unexpectedly.
    int run(int count)
    {
        const std::pair<const char *, std::function<void()>> operations[] = {
            {"bill save", [this] { saveBill(); }},
            {"bill re-save", [this] { resaveBill(); }},
            {"bill delete", [this] { deleteBill(); }},
            {"waybill save", [this] { saveWaybill(); }},
            {"waybill re-save", [this] { resaveWaybill(); }},
            {"dispatch", [this] { dispatch(); }},
            {"dispatch delete", [this] { deleteNote(); }},
            {"receipt save", [this] { saveReceipt(); }},
            {"receipt save", [this] { saveReceipt(); }},
            {"receipt delete", [this] { deleteReceipt(); }},
        };
        const int kinds = int(std::size(operations));
        int failures = 0;
        for (int i = 0; i < count; ++i) {
            const auto &[name, operation] = operations[m_random.bounded(kinds)];
            try {
                operation();
            } catch (const DatabaseError &error) {
                // A conflict refused after its retry is an allowed outcome, said in Chinese.
                if (isTurnConflict(error) && error.message().startsWith(QStringLiteral("其他"))) {
                    ++m_refused;
                    continue;
                }
                ++failures;
                out() << "ws" << m_index << " " << name << ": " << error.message() << "\n";
            } catch (const Error &error) {
                ++failures;
                out() << "ws" << m_index << " " << name << ": " << error.message() << "\n";
            }
        }
        out() << "ws" << m_index << ": " << count << " operations, " << failures << " failed, "
              << m_refused << " refused as conflicts\n";
        out().flush();
        return failures;
    }

private:
    // A money amount with cents, below `whole` units.
    double amount(int whole) { return fromCents(m_random.bounded(whole * 100) + 1); }

    // A random value of a column, or empty text when the table holds none.
    QString anyOf(const QString &select)
    {
        Query pick(&dbhouse->adoacccon, QStringLiteral("pick"));
        Query *q = &pick;
        q->setSql(select);
        q->open();
        QString value;
        if (!q->isEmpty()) {
            q->setCurrentRow(int(m_random.bounded(q->recordCount())));
            value = q->valueAt(q->currentRow(), 0).toString();
        }
        q->close();
        return value;
    }

    QVector<LogisticsBillLine> billLines()
    {
        QVector<LogisticsBillLine> lines;
        const int count = 1 + int(m_random.bounded(4));
        for (int i = 0; i < count; ++i) {
            LogisticsBillLine line;
            line.spbh = QStringLiteral("G%1").arg(i + 1);
            line.spmc = QStringLiteral("货物");
            line.sfdyld = QStringLiteral("否");
            line.sl = 1 + m_random.bounded(9);
            line.xfje = amount(500);
            line.dsje = amount(100);
            line.yfje = lineFreight(line.xfje, line.tfje, line.hfje);
            line.hjje = lineTotal(line.xfje, line.tfje, line.hfje, line.dsje);
            lines.append(line);
        }
        return lines;
    }

    LogisticsBillHeader billHeader(const QString &ddbh)
    {
        LogisticsBillHeader header;
        header.ddbh = ddbh;
        header.sgdh = ddbh;
        header.khmc = QStringLiteral("京A%1").arg(m_index);
        header.drq = QDate::currentDate();
        header.czy = CurrentOperatorName;
        header.zdmc = CurrentOperatorStation;
        return header;
    }

    void saveBill()
    {
        storeLogisticsBill(billHeader(NextLogisticsBillNumber()), billLines(), true);
    }

    void resaveBill()
    {
        const QString ddbh = anyOf(QStringLiteral("select ddbh from dd_ckhzb"));
        if (!ddbh.isEmpty())
            storeLogisticsBill(billHeader(ddbh), billLines(), false);
    }

    void deleteBill()
    {
        const QString ddbh = anyOf(QStringLiteral("select ddbh from dd_ckhzb"));
        if (!ddbh.isEmpty())
            removeLogisticsBill(ddbh);
    }

    Waybill waybill(const QString &djh)
    {
        Waybill w;
        w.djh = djh;
        w.sgdjh = djh;
        w.drq = QDate::currentDate();
        w.toaddr = QStringLiteral("广州");
        w.sfaddr = QStringLiteral("天津");
        w.fhdw = QStringLiteral("发货单位%1").arg(m_random.bounded(5));
        w.shdw = QStringLiteral("收货单位%1").arg(m_random.bounded(5));
        w.hwmc = QStringLiteral("螺丝");
        w.js = 1 + m_random.bounded(9);
        w.yfje1 = amount(1000);
        w.yfje = w.yfje1;
        return w;
    }

    void saveWaybill() { storeWaybill(waybill(NextWaybillNumber()), true, CurrentOperatorName); }

    void resaveWaybill()
    {
        const QString djh = anyOf(QStringLiteral("select djh from x_tyb"));
        if (!djh.isEmpty())
            storeWaybill(waybill(djh), false, CurrentOperatorName);
    }

    // Picks up to two waybills in stock onto a new note and stores it, as the dispatch editor
    // does (without its local journal of picks); a note that could not be stored gives its
    // picks back.
    void dispatch()
    {
        DispatchNoteHeader header;
        header.djh = NextDispatchNumber();
        header.drq = QDate::currentDate();
        header.cphm = QStringLiteral("京B%1").arg(m_index);
        header.zxje = amount(100);
        header.kzhjje = header.zxje;
        QVector<DispatchRow> rows;
        for (int i = 0; i < 2; ++i) {
            const QString djh = anyOf(QStringLiteral("select djh from x_tyb where hwzt='在库'"));
            if (djh.isEmpty() || !dispatchnote::markWaybillDispatched(djh, header.djh))
                continue;
            DispatchRow row;
            row.djh = header.djh;
            row.tydjh = djh;
            row.hwmc = QStringLiteral("螺丝");
            row.js = 1;
            rows.append(row);
        }
        if (rows.isEmpty())
            return;
        try {
            dispatchnote::storeNote(header, rows, {});
        } catch (...) {
            // Nothing of the note was stored: its picks go back to stock.
            for (const DispatchRow &row : rows)
                dispatchnote::undoDispatch(row.tydjh, QString());
            throw;
        }
    }

    void deleteNote()
    {
        const QString djh = anyOf(QStringLiteral("select djh from x_fhhzb"));
        if (!djh.isEmpty())
            dispatchnote::deleteNote(djh);
    }

    void saveReceipt()
    {
        const QString djh = anyOf(QStringLiteral("select djh from x_tyb"));
        if (djh.isEmpty())
            return;
        ReceiptEntry entry;
        entry.number = NextReceiptNumber();
        entry.waybill = djh;
        entry.amount = amount(300);
        entry.date = QDate::currentDate();
        entry.payer = QStringLiteral("付款人");
        entry.method = QStringLiteral("现金");
        entry.bearer = QStringLiteral("发货方");
        storeReceipt(entry);
    }

    void deleteReceipt()
    {
        const QString iid = anyOf(QStringLiteral("select iid from dd_hkb"));
        if (!iid.isEmpty())
            ::deleteReceipt(iid.toLongLong());
    }

    QRandomGenerator m_random;
    int m_index;
    int m_refused = 0;
};

// ---- the checks afterwards ----------------------------------------------------------------

class Checker
{
public:
    explicit Checker(const ConnectionParams &params) { m_connection.open(params); }

    int run()
    {
        expectNone(QStringLiteral("lines without their bill"),
                   QStringLiteral("select ddbh from dd_ckmxb where ddbh not in "
                                  "(select ddbh from dd_ckhzb)"));
        for (const auto &[table, column] : {std::pair{"dd_ckhzb", "ddbh"},
                                            std::pair{"x_tyb", "djh"},
                                            std::pair{"x_fhhzb", "djh"},
                                            std::pair{"dd_hkb", "zddh"}}) {
            expectNone(QStringLiteral("numbers twice in %1").arg(QLatin1String(table)),
                       QStringLiteral("select %2 from %1 group by %2 having count(*) > 1")
                           .arg(QLatin1String(table), QLatin1String(column)));
        }
        expectNone(QStringLiteral("waybills dispatched on no stored note"),
                   QStringLiteral("select djh from x_tyb t where hwzt='已发货' and not exists "
                                  "(select 1 from x_fhmxb m join x_fhhzb h on h.djh=m.djh "
                                  "where m.tydjh=t.djh and h.djh=t.fhdh)"));
        expectNone(QStringLiteral("receipts for no stored waybill"),
                   QStringLiteral("select qkdh from dd_hkb h where not exists "
                                  "(select 1 from x_tyb t where t.djh=h.qkdh)"));
        checkMoney();
        out() << "counts:";
        for (const char *table : {"dd_ckhzb", "dd_ckmxb", "x_tyb", "x_fhhzb", "dd_hkb"})
            out() << " " << table << "="
                  << rows(QStringLiteral("select count(*) from ") + table)
                         .value(0)
                         .value(0)
                         .toString();
        out() << "\n" << (m_broken == 0 ? "all invariants hold\n" : "INVARIANTS BROKEN\n");
        out().flush();
        return m_broken;
    }

private:
    QVector<QVector<QVariant>> rows(const QString &sql)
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

    void broken(const QString &what)
    {
        ++m_broken;
        out() << "BROKEN: " << what << "\n";
    }

    void expectNone(const QString &what, const QString &sql)
    {
        const auto found = rows(sql);
        if (!found.isEmpty())
            broken(QStringLiteral("%1: %2 (e.g. %3)")
                       .arg(what)
                       .arg(found.size())
                       .arg(found.first().value(0).toString()));
    }

    // A figure stored to the cent is the double nearest its two-place decimal.
    static bool toTheCent(double value) { return value == fromCents(std::llround(value * 100)); }

    void checkMoney()
    {
        std::map<QString, qint64> receipts;
        for (const auto &row : rows(QStringLiteral("select qkdh,hkje from dd_hkb"))) {
            const double hkje = row.value(1).toDouble();
            if (!toTheCent(hkje))
                broken(QStringLiteral("receipt amount past the cent: %1").arg(hkje, 0, 'g', 17));
            receipts[row.value(0).toString()] += std::llround(hkje * 100);
        }
        for (const auto &row : rows(QStringLiteral("select djh,yfje,yfkje,wfkje from x_tyb"))) {
            const QString djh = row.value(0).toString();
            const double yfje = row.value(1).toDouble();
            const double yfkje = row.value(2).toDouble();
            const double wfkje = row.value(3).toDouble();
            if (!toTheCent(yfje) || !toTheCent(yfkje) || !toTheCent(wfkje))
                broken(QStringLiteral("%1: money past the cent (%2, %3, %4)")
                           .arg(djh)
                           .arg(yfje, 0, 'g', 17)
                           .arg(yfkje, 0, 'g', 17)
                           .arg(wfkje, 0, 'g', 17));
            const qint64 received = std::llround(yfkje * 100);
            if (received != receipts[djh])
                broken(QStringLiteral("%1: received %2 but its receipts sum to %3")
                           .arg(djh)
                           .arg(yfkje)
                           .arg(fromCents(receipts[djh])));
            if (received + std::llround(wfkje * 100) != std::llround(yfje * 100))
                broken(QStringLiteral("%1: received %2 and owed %3 do not make freight %4")
                           .arg(djh)
                           .arg(yfkje)
                           .arg(wfkje)
                           .arg(yfje));
        }
    }

    Connection m_connection{QStringLiteral("check")};
    int m_broken = 0;
};

// ---- the coordinator ----------------------------------------------------------------------

void prepareDatabase(Options &options)
{
    if (options.server.engine == Engine::SQLite) {
        options.server.file = QFileInfo(options.server.file).absoluteFilePath();
        if (!QFileInfo::exists(options.server.file))
            schema::createSqliteFile(options.server.file, schema::Database::Business);
        return;
    }
    ConnectionParams admin = options.server;
    admin.database = QStringLiteral("postgres");
    {
        Connection connection(QStringLiteral("admin"));
        connection.open(admin);
        // The name is the operator's own command-line argument, used as an identifier only.
        const QString name = options.server.database;
        for (const QChar c : name) {
            if (!(c.isLetterOrNumber() || c == QLatin1Char('_')))
                throw Error(QStringLiteral("数据库名称无效：%1").arg(name));
        }
        connection.executeRaw(QStringLiteral("DROP DATABASE IF EXISTS ") + name
                              + QStringLiteral(" WITH (FORCE)"));
        connection.executeRaw(QStringLiteral("CREATE DATABASE ") + name);
    }
    Connection setup(QStringLiteral("setup"));
    setup.open(options.server);
    schema::install(setup, schema::Database::Business);
}

int coordinate(Options &options)
{
    QDir().mkpath(options.folder);
    prepareDatabase(options);
    QElapsedTimer timer;
    timer.start();
    QVector<QProcess *> workers;
    for (int i = 0; i < options.workers; ++i) {
        auto *worker = new QProcess;
        worker->setProcessChannelMode(QProcess::ForwardedChannels);
        // Each worker is told the folder and the database the coordinator settled on.
        QStringList arguments = QCoreApplication::arguments().mid(1);
        arguments << QStringLiteral("--worker") << QString::number(i) << QStringLiteral("--folder")
                  << options.folder;
        if (options.server.engine == Engine::SQLite) {
            arguments << QStringLiteral("--sqlite") << options.server.file;
        } else {
            arguments << QStringLiteral("--pg-host") << options.server.host
                      << QStringLiteral("--pg-port") << QString::number(options.server.port)
                      << QStringLiteral("--pg-user") << options.server.user
                      << QStringLiteral("--pg-db") << options.server.database;
        }
        worker->start(QCoreApplication::applicationFilePath(), arguments);
        workers.append(worker);
    }
    int failedWorkers = 0;
    for (QProcess *worker : workers) {
        worker->waitForFinished(-1);
        if (worker->exitStatus() != QProcess::NormalExit || worker->exitCode() != 0)
            ++failedWorkers;
        delete worker;
    }
    out() << options.workers << " workstations, " << options.count << " operations each, "
          << timer.elapsed() << " ms\n";
    out().flush();
    const int broken = Checker(options.server).run();
    if (options.dropAfter) {
        ConnectionParams admin = options.server;
        admin.database = QStringLiteral("postgres");
        Connection connection(QStringLiteral("admin"));
        connection.open(admin);
        connection.executeRaw(QStringLiteral("DROP DATABASE IF EXISTS ") + options.server.database
                              + QStringLiteral(" WITH (FORCE)"));
    }
    return broken == 0 && failedWorkers == 0 ? 0 : 1;
}

constexpr int skipped = 77;

Options parse(const QCoreApplication &app, bool *skip)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Several workstations on one database."));
    parser.addHelpOption();
    const QCommandLineOption folder(QStringLiteral("folder"), "Work folder.", "dir");
    const QCommandLineOption workers(QStringLiteral("workers"), "Worker processes.", "n", "4");
    const QCommandLineOption count(QStringLiteral("count"), "Operations per worker.", "n", "50");
    const QCommandLineOption seed(QStringLiteral("seed"), "Random seed.", "n", "1");
    const QCommandLineOption sqlite(QStringLiteral("sqlite"), "Shared SQLite file.", "file");
    const QCommandLineOption pgHost(QStringLiteral("pg-host"), "PostgreSQL host.", "host");
    const QCommandLineOption pgPort(QStringLiteral("pg-port"), "PostgreSQL port.", "port", "5432");
    const QCommandLineOption pgUser(
        QStringLiteral("pg-user"), "PostgreSQL user.", "user", "postgres");
    const QCommandLineOption pgDb(
        QStringLiteral("pg-db"), "Database to create.", "name", "quenlor_stress");
    const QCommandLineOption pgTest(QStringLiteral("pg-from-test-env"), "The test server.");
    const QCommandLineOption worker(QStringLiteral("worker"), "Internal.", "index");
    parser.addOptions(
        {folder, workers, count, seed, sqlite, pgHost, pgPort, pgUser, pgDb, pgTest, worker});
    parser.process(app);

    Options options;
    // A worker gets the coordinator's arguments and its own after them: the last value counts.
    const auto last = [&parser](const QCommandLineOption &option) {
        return parser.values(option).value(parser.values(option).size() - 1);
    };
    options.folder = last(folder);
    options.workers = qMax(1, last(workers).isEmpty() ? 4 : last(workers).toInt());
    options.count = qMax(0, last(count).isEmpty() ? 50 : last(count).toInt());
    options.seed = last(seed).isEmpty() ? 1 : last(seed).toUInt();
    if (parser.isSet(worker))
        options.workerIndex = last(worker).toInt();
    if (parser.isSet(pgTest) && !parser.isSet(worker)) {
        if (qEnvironmentVariableIsEmpty("QUENLOR_TEST_PGHOST")) {
            *skip = true;
            return options;
        }
        options.server.engine = Engine::PostgreSQL;
        options.server.host = qEnvironmentVariable("QUENLOR_TEST_PGHOST");
        options.server.port = qEnvironmentVariableIntValue("QUENLOR_TEST_PGPORT");
        options.server.user = qEnvironmentVariable("QUENLOR_TEST_PGUSER", "postgres");
        options.server.database
            = QStringLiteral("quenlor_stress_%1").arg(QCoreApplication::applicationPid());
        options.dropAfter = true;
    } else if (parser.isSet(pgHost)) {
        options.server.engine = Engine::PostgreSQL;
        options.server.host = last(pgHost);
        options.server.port = last(pgPort).isEmpty() ? 5432 : last(pgPort).toInt();
        options.server.user = last(pgUser).isEmpty() ? QStringLiteral("postgres") : last(pgUser);
        options.server.database
            = last(pgDb).isEmpty() ? QStringLiteral("quenlor_stress") : last(pgDb);
    } else {
        options.server.engine = Engine::SQLite;
        options.server.file = last(sqlite);
    }
    return options;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bool skip = false;
    Options options = parse(app, &skip);
    if (skip) {
        out() << "no PostgreSQL test server: skipped\n";
        return skipped;
    }
    try {
        if (options.workerIndex >= 0) {
            Workstation workstation(options);
            return workstation.run(options.count) == 0 ? 0 : 1;
        }
        QTemporaryDir temporary;
        if (options.folder.isEmpty())
            options.folder = temporary.path();
        if (options.server.engine == Engine::SQLite && options.server.file.isEmpty())
            options.server.file
                = QDir(options.folder).absoluteFilePath(QStringLiteral("tolvdb.db"));
        return coordinate(options);
    } catch (const Error &error) {
        out() << "error: " << error.message() << "\n";
        return 2;
    }
}
