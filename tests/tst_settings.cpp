#include "platform/error.h"
#include "platform/text/gbk.h"
#include "platform/text/inifile.h"
#include "settings/globalsettings.h"
#include "support/fakeprompter.h"
#include "support/files.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

QByteArray gbk(const char *utf8)
{
    bool ok = false;
    const QByteArray bytes = encodeGbk(QString::fromUtf8(utf8), &ok);
    Q_ASSERT(ok);
    return bytes;
}

const QByteArray judgeInOrder = "[Judge]\n"
                                "server_name=127.0.0.1\n"
                                "s_gsmc=\n"
                                "s_gsdh=\n"
                                "s_gsdz=\n"
                                "ss_czy=admin\n"
                                "ss_qydy="
                                + gbk("是")
                                + "\n"
                                  "strdyhs=200\n";

} // namespace

class SettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void iniReads_data();
    void iniReads();
    void iniWritesInPlace_data();
    void iniWritesInPlace();
    void iniMissingFile();
    void iniSections();
    void iniGbkOnDisk();
    void iniRefusesTextItCannotStore_data();
    void iniRefusesTextItCannotStore();
    void iniKeepsUnreadableLines();
    void iniUnwritableFolderThrows();

    void settingsPath_data();
    void settingsPath();
    void defaultsWithoutFile();
    void saveWritesAllSevenKeysInOrder();
    void readsValuesAndEmptyKeys();
    void databaseSection_data();
    void databaseSection();
    void saveKeepsDatabaseSectionAndComments();
    void saveFailureThrowsAndKeepsValues();
    void destructorSavesAndReportsFailure();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakePrompter> m_prompter;
    QString path(const QString &name) const { return m_dir->filePath(name); }
};

void SettingsTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_prompter = std::make_unique<FakePrompter>();
}

void SettingsTest::cleanup()
{
    // No setting operation may show a box unless the test expects it and cleared it.
    QVERIFY(m_prompter->boxes.isEmpty());
    m_prompter.reset();
    m_dir.reset();
}

void SettingsTest::iniReads_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected"); // the default is "<default>"
    const QByteArray file = "top=outside\n"
                            "; server_name=commented\n"
                            "[judge]\n"
                            "Server_Name = 10.0.0.5  \n"
                            "s_gsmc=\n"
                            "s_gsdh=   \n"
                            "dup=first\n"
                            "dup=second\n"
                            "novalue\n"
                            "[Other]\n"
                            "strdyhs=75\n";
    QTest::newRow("names without case") << file << "JUDGE"
                                        << "server_name"
                                        << "10.0.0.5";
    QTest::newRow("value trimmed") << file << "judge"
                                   << "Server_Name"
                                   << "10.0.0.5";
    QTest::newRow("present and empty") << file << "judge"
                                       << "s_gsmc"
                                       << "";
    QTest::newRow("present and blank") << file << "judge"
                                       << "s_gsdh"
                                       << "";
    QTest::newRow("missing key") << file << "judge"
                                 << "s_gsdz"
                                 << "<default>";
    QTest::newRow("key of another section") << file << "judge"
                                            << "strdyhs"
                                            << "<default>";
    QTest::newRow("other section") << file << "other"
                                   << "strdyhs"
                                   << "75";
    QTest::newRow("missing section") << file << "nowhere"
                                     << "strdyhs"
                                     << "<default>";
    QTest::newRow("key before any section") << file << "judge"
                                            << "top"
                                            << "<default>";
    QTest::newRow("line without '='") << file << "judge"
                                      << "novalue"
                                      << "<default>";
    QTest::newRow("first of two") << file << "judge"
                                  << "dup"
                                  << "first";
    QTest::newRow("crlf") << QByteArray("[judge]\r\nss_czy=boss\r\n") << "Judge"
                          << "ss_czy"
                          << "boss";
    QTest::newRow("no final line end") << QByteArray("[judge]\nss_czy=boss") << "judge"
                                       << "ss_czy"
                                       << "boss";
}

void SettingsTest::iniReads()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    writeFile(path("a.ini"), content);
    IniFile ini(path("a.ini"));
    QVERIFY(ini.load());
    QCOMPARE(ini.readString(section, key, "<default>"), expected);
}

