// Several workstations on one business database at once: worker processes, each with its own
// settings folder and connections, run a mix of saves and deletes through the same data-layer
// functions the screens call and the dispatch editor's own steps; some are killed on the way and
// started again; afterwards the database must still hold together.
//
//   quenlor-stress [--folder DIR] [--workers N] [--count N] [--operators N] [--kills N]
//                  [--seed N] [--plant]
//                  [--sqlite FILE | --pg-host HOST --pg-port PORT --pg-user USER --pg-db NAME
//                   | --pg-from-test-env]
//
// Without a folder the run uses a temporary one. With PostgreSQL the database NAME is created
// afresh (an existing one is dropped); a SQLite FILE is created when missing, by default in the
// folder. --pg-from-test-env takes the test server of test.sh (QUENLOR_TEST_PGHOST and friends)
// and a database of its own, and exits with 77 (skipped) when there is none. The workers log in
// under --operators codes in turn; --kills workers are killed on the way. Exit status 0 when
// every invariant holds; with --plant, when every check reports the fault planted for it.

#include "stress.h"
#include "checker.h"
#include "plant.h"
#include "workstation.h"

#include "data/schemainstaller.h"
#include "platform/error.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

namespace {

// The name is the operator's own command-line argument, used as an identifier only.
QString checkedDatabaseName(const QString &name)
{
    for (const QChar c : name) {
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')))
            throw Error(QStringLiteral("数据库名称无效：%1").arg(name));
    }
    return name;
}

ConnectionParams adminOf(const ConnectionParams &server)
{
    ConnectionParams admin = server;
    admin.database = QStringLiteral("postgres");
    return admin;
}

} // namespace

void prepareDatabase(Options &options)
{
    if (options.server.engine == Engine::SQLite) {
        options.server.file = QFileInfo(options.server.file).absoluteFilePath();
        if (!QFileInfo::exists(options.server.file))
            schema::createSqliteFile(options.server.file, schema::Database::Business);
        return;
    }
    {
        const QString name = checkedDatabaseName(options.server.database);
        Connection connection(QStringLiteral("admin"));
        connection.open(adminOf(options.server));
        connection.executeRaw(QStringLiteral("DROP DATABASE IF EXISTS ") + name
                              + QStringLiteral(" WITH (FORCE)"));
        connection.executeRaw(QStringLiteral("CREATE DATABASE ") + name);
    }
    Connection setup(QStringLiteral("setup"));
    setup.open(options.server);
    schema::install(setup, schema::Database::Business);
}

void dropDatabase(const ConnectionParams &server)
{
    if (server.engine != Engine::PostgreSQL)
        return;
    Connection connection(QStringLiteral("admin"));
    connection.open(adminOf(server));
    connection.executeRaw(QStringLiteral("DROP DATABASE IF EXISTS ")
                          + checkedDatabaseName(server.database) + QStringLiteral(" WITH (FORCE)"));
}

namespace {

// Starts the worker processes, kills some of them at random moments and starts each killed one
// again for the operations it had left: its editor's start-up recovery runs first, as it does
// when a clerk starts the program again after a crash.
class Coordinator
{
public:
    explicit Coordinator(const Options &options)
        : m_options(options)
        , m_random(options.seed * 31u + 17u)
        , m_workers(size_t(options.workers))
    {
        for (int k = 0; k < options.kills && options.count > 0; ++k)
            m_workers[m_random.bounded(options.workers)].killAt.append(
                int(m_random.bounded(options.count)));
        for (Worker &worker : m_workers)
            std::sort(worker.killAt.begin(), worker.killAt.end());
    }

