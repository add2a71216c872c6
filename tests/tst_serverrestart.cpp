// A PostgreSQL server stopped and started under open screens: the data layer rebuilds the lost
// connection by itself, so a restart costs the operator at most one message.

#include "app/screens.h"
#include "data/dbhouse.h"
#include "frame/commandregistry.h"
#include "listfixture.h"
#include "logistics/formrkgl.h"
#include "masterdata/masterscreens.h"
#include "support/fakeprompter.h"
#include "support/sqlverify.h"
#include "support/testenv.h"
#include "support/windows.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <pwd.h>
#include <unistd.h>

namespace {

// What the clerk reads when the server is down and the data layer could not reach it again: what
// happened and what to check first, the driver's words (several lines from libpq) last, on one.
void verifyServerDownMessage(const QString &message)
{
    const QString said = databaseMessageCause(
        message,
        QStringLiteral("与数据库服务器的连接已经断开，重新连接没有成功。"),
        QStringLiteral("请确认数据库服务器已经开启、网络畅通，然后再试一次。"));
    QVERIFY2(!said.isEmpty() && !said.endsWith(QStringLiteral("时出错")), qPrintable(message));
}

// A screen shown over the test database, with its query button and the rows its list holds.
struct OpenScreen
{
    std::unique_ptr<QWidget> widget;
    std::function<void()> runQuery;
    std::function<int()> rowsListed; // -1 while the list is closed
};

int rowsOf(const Query *query)
{
    return query->isActive() ? query->recordCount() : -1;
}

QPushButton *button(QWidget *screen, const QString &name)
{
    auto *found = screen->findChild<QPushButton *>(name);
    if (!found)
        QTest::qFail(qPrintable(QStringLiteral("no button ") + name), __FILE__, __LINE__);
    return found;
}

// Seeds one row for the screen and shows it (which runs its query once).
OpenScreen openScreen(const QString &kind, TestEnvironment &env)
{
    OpenScreen open;
    if (kind == QLatin1String("vehicles")) {
        env.exec("insert into w_clxxb (cphm, czxm) values ('京A12345', '赵师傅')");
        auto *screen = new TFormclxxgl;
        open.widget.reset(screen);
        open.runQuery = [screen] { button(screen, QStringLiteral("BitBtn1"))->click(); };
        open.rowsListed = [screen] { return rowsOf(screen->query()); };
    } else if (kind == QLatin1String("logistics bills")) {
        logisticstest::logIn(QStringLiteral("北京站"));
        env.exec("insert into x_bzfsb (bzfs) values ('北京站')");
        listtest::StoredBill bill;
        bill.ddbh = QStringLiteral("TY2612120070001");
        bill.drq = daysAgo(1);
        listtest::store(bill);
        auto *screen = new ListScreen(logisticsBillList());
        open.widget.reset(screen);
        open.runQuery = [screen] { screen->button(QStringLiteral("BitBtn1"))->click(); };
        open.rowsListed = [screen] { return rowsOf(screen->list()); };
    } else {
        env.exec(QStringLiteral("insert into w_yshzb (djh, nf, yf, cphm, gzje) values "
                                "('P1', %1, 3, '京A12345', 200)")
                     .arg(QDate::currentDate().year()));
        frame::clearScreenRegistry();
        registerScreens();
        QWidget *screen = frame::createScreen(QStringLiteral("TFormsjgzcx"));
        open.widget.reset(screen);
        open.runQuery = [screen] { button(screen, QStringLiteral("BitBtn1"))->click(); };
        open.rowsListed = [screen] { return rowsOf(static_cast<ListScreen *>(screen)->list()); };
    }
    showActive(open.widget.get());
    return open;
}

} // namespace

class TestServerRestart : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void restartUnderAnOpenScreen_data();
    void restartUnderAnOpenScreen();
    void saveJustAfterTheServerWentSaysSo_data();
    void saveJustAfterTheServerWentSaysSo();

private:
    bool run(const QString &program, const QStringList &arguments);
    bool pgctl(const QStringList &arguments);
    bool startServer();
    bool stopServer();

    QString m_bin;
    QTemporaryDir m_dir;
    int m_port = 0;
    bool m_asPostgres = false;
};

// Runs a server tool, as the postgres user when the test runs as root (the server refuses root).
bool TestServerRestart::run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    const QString path = m_bin + QLatin1Char('/') + program;
    if (m_asPostgres)
        process.start(
            QStringLiteral("runuser"),
            QStringList{
                QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), path}
                + arguments);
    else
        process.start(path, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        qWarning().noquote() << program << arguments.join(' ') << process.readAll();
        return false;
    }
    return true;
}