void SettingsTest::iniWritesInPlace_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");
    const QByteArray file = "; settings of this workstation\n"
                            "[judge]\n"
                            "Server_Name = old\n"
                            "extra=keep me\n"
                            "\n"
                            "; the engine\n"
                            "[Database]\n"
                            "engine=sqlite\n";
    QTest::newRow("replace keeps spelling and order")
        << file << "Judge"
        << "server_name"
        << "10.1.1.1"
        << QByteArray("; settings of this workstation\n"
                      "[judge]\n"
                      "Server_Name = 10.1.1.1\n"
                      "extra=keep me\n"
                      "\n"
                      "; the engine\n"
                      "[Database]\n"
                      "engine=sqlite\n");
    QTest::newRow("new key after the last key of its section")
        << file << "Judge"
        << "ss_czy"
        << "admin"
        << QByteArray("; settings of this workstation\n"
                      "[judge]\n"
                      "Server_Name = old\n"
                      "extra=keep me\n"
                      "ss_czy=admin\n"
                      "\n"
                      "; the engine\n"
                      "[Database]\n"
                      "engine=sqlite\n");
    QTest::newRow("new section at the end as written") << file << "Print"
                                                       << "copies"
                                                       << "2" << file + "[Print]\ncopies=2\n";
    QTest::newRow("empty value") << QByteArray("[a]\nk=v\n") << "A"
                                 << "K"
                                 << "" << QByteArray("[a]\nk=\n");
    QTest::newRow("into empty value") << QByteArray("[a]\nk=\nz=1\n") << "a"
                                      << "k"
                                      << "v" << QByteArray("[a]\nk=v\nz=1\n");
    QTest::newRow("section without keys") << QByteArray("[a]\n; nothing yet\n[b]\n") << "a"
                                          << "k"
                                          << "v" << QByteArray("[a]\nk=v\n; nothing yet\n[b]\n");
    QTest::newRow("crlf kept") << QByteArray("[a]\r\nk=v\r\n") << "a"
                               << "n"
                               << "w" << QByteArray("[a]\r\nk=v\r\nn=w\r\n");
    QTest::newRow("empty file") << QByteArray() << "Judge"
                                << "k"
                                << "v" << QByteArray("[Judge]\nk=v\n");
    QTest::newRow("no final line end") << QByteArray("[a]\nk=v") << "a"
                                       << "k"
                                       << "w" << QByteArray("[a]\nk=w\n");
}

void SettingsTest::iniWritesInPlace()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    writeFile(path("a.ini"), before);
    IniFile ini(path("a.ini"));
    QVERIFY(ini.load());
    ini.writeString(section, key, value);
    QCOMPARE(ini.readString(section, key, "<default>"), value);
    ini.save();
    QCOMPARE(readFile(path("a.ini")), after);
}

void SettingsTest::iniMissingFile()
{
    IniFile ini(path("missing.ini"));
    QVERIFY(!ini.load());
    QVERIFY(ini.sections().isEmpty());
    QCOMPARE(ini.readString("judge", "ss_czy", "admin"), QStringLiteral("admin"));
    // A folder in place of the file reads as missing too.
    IniFile folder(m_dir->path());
    QVERIFY(!folder.load());
}

void SettingsTest::iniSections()
{
    writeFile(path("a.ini"), "x=1\n[judge]\na=1\n[ Database ]\n[JUDGE]\n;[comment]\n");
    IniFile ini(path("a.ini"));
    QVERIFY(ini.load());
    QCOMPARE(ini.sections(), QStringList({"judge", "Database"}));
}

void SettingsTest::iniGbkOnDisk()
{
    writeFile(path("a.ini"), "[judge]\ns_gsdz=" + gbk("上海市浦东新区") + "\n");
    IniFile ini(path("a.ini"));
    QVERIFY(ini.load());
    QCOMPARE(ini.readString("judge", "s_gsdz", ""), QString::fromUtf8("上海市浦东新区"));

    ini.writeString("Judge", "s_gsmc", QString::fromUtf8("某某物流有限公司"));
    ini.save();
    QCOMPARE(readFile(path("a.ini")),
             "[judge]\ns_gsdz=" + gbk("上海市浦东新区") + "\ns_gsmc=" + gbk("某某物流有限公司")
                 + "\n");
}

void SettingsTest::iniRefusesTextItCannotStore_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::newRow("outside GBK") << QString::fromUtf8("公司😀") << "GBK";
    QTest::newRow("line break") << "a\n[Database]\nuser=x" << QString::fromUtf8("换行");
    QTest::newRow("carriage return") << "a\rb" << QString::fromUtf8("换行");
}