    // Returns the number of workers whose last process failed.
    int run()
    {
        for (int i = 0; i < m_options.workers; ++i)
            start(i);
        // A worker that makes no progress for a minute is stuck: every worker goes.
        QTimer watchdog;
        QObject::connect(&watchdog, &QTimer::timeout, [this] {
            if (m_sinceProgress.elapsed() < 60000)
                return;
            err() << "no progress for a minute: the workers are stopped\n";
            m_stuck = true;
            for (Worker &worker : m_workers) {
                if (worker.process)
                    worker.process->kill();
            }
        });
        watchdog.start(1000);
        m_sinceProgress.start();
        if (m_running > 0)
            m_loop.exec();
        int failed = 0;
        for (const Worker &worker : m_workers)
            failed += worker.failed ? 1 : 0;
        return m_stuck ? qMax(failed, 1) : failed;
    }

    int kills() const { return m_kills; }

private:
    struct Worker
    {
        QProcess *process = nullptr;
        int done = 0; // operations finished over all its lives
        int life = 0;
        bool killing = false;
        bool failed = false;
        QVector<int> killAt; // kill once this many operations are done
    };

    void start(int index)
    {
        Worker &worker = m_workers[size_t(index)];
        auto *process = new QProcess;
        worker.process = process;
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The worker gets the coordinator's arguments and its own after them.
        QStringList arguments = QCoreApplication::arguments().mid(1);
        arguments << QStringLiteral("--worker") << QString::number(index)
                  << QStringLiteral("--life") << QString::number(worker.life)
                  << QStringLiteral("--count") << QString::number(m_options.count - worker.done)
                  << QStringLiteral("--folder") << m_options.folder;
        const ConnectionParams &server = m_options.server;
        if (server.engine == Engine::SQLite) {
            arguments << QStringLiteral("--sqlite") << server.file;
        } else {
            arguments << QStringLiteral("--pg-host") << server.host << QStringLiteral("--pg-port")
                      << QString::number(server.port) << QStringLiteral("--pg-user") << server.user
                      << QStringLiteral("--pg-db") << server.database;
        }
        QObject::connect(process, &QProcess::started, [this, index] { maybeKill(index); });
        QObject::connect(process, &QProcess::readyReadStandardOutput, [this, index] {
            countProgress(index);
            maybeKill(index);
        });
        QObject::connect(
            process, &QProcess::finished, [this, index](int code, QProcess::ExitStatus status) {
                finished(index, code, status);
            });
        // A process that never started sends no finished().
        QObject::connect(
            process, &QProcess::errorOccurred, [this, index](QProcess::ProcessError e) {
                if (e == QProcess::FailedToStart)
                    finished(index, -1, QProcess::CrashExit);
            });
        ++m_running;
        process->start(QCoreApplication::applicationFilePath(), arguments);
    }

    void countProgress(int index)
    {
        Worker &worker = m_workers[size_t(index)];
        const int steps = int(worker.process->readAllStandardOutput().count('+'));
        worker.done += steps;
        if (steps > 0)
            m_sinceProgress.restart();
    }

    // Once the worker has done the operations of its next kill, it dies within a few
    // milliseconds, somewhere inside whatever it is doing then.
    void maybeKill(int index)
    {
        Worker &worker = m_workers[size_t(index)];
        if (worker.killing || worker.killAt.isEmpty() || worker.done < worker.killAt.first())
            return;
        worker.killAt.removeFirst();
        worker.killing = true;
        QProcess *process = worker.process;
        QTimer::singleShot(int(m_random.bounded(20)), process, [process] {
            if (process->state() != QProcess::NotRunning)
                process->kill();
        });
    }

    void finished(int index, int code, QProcess::ExitStatus status)
    {
        Worker &worker = m_workers[size_t(index)];
        countProgress(index);
        worker.process->deleteLater();
        worker.process = nullptr;
        --m_running;
        const bool killed = std::exchange(worker.killing, false);
        if (killed && status == QProcess::CrashExit && !m_stuck) {
            ++m_kills;
            ++worker.life;
            start(index);
            return;
        }
        worker.failed = status != QProcess::NormalExit || code != 0;
        if (m_running == 0)
            m_loop.quit();
    }