bool TestServerRestart::pgctl(const QStringList &arguments)
{
    return run(QStringLiteral("pg_ctl"),
               QStringList{QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data"))}
                   + arguments);
}

bool TestServerRestart::startServer()
{
    const QString log = m_dir.filePath(QStringLiteral("server.log"));
    if (pgctl({QStringLiteral("-w"), QStringLiteral("-l"), log, QStringLiteral("start")}))
        return true;
    // The server's own words say why it would not start (a port taken, memory, ...).
    QFile file(log);
    if (file.open(QIODevice::ReadOnly))
        qWarning("%s", file.readAll().constData());
    return false;
}

bool TestServerRestart::stopServer()
{
    return pgctl({QStringLiteral("-w"),
                  QStringLiteral("-m"),
                  QStringLiteral("fast"),
                  QStringLiteral("stop")});
}

void TestServerRestart::initTestCase()
{
    const QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql"))
                                     .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &version : versions) {
        const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(version);
        if (QFile::exists(bin + QStringLiteral("/pg_ctl")))
            m_bin = bin;
    }
    if (m_bin.isEmpty())
        QSKIP("the PostgreSQL server programs are not installed");
    QVERIFY(m_dir.isValid());
    if (geteuid() == 0) {
        const passwd *postgres = getpwnam("postgres");
        if (!postgres)
            QSKIP("running as root without a postgres user");
        m_asPostgres = true;
        QVERIFY(
            chown(QFile::encodeName(m_dir.path()).constData(), postgres->pw_uid, postgres->pw_gid)
            == 0);
    }
    // A port of its own, whatever else runs on this machine.
    m_port = freeLocalPort();
    QVERIFY(m_port > 0);

    QVERIFY(run(QStringLiteral("initdb"),
                {QStringLiteral("-D"),
                 m_dir.filePath(QStringLiteral("data")),
                 QStringLiteral("-A"),
                 QStringLiteral("trust"),
                 QStringLiteral("-U"),
                 QStringLiteral("postgres"),
                 QStringLiteral("-E"),
                 QStringLiteral("UTF8"),
                 QStringLiteral("--locale=C.UTF-8")}));
    QFile config(m_dir.filePath(QStringLiteral("data/postgresql.conf")));
    QVERIFY(config.open(QIODevice::Append));
    config.write(QStringLiteral("port = %1\nlisten_addresses = '127.0.0.1'\n"
                                "unix_socket_directories = '%2'\nfsync = off\n")
                     .arg(m_port)
                     .arg(m_dir.path())
                     .toUtf8());
    config.close();
    QVERIFY(startServer());

    qputenv("QUENLOR_TEST_PGHOST", "127.0.0.1");
    qputenv("QUENLOR_TEST_PGPORT", QByteArray::number(m_port));
    qputenv("QUENLOR_TEST_PGUSER", "postgres");
}

void TestServerRestart::cleanupTestCase()
{
    if (!m_bin.isEmpty() && QFile::exists(m_dir.filePath(QStringLiteral("data/postmaster.pid"))))
        pgctl({QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("stop")});
}

void TestServerRestart::restartUnderAnOpenScreen_data()
{
    QTest::addColumn<QString>("screen");
    QTest::newRow("master-data list") << "vehicles";
    QTest::newRow("logistics-bill list") << "logistics bills";
    QTest::newRow("statistics") << "drivers' pay";
}

void TestServerRestart::restartUnderAnOpenScreen()
{
    QFETCH(QString, screen);
    TestEnvironment env(Engine::PostgreSQL);
    FakePrompter fake;
    OpenScreen open = openScreen(screen, env);
    QCOMPARE(open.rowsListed(), 1);

    // Restarted while the screen stood open: the next query simply works.
    QVERIFY(stopServer());
    QVERIFY(startServer());
    open.runQuery();
    QVERIFY2(fake.boxes.isEmpty(), qPrintable(fake.texts().join('\n')));
    QCOMPARE(open.rowsListed(), 1);

    // Down when the operator asks: one message that says so and what to do ...
    QVERIFY(stopServer());
    open.runQuery();
    QCOMPARE(fake.boxes.size(), 1);
    verifyServerDownMessage(fake.lastText());
    // ... and once it is back, asking again works without another one.
    QVERIFY(startServer());
    open.runQuery();
    QCOMPARE(fake.boxes.size(), 1);
    QCOMPARE(open.rowsListed(), 1);
}

void TestServerRestart::saveJustAfterTheServerWentSaysSo_data()
{
    QTest::addColumn<bool>("turn"); // a turn shared with other workstations, or a single write
    QTest::newRow("write turn") << true;
    QTest::newRow("single write") << false;
}

// The check found the connection alive, then the server went: the save's own BEGIN meets the
// lost connection and says so in Chinese, and once the server is back the save works.
void TestServerRestart::saveJustAfterTheServerWentSaysSo()
{
    QFETCH(bool, turn);
    TestEnvironment env(Engine::PostgreSQL);
    Query insert(&dbhouse->adoacccon, QStringLiteral("insert"));
    insert.setSql(QStringLiteral("INSERT INTO w_clxxb (cphm, czxm) VALUES ('京A12345', '')"));
    auto save = [&] {
        if (turn)
            inWriteTurn(dbhouse->adoacccon, {QStringLiteral("w_clxxb")}, [&] { insert.execute(); });
        else
            insert.execute();
    };
    QVERIFY(Tdbhouse::ConnectionAlive(dbhouse->adoacccon));
    QVERIFY(stopServer());
    QString message;
    try {
        save();
    } catch (const DatabaseError &error) {
        message = error.message();
    }
    QVERIFY(startServer());
    verifyServerDownMessage(message);
    QVERIFY(!dbhouse->adoacccon.inTransaction());
    save();
    Query count(&dbhouse->adoacccon, QStringLiteral("count"));
    count.setSql(QStringLiteral("SELECT count(*) AS n FROM w_clxxb"));
    count.open();
    QCOMPARE(count.toInt(QStringLiteral("n")), 1);
}

QTEST_MAIN(TestServerRestart)
#include "tst_serverrestart.moc"