void SettingsTest::iniRefusesTextItCannotStore()
{
    QFETCH(QString, value);
    QFETCH(QString, message);
    const QByteArray before = "[judge]\ns_gsmc=old\n";
    writeFile(path("a.ini"), before);
    IniFile ini(path("a.ini"));
    QVERIFY(ini.load());
    try {
        ini.writeString("Judge", "s_gsmc", value);
        QFAIL("no error");
    } catch (const Error &e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
    QCOMPARE(ini.readString("judge", "s_gsmc", ""), QStringLiteral("old"));
    ini.save();
    QCOMPARE(readFile(path("a.ini")), before);
}

void SettingsTest::iniKeepsUnreadableLines()
{
    // Bytes that are not GBK (here a lead byte with an impossible trail) are never parsed and go
    // back to disk unchanged; the key on that line counts as missing.
    const QByteArray broken = QByteArray("s_gsmc=\x81\x20", 9);
    writeFile(path("a.ini"), "[judge]\n" + broken + "\nss_czy=a\n");
    IniFile ini(path("a.ini"));
    QVERIFY(ini.load());
    QCOMPARE(ini.readString("judge", "s_gsmc", "<default>"), QStringLiteral("<default>"));
    ini.writeString("judge", "ss_czy", "b");
    ini.save();
    QCOMPARE(readFile(path("a.ini")), "[judge]\n" + broken + "\nss_czy=b\n");
}

void SettingsTest::iniUnwritableFolderThrows()
{
    writeFile(path("plainfile"), "x");
    // The folder does not exist (its would-be parent is a file), which stops root as well.
    const QString target = path("plainfile/settings.ini");
    IniFile ini(target);
    ini.writeString("Judge", "k", "v");
    try {
        ini.save();
        QFAIL("no error");
    } catch (const Error &e) {
        QVERIFY2(e.message().startsWith(
                     QStringLiteral("无法写入设置文件 %1：").arg(QDir::toNativeSeparators(target))),
                 qPrintable(e.message()));
        QVERIFY(e.message().size() > QStringLiteral("无法写入设置文件 ：").size() + target.size());
    }
}

void SettingsTest::settingsPath_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("ini");
    QTest::newRow("exe") << "/opt/q/abc.exe"
                         << "/opt/q/abc.ini";
    QTest::newRow("exe in capitals") << "/opt/q/ABC.EXE"
                                     << "/opt/q/ABC.ini";
    QTest::newRow("no extension") << "/opt/q/quenlor"
                                  << "/opt/q/quenlor.ini";
    QTest::newRow("other extension") << "/opt/q/tool.bin"
                                     << "/opt/q/tool.bin.ini";
    QTest::newRow("short name") << "/opt/q/ab"
                                << "/opt/q/ab.ini";
}

void SettingsTest::settingsPath()
{
    QFETCH(QString, program);
    QFETCH(QString, ini);
    QCOMPARE(TGlobal::settingsPathFor(program), ini);
}

void SettingsTest::defaultsWithoutFile()
{
    TGlobal settings(path("quenlor.ini"));
    QCOMPARE(settings.server_name, QStringLiteral("127.0.0.1"));
    QCOMPARE(settings.s_gsmc, QString());
    QCOMPARE(settings.s_gsdh, QString());
    QCOMPARE(settings.s_gsdz, QString());
    QCOMPARE(settings.ss_czy, QStringLiteral("admin"));
    QCOMPARE(settings.ss_qydy, QString::fromUtf8("是"));
    QCOMPARE(settings.strdyhs, QStringLiteral("200"));
    QCOMPARE(settings.database.engine, QStringLiteral("sqlite"));
    QCOMPARE(settings.database.sqliteFile, QStringLiteral("dat/tolvdb.db"));
    QCOMPARE(settings.database.port, 10053);
    QCOMPARE(settings.database.database, QStringLiteral("tolvdb"));
    QCOMPARE(settings.database.user, QStringLiteral("sa"));
    QCOMPARE(settings.programFolder(), m_dir->path());
    QVERIFY(!QFile::exists(path("quenlor.ini"))); // reading creates nothing
}

void SettingsTest::saveWritesAllSevenKeysInOrder()
{
    TGlobal settings(path("quenlor.ini"));
    settings.SaveSettings();
    QCOMPARE(readFile(path("quenlor.ini")), judgeInOrder);
}

void SettingsTest::readsValuesAndEmptyKeys()
{
    writeFile(path("abc.ini"),
              "[JUDGE]\n"
              "strdyhs=50\n"
              "server_name=\n"
              "ss_qydy="
                  + gbk("否")
                  + "\n"
                    "s_gsmc="
                  + gbk("某某物流") + "\n");
    TGlobal settings(path("abc.ini"));
    QCOMPARE(settings.strdyhs, QStringLiteral("50"));
    QCOMPARE(settings.server_name, QString()); // present and empty: not the default
    QCOMPARE(settings.ss_qydy, QString::fromUtf8("否"));
    QCOMPARE(settings.s_gsmc, QString::fromUtf8("某某物流"));
    QCOMPARE(settings.ss_czy, QStringLiteral("admin"));
}