    const Options &m_options;
    QRandomGenerator m_random;
    std::vector<Worker> m_workers;
    QEventLoop m_loop;
    QElapsedTimer m_sinceProgress;
    int m_running = 0;
    int m_kills = 0;
    bool m_stuck = false;
};

int coordinate(Options &options)
{
    QDir().mkpath(options.folder);
    prepareDatabase(options);
    QElapsedTimer timer;
    timer.start();
    Coordinator coordinator(options);
    const int failedWorkers = coordinator.run();
    out() << options.workers << " workstations under " << options.operators << " operator codes, "
          << options.count << " operations each, " << coordinator.kills()
          << " killed and started again, " << timer.elapsed() << " ms\n";
    out().flush();
    const QStringList broken = Checker(options.server, options.folder).run();
    if (options.dropAfter)
        dropDatabase(options.server);
    return broken.isEmpty() && failedWorkers == 0 ? 0 : 1;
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
    const QCommandLineOption operators(QStringLiteral("operators"),
                                       "Operator codes the workers share in turn "
                                       "(default: one per two workers).",
                                       "n");
    const QCommandLineOption kills(
        QStringLiteral("kills"), "Workers killed during the run and started again.", "n", "0");
    const QCommandLineOption seed(QStringLiteral("seed"), "Random seed.", "n", "1");
    const QCommandLineOption plant(QStringLiteral("plant"),
                                   "Plant each fault in a fresh database and see it reported.");
    const QCommandLineOption sqlite(QStringLiteral("sqlite"), "Shared SQLite file.", "file");
    const QCommandLineOption pgHost(QStringLiteral("pg-host"), "PostgreSQL host.", "host");
    const QCommandLineOption pgPort(QStringLiteral("pg-port"), "PostgreSQL port.", "port", "5432");
    const QCommandLineOption pgUser(
        QStringLiteral("pg-user"), "PostgreSQL user.", "user", "postgres");
    const QCommandLineOption pgDb(
        QStringLiteral("pg-db"), "Database to create.", "name", "quenlor_stress");
    const QCommandLineOption pgTest(QStringLiteral("pg-from-test-env"), "The test server.");
    const QCommandLineOption worker(QStringLiteral("worker"), "Internal.", "index");
    const QCommandLineOption life(QStringLiteral("life"), "Internal.", "n");
    parser.addOptions({folder,
                       workers,
                       count,
                       operators,
                       kills,
                       seed,
                       plant,
                       sqlite,
                       pgHost,
                       pgPort,
                       pgUser,
                       pgDb,
                       pgTest,
                       worker,
                       life});
    parser.process(app);

    Options options;
    // A worker gets the coordinator's arguments and its own after them: the last value counts.
    const auto last = [&parser](const QCommandLineOption &option) {
        return parser.values(option).value(parser.values(option).size() - 1);
    };
    const auto number = [&last](const QCommandLineOption &option, int otherwise) {
        return last(option).isEmpty() ? otherwise : last(option).toInt();
    };
    options.folder = last(folder);
    options.workers = qMax(1, number(workers, 4));
    options.count = qMax(0, number(count, 50));
    options.operators = qBound(1, number(operators, (options.workers + 1) / 2), options.workers);
    options.kills = qMax(0, number(kills, 0));
    options.seed = last(seed).isEmpty() ? 1 : last(seed).toUInt();
    options.plant = parser.isSet(plant);
    if (parser.isSet(worker)) {
        options.workerIndex = last(worker).toInt();
        options.life = number(life, 0);
    }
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
        options.server.port = number(pgPort, 5432);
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
        if (options.plant)
            return plantFaults(options);
        if (options.server.engine == Engine::SQLite && options.server.file.isEmpty())
            options.server.file
                = QDir(options.folder).absoluteFilePath(QStringLiteral("tolvdb.db"));
        return coordinate(options);
    } catch (const Error &error) {
        err() << "error: " << error.message() << "\n";
        return 2;
    }
}