void SettingsTest::databaseSection_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QString>("engine");
    QTest::addColumn<int>("port");
    QTest::newRow("postgres") << QByteArray("engine=postgres\nport=5432\n") << "postgres" << 5432;
    QTest::newRow("engine in capitals") << QByteArray("engine=Postgres\n") << "postgres" << 10053;
    QTest::newRow("port not a number") << QByteArray("port=abc\n") << "sqlite" << 10053;
    QTest::newRow("port empty") << QByteArray("port=\n") << "sqlite" << 10053;
    QTest::newRow("port zero") << QByteArray("port=0\n") << "sqlite" << 10053;
    QTest::newRow("port too large") << QByteArray("port=70000\n") << "sqlite" << 10053;
    QTest::newRow("port negative") << QByteArray("port=-5\n") << "sqlite" << 10053;
}

void SettingsTest::databaseSection()
{
    QFETCH(QByteArray, lines);
    QFETCH(QString, engine);
    QFETCH(int, port);
    writeFile(path("q.ini"), "[database]\n" + lines);
    TGlobal settings(path("q.ini"));
    QCOMPARE(settings.database.engine, engine);
    QCOMPARE(settings.database.port, port);
}

void SettingsTest::saveKeepsDatabaseSectionAndComments()
{
    const QByteArray database = "; shared server\r\n"
                                "[Database]\r\n"
                                "engine=postgres\r\n"
                                "sqlitefile=dat/other.db\r\n"
                                "port=5433\r\n"
                                "database=freight\r\n"
                                "user=clerk\r\n"
                                "password=never-read\r\n";
    writeFile(path("q.ini"), "[judge]\r\nss_czy=zhang\r\nother=1\r\n" + database);
    TGlobal settings(path("q.ini"));
    QCOMPARE(settings.database.sqliteFile, QStringLiteral("dat/other.db"));
    QCOMPARE(settings.database.port, 5433);
    QCOMPARE(settings.database.database, QStringLiteral("freight"));
    QCOMPARE(settings.database.user, QStringLiteral("clerk"));

    settings.ss_czy = "li";
    settings.database.user = "changed in memory only";
    settings.SaveSettings();
    QCOMPARE(readFile(path("q.ini")),
             "[judge]\r\nss_czy=li\r\nother=1\r\n"
             "server_name=127.0.0.1\r\ns_gsmc=\r\ns_gsdh=\r\ns_gsdz=\r\n"
             "ss_qydy="
                 + gbk("是") + "\r\nstrdyhs=200\r\n" + database);
}

void SettingsTest::saveFailureThrowsAndKeepsValues()
{
    writeFile(path("plainfile"), "x");
    {
        TGlobal settings(path("plainfile/q.ini"));
        settings.s_gsmc = "new name";
        QVERIFY_THROWS_EXCEPTION(Error, settings.SaveSettings());
        QCOMPARE(settings.s_gsmc, QStringLiteral("new name"));
        settings.iniPath = path("q.ini"); // let the destructor succeed
    }

    // Text GBK cannot hold stops the save before anything reaches the file.
    writeFile(path("q.ini"), judgeInOrder);
    TGlobal settings(path("q.ini"));
    settings.server_name = "10.0.0.9";
    settings.s_gsmc = QString::fromUtf8("公司😀");
    QVERIFY_THROWS_EXCEPTION(Error, settings.SaveSettings());
    QCOMPARE(readFile(path("q.ini")), judgeInOrder);
    settings.s_gsmc.clear();
}

void SettingsTest::destructorSavesAndReportsFailure()
{
    {
        TGlobal settings(path("q.ini"));
        settings.strdyhs = "50";
    }
    QVERIFY(m_prompter->boxes.isEmpty());
    QCOMPARE(TGlobal(path("q.ini")).strdyhs, QStringLiteral("50"));

    writeFile(path("plainfile"), "x");
    {
        TGlobal settings(path("plainfile/q.ini"));
    } // must not throw
    QCOMPARE(m_prompter->boxes.size(), 1);
    QCOMPARE(m_prompter->boxes[0].icon, ui::Icon::Critical);
    QVERIFY2(m_prompter->boxes[0].text.startsWith(QStringLiteral("无法写入设置文件")),
             qPrintable(m_prompter->boxes[0].text));
    m_prompter->boxes.clear();
}

QTEST_MAIN(SettingsTest)
#include "tst_settings.moc"
