/*
 * Exercises how the program's INI settings are read, changed and written back: IniFile as a
 * line-by-line store, TGlobal as the settings object built on it, startup::settingsProblem as the
 * message that names values the program cannot use, and the whole program run from a prepared
 * folder. IniFile tests load a file, read or write keys and save, then compare exact bytes, so
 * line ends, spelling, comments and order must survive. Each TGlobal reads its file on
 * construction and saves it again in its destructor, so many tests point iniPath elsewhere first
 * or put back values that would make that save fail. init gives every row a fresh temporary folder
 * and FakePrompter, and cleanup fails the row if any message box was collected and not cleared.
 * Helpers in the anonymous namespace build the same text in six encodings and three line ends.
 */
#include "data/startupcheck.h"
#include "platform/error.h"
#include "platform/text/gbk.h"
#include "platform/text/inifile.h"
#include "settings/globalsettings.h"
#include "support/fakeprompter.h"
#include "support/files.h"
#include "support/programrun.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextBoundaryFinder>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// Turns a UTF-8 literal into the GBK bytes expected on disk. The assertion catches a literal GBK
// cannot represent, but only in builds where Q_ASSERT is active.
QByteArray gbk(const char *utf8)
{
    bool ok = false;
    const QByteArray bytes = encodeGbk(QString::fromUtf8(utf8), &ok);
    Q_ASSERT(ok);
    return bytes;
}

// The exact bytes SaveSettings produces from the defaults when no file exists: a new "[Judge]"
// header spelled as the save adds it, the seven keys in a fixed order, LF ends and the GBK form of
// the ss_qydy default. Used both as an expected result and as a known starting file.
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

// The forms in which an editor may save the settings file.
enum class FileEncoding { Gbk, Utf8, Utf8Marked, Utf16LeMarked, Utf16BeMarked, Utf16LeUnmarked };

// The marked forms put the byte order mark in front of the text; the unmarked UTF-16 form has
// none, so the reader must recognise it from the bytes alone. The trailing return is reached only
// for an int that matches no enumerator.
QByteArray encoded(FileEncoding encoding, const QString &text)
{
    switch (encoding) {
    case FileEncoding::Gbk:
        return encodeGbk(text);
    case FileEncoding::Utf8:
        return text.toUtf8();
    case FileEncoding::Utf8Marked:
        return "\xEF\xBB\xBF" + text.toUtf8();
    case FileEncoding::Utf16LeMarked:
        // The mark is added as the character U+FEFF before encoding, so it comes out in the same
        // byte order as the text that follows it.
        return encodeUnicode(QStringConverter::Utf16LE, QChar(0xFEFF) + text);
    case FileEncoding::Utf16BeMarked:
        return encodeUnicode(QStringConverter::Utf16BE, QChar(0xFEFF) + text);
    case FileEncoding::Utf16LeUnmarked:
        return encodeUnicode(QStringConverter::Utf16LE, text);
    }
    return {};
}

// Lines written with '\n', saved with the given line end.
QString withLineEnd(const char *utf8, const QString &lineEnd)
{
    // Every '\n' is replaced, including the last, so "a\nb\n" with "\r\n" becomes "a\r\nb\r\n".
    return QString::fromUtf8(utf8).replace(QLatin1Char('\n'), lineEnd);
}

// One row "<encoding>/<line end>" per combination, with the columns encoding and lineEnd first;
// moreColumns (given the row's index) fills the columns the test declared after those.
void addFileFormRows(const std::function<void(QTestData &, int)> &moreColumns = {})
{
    // Six encodings by three line ends gives 18 rows, named like "GBK/CRLF". index counts 0 to 17
    // in encoding-major order, so index 9 is the first UTF-16 LE marked row.
    const std::pair<const char *, FileEncoding> encodings[] = {
        {"GBK", FileEncoding::Gbk},
        {"UTF-8", FileEncoding::Utf8},
        {"UTF-8 marked", FileEncoding::Utf8Marked},
        {"UTF-16 LE marked", FileEncoding::Utf16LeMarked},
        {"UTF-16 BE marked", FileEncoding::Utf16BeMarked},
        {"UTF-16 LE unmarked", FileEncoding::Utf16LeUnmarked},
    };
    const std::pair<const char *, const char *> lineEnds[]
        = {{"CRLF", "\r\n"}, {"LF", "\n"}, {"CR", "\r"}};
    int index = 0;
    for (const auto &[encodingName, encoding] : encodings) {
        for (const auto &[endName, end] : lineEnds) {
            // The encoding travels as an int to match the int column; tests turn it back with
            // FileEncoding(encoding). Values are streamed in column order, so encoding and lineEnd
            // must be the first two columns.
            QTestData &row = QTest::addRow("%s/%s", encodingName, endName)
                             << int(encoding) << QString::fromLatin1(end);
            if (moreColumns)
                moreColumns(row, index);
            ++index;
        }
    }
}

// Must be called before addFileFormRows and before any column a test adds for moreColumns to fill.
void addFileFormColumns()
{
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QString>("lineEnd");
}

// A settings file as an administrator edits it: Chinese values, a comment, a blank line and the
// shared engine. The company name's UTF-8 bytes happen to be valid GBK too (as mojibake).
const char *const editedByHand = "; 本工作站的设置\n"
                                 "[judge]\n"
                                 "server_name=10.0.0.8\n"
                                 "s_gsmc=北京货运\n"
                                 "ss_qydy=否\n"
                                 "\n"
                                 "[Database]\n"
                                 "engine=postgres\n"
                                 "port=5432\n";

// A message shows full-width digits joined by invisible word joiners.
QString withoutJoiners(QString text)
{
    // Every U+2060 is removed, so a comparison ignores where the joiners sit between characters.
    return text.remove(QChar(0x2060));
}

// The GB2312 characters whose GBK bytes are valid UTF-8 (a 2-byte sequence), in code order:
// short names of them pass for UTF-8 text.
QStringList gb2312PassingAsUtf8()
{
    QStringList found;
    // Every pair in these lead and trail ranges is tried; a pair counts only when both decoders
    // report success, and it is the GBK reading of the pair that is collected.
    for (int lead = 0xB0; lead <= 0xF7; ++lead) {
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            const QByteArray bytes = QByteArray(1, char(lead)) + char(trail);
            bool gbkOk = false;
            bool utf8Ok = false;
            const QString character = decodeGbk(bytes, &gbkOk);
            decodeUnicode(QStringConverter::Utf8, bytes, &utf8Ok);
            // Row D7 ends at D7F9; GBK fills the rest with characters outside GB2312.
            if (gbkOk && utf8Ok && !(lead == 0xD7 && trail > 0xF9))
                found.append(character);
        }
    }
    return found;
}

// The seven keys, the company name last and without a line end, as a clerk's file may be.
QByteArray gbkFileWithName(const QString &name, const QString &operatorCode)
{
    // CRLF ends and s_gsmc as the last line with no end at all, so a save that appended or
    // normalised anything would show as a byte difference. %1 takes the operator code, %2 the
    // ss_qydy value and %3 the name.
    return encodeGbk(QStringLiteral("[judge]\r\nserver_name=10.0.0.8\r\ns_gsdh=\r\ns_gsdz=\r\n"
                                    "ss_czy=%1\r\nss_qydy=%2\r\nstrdyhs=200\r\ns_gsmc=%3")
                         .arg(operatorCode, QString::fromUtf8("是"), name));
}

} // namespace

// QtTest runs each private slot as a test, feeding a slot from the slot of the same name ending in
// _data, and calls init and cleanup around every data row.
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
    void iniReadsEveryFileForm_data();
    void iniReadsEveryFileForm();
    void iniLosesNothingGbkCannotHold_data();
    void iniLosesNothingGbkCannotHold();
    void iniUnwritableFolderThrows();
    void iniReadsShortGbkNamesAsWritten_data();
    void iniReadsShortGbkNamesAsWritten();
    void iniKeepsUtf8PastAnUnreadableLine_data();
    void iniKeepsUtf8PastAnUnreadableLine();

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
    void unusableValues_data();
    void unusableValues();
    void unusableFileIsLeftAlone();

    void programReadsEveryFileForm_data();
    void programReadsEveryFileForm();
    void programStopsOnUnusableValues_data();
    void programStopsOnUnusableValues();
    void programLeavesShortGbkNamesAlone_data();
    void programLeavesShortGbkNamesAlone();
    void fullWidthPortStaysOnOneLine_data();
    void fullWidthPortStaysOnOneLine();

private:
    // Recreated for every row, so files written by one row are never seen by the next; its
    // destructor removes the folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Collects the message boxes shown during a row in boxes; a test that expects one must clear
    // it before cleanup checks.
    std::unique_ptr<FakePrompter> m_prompter;
    // Only valid between init and cleanup, while m_dir exists.
    QString path(const QString &name) const { return m_dir->filePath(name); }
};

void SettingsTest::init()
{
    // The folder is assigned before the check, and QVERIFY returns from init on failure, so a
    // failed row never reaches a test body with no folder.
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
    // "<default>" is a sentinel no row's file contains, so it tells a missing key from one that is
    // present and empty.
    QTest::addColumn<QString>("expected"); // the default is "<default>"
    // One file serves most rows: a key before any section, a commented key, mixed-case names with
    // blanks around the value, empty and blank values, a duplicated key, a line without '=' and a
    // second section.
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
    // The section is asked for as "JUDGE" and the key in lower case, while the file has "[judge]"
    // and "Server_Name", so both names match without regard to case.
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
    // A key before the first header belongs to no section, so it is not found under judge even
    // though it comes first in the file.
    QTest::newRow("key before any section") << file << "judge"
                                            << "top"
                                            << "<default>";
    QTest::newRow("line without '='") << file << "judge"
                                      << "novalue"
                                      << "<default>";
    // When a key appears twice in a section the first line wins; the engine tests further down
    // rely on the same rule.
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
    // load returns true because the file exists; readString falls back to "<default>" only when no
    // readable line holds the key.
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
    // The section is matched without case, and only the value part of the line is replaced, so
    // "Server_Name = " keeps its spelling and blanks and every other line stays in place.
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
    // The new key goes right after the section's last key line, ahead of the blank line and the
    // comment that precede the next header.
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
    // The new header is spelled as the caller passed it ("Print") and written with the file's LF
    // ends.
    QTest::newRow("new section at the end as written") << file << "Print"
                                                       << "copies"
                                                       << "2" << file + "[Print]\ncopies=2\n";
    QTest::newRow("empty value") << QByteArray("[a]\nk=v\n") << "A"
                                 << "K"
                                 << "" << QByteArray("[a]\nk=\n");
    QTest::newRow("into empty value") << QByteArray("[a]\nk=\nz=1\n") << "a"
                                      << "k"
                                      << "v" << QByteArray("[a]\nk=v\nz=1\n");
    // In a section with no keys yet the new key goes directly under the header, above the comment.
    QTest::newRow("section without keys") << QByteArray("[a]\n; nothing yet\n[b]\n") << "a"
                                          << "k"
                                          << "v" << QByteArray("[a]\nk=v\n; nothing yet\n[b]\n");
    QTest::newRow("crlf kept") << QByteArray("[a]\r\nk=v\r\n") << "a"
                               << "n"
                               << "w" << QByteArray("[a]\r\nk=v\r\nn=w\r\n");
    QTest::newRow("cr kept") << QByteArray("[a]\rk=v\r") << "a"
                             << "n"
                             << "w" << QByteArray("[a]\rk=v\rn=w\r");
    // Three different ends in one file; the changed line keeps its own "\n" and the last line
    // stays without an end.
    QTest::newRow("each line keeps its own end") << QByteArray("[a]\r\nk=v\nz=1\r; end") << "a"
                                                 << "k"
                                                 << "w" << QByteArray("[a]\r\nk=w\nz=1\r; end");
    // An empty file gives no line end to copy, and the result uses LF.
    QTest::newRow("empty file") << QByteArray() << "Judge"
                                << "k"
                                << "v" << QByteArray("[Judge]\nk=v\n");
    QTest::newRow("no final line end") << QByteArray("[a]\nk=v") << "a"
                                       << "k"
                                       << "w" << QByteArray("[a]\nk=w");
    // When the last line has no end, it gains the end used elsewhere in the file (CRLF here) and
    // the added line takes over the missing end, so the file still ends without one.
    QTest::newRow("key added after a last line without end")
        << QByteArray("[a]\r\nk=v") << "a"
        << "n"
        << "w" << QByteArray("[a]\r\nk=v\r\nn=w");
    QTest::newRow("section added after a last line without end")
        << QByteArray("[a]\nk=v") << "b"
        << "n"
        << "w" << QByteArray("[a]\nk=v\n[b]\nn=w");
    // Writing a value equal to the trimmed one leaves the line untouched, blanks included.
    QTest::newRow("unchanged value keeps its blanks") << QByteArray("[a]\nk =  v  \nz=1\n") << "a"
                                                      << "k"
                                                      << "v" << QByteArray("[a]\nk =  v  \nz=1\n");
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
    // Read back before save, to show writeString updates what readString sees without a reload.
    QCOMPARE(ini.readString(section, key, "<default>"), value);
    ini.save();
    QCOMPARE(readFile(path("a.ini")), after);
}

void SettingsTest::iniMissingFile()
{
    IniFile ini(path("missing.ini"));
    // A missing file loads as false and leaves no sections, and readString still answers with the
    // given default.
    QVERIFY(!ini.load());
    QVERIFY(ini.sections().isEmpty());
    QCOMPARE(ini.readString("judge", "ss_czy", "admin"), QStringLiteral("admin"));
    // A folder in place of the file reads as missing too.
    IniFile folder(m_dir->path());
    QVERIFY(!folder.load());
}

void SettingsTest::iniSections()
{
    // The key before any header is not a section, "[ Database ]" is trimmed, "[JUDGE]" repeats
    // judge without case and is not listed again, and the commented header is ignored; the first
    // spelling of each name is kept, in file order.
    writeFile(path("a.ini"), "x=1\n[judge]\na=1\n[ Database ]\n[JUDGE]\n;[comment]\n");
    IniFile ini(path("a.ini"));
    QVERIFY(ini.load());
    QCOMPARE(ini.sections(), QStringList({"judge", "Database"}));
}

void SettingsTest::iniGbkOnDisk()
{
    // GBK bytes on disk are read as Unicode, and the new key is saved as GBK after the existing
    // key in the section matched as "Judge".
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
    // A character outside GBK, and values holding line breaks that, written as they are, would
    // become lines of their own, here a section header and a key. message is a piece the error
    // text must contain.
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
    // writeString throws before changing anything: the old value is still read afterwards, and the
    // save that follows writes the file back exactly as it was.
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
    // Bytes that are neither GBK nor UTF-8 (here a lead byte with an impossible trail) are
    // never read as a value and go back to disk unchanged; the key on that line counts as
    // missing, and the entries name it for whoever must not go on without it.
    const QByteArray broken = QByteArray("s_gsmc=\x81\x20", 9);
    writeFile(path("a.ini"), "[judge]\n" + broken + "\nss_czy=a\n");
    IniFile ini(path("a.ini"));
    QVERIFY(ini.load());
    QCOMPARE(ini.readString("judge", "s_gsmc", "<default>"), QStringLiteral("<default>"));
    QCOMPARE(ini.lineOf("judge", "s_gsmc"), 0);
    const QVector<IniFile::Entry> entries = ini.entries();
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries[0].section, QStringLiteral("judge"));
    QCOMPARE(entries[0].key, QStringLiteral("s_gsmc"));
    QCOMPARE(entries[0].line, 2);
    QVERIFY(!entries[0].readable);
    QVERIFY(entries[1].readable);
    // Only the ss_czy line is rewritten; the unreadable line's bytes are copied back as they were.
    ini.writeString("judge", "ss_czy", "b");
    ini.save();
    QCOMPARE(readFile(path("a.ini")), "[judge]\n" + broken + "\nss_czy=b\n");
}

void SettingsTest::iniReadsEveryFileForm_data()
{
    addFileFormColumns();
    addFileFormRows();
}

void SettingsTest::iniReadsEveryFileForm()
{
    QFETCH(int, encoding);
    QFETCH(QString, lineEnd);
    // The same hand-edited text in each of the 18 forms must read the same; the mark, the encoding
    // and the line end are for the reader to detect.
    writeFile(path("q.ini"), encoded(FileEncoding(encoding), withLineEnd(editedByHand, lineEnd)));

    IniFile ini(path("q.ini"));
    QVERIFY(ini.load());
    QCOMPARE(ini.readString("judge", "s_gsmc", ""), QString::fromUtf8("北京货运"));
    QCOMPARE(ini.readString("judge", "ss_qydy", ""), QString::fromUtf8("否"));
    QCOMPARE(ini.readString("judge", "server_name", ""), QStringLiteral("10.0.0.8"));
    QCOMPARE(ini.readString("database", "engine", ""), QStringLiteral("postgres"));
    QCOMPARE(ini.readString("database", "port", ""), QStringLiteral("5432"));
    {
        // TGlobal reads the file on its own; iniPath is changed before the scope ends so that the
        // destructor's save goes to another file and q.ini stays as written for the checks below.
        TGlobal settings(path("q.ini"));
        QCOMPARE(settings.s_gsmc, QString::fromUtf8("北京货运"));
        QCOMPARE(settings.database.engine, QStringLiteral("postgres"));
        QCOMPARE(settings.database.port, 5432);
        QVERIFY(settings.unusable.isEmpty());
        settings.iniPath = path("elsewhere.ini");
    }

    // Back in GBK, each line with the end it had; a changed key changes only its line.
    ini.writeString("Judge", "server_name", "10.0.0.9");
    ini.writeString("Judge", "ss_czy", "li");
    ini.save();
    QCOMPARE(readFile(path("q.ini")),
             encodeGbk(withLineEnd("; 本工作站的设置\n"
                                   "[judge]\n"
                                   "server_name=10.0.0.9\n"
                                   "s_gsmc=北京货运\n"
                                   "ss_qydy=否\n"
                                   "ss_czy=li\n"
                                   "\n"
                                   "[Database]\n"
                                   "engine=postgres\n"
                                   "port=5432\n",
                                   lineEnd)));
}

void SettingsTest::iniLosesNothingGbkCannotHold_data()
{
    QTest::addColumn<QByteArray>("before");
    // The rows whose text GBK cannot hold (an emoji, a lone surrogate half, unreadable bytes) keep
    // their encoding and mark; only a GBK file's UTF-8 line that GBK can hold is turned into GBK.
    QTest::addColumn<QByteArray>("after"); // once s_gsmc is 新名称
    const auto utf16 = [](const char *utf8) {
        return encodeUnicode(QStringConverter::Utf16LE, QString::fromUtf8(utf8));
    };
    const QByteArray mark8 = "\xEF\xBB\xBF";
    // The mark encoded as UTF-16 LE, the same bytes encoded() puts in front of a marked UTF-16 LE
    // file.
    const QByteArray mark16 = utf16("\uFEFF");
    const QByteArray notGbk = "; 😀注\n";
    const QByteArray broken = QByteArray("; \x81\x20\n", 5);

    QTest::newRow("UTF-8 stays UTF-8") << notGbk + "[judge]\ns_gsmc=旧\n"
                                       << notGbk + "[judge]\ns_gsmc=新名称\n";
    QTest::newRow("UTF-8 keeps its mark") << mark8 + notGbk + "[judge]\ns_gsmc=旧\n"
                                          << mark8 + notGbk + "[judge]\ns_gsmc=新名称\n";
    QTest::newRow("UTF-16 stays UTF-16") << mark16 + utf16("; 😀注\r\n[judge]\r\ns_gsmc=旧\r\n")
                                         << mark16 + utf16("; 😀注\r\n[judge]\r\ns_gsmc=新名称\r\n");
    // Two raw bytes are spliced between encoded pieces, so the encoder never sees them as text and
    // cannot refuse or replace them.
    const QByteArray halfPair = utf16("; ") + QByteArray("\x3D\xD8", 2) + utf16("\r\n");
    QTest::newRow("marked UTF-16 with half a surrogate pair")
        << mark16 + halfPair + utf16("[judge]\r\ns_gsmc=旧\r\n")
        << mark16 + halfPair + utf16("[judge]\r\ns_gsmc=新名称\r\n");
    QTest::newRow("marked UTF-8 with an unreadable line")
        << mark8 + broken + "[judge]\ns_gsmc=旧\n"
        << mark8 + broken + "[judge]\ns_gsmc=新名称\n";
    // In a GBK file a line that is not GBK but UTF-8 (three bytes, which GBK cannot pair up) is
    // GBK once written, unless GBK cannot hold it.
    QTest::newRow("UTF-8 line of a GBK file")
        << gbk("[judge]\n") + "; 注\n" + gbk("s_gsdz=上海\ns_gsmc=旧\n")
        << gbk("[judge]\n; 注\ns_gsdz=上海\ns_gsmc=新名称\n");
    QTest::newRow("UTF-8 line of a GBK file that GBK cannot hold")
        << gbk("[judge]\n") + notGbk + gbk("s_gsdz=上海\ns_gsmc=旧\n")
        << gbk("[judge]\n") + notGbk + gbk("s_gsdz=上海\ns_gsmc=新名称\n");
}

void SettingsTest::iniLosesNothingGbkCannotHold()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    writeFile(path("a.ini"), before);
    IniFile ini(path("a.ini"));
    QVERIFY(ini.load());
    QCOMPARE(ini.readString("judge", "s_gsmc", ""), QString::fromUtf8("旧"));
    ini.writeString("Judge", "s_gsmc", QString::fromUtf8("新名称"));
    ini.save();
    QCOMPARE(readFile(path("a.ini")), after);
}

void SettingsTest::iniUnwritableFolderThrows()
{
    // A plain file named plainfile means plainfile/settings.ini has no folder to go into.
    writeFile(path("plainfile"), "x");
    // The folder does not exist (its would-be parent is a file), which stops root as well.
    const QString target = path("plainfile/settings.ini");
    IniFile ini(target);
    // writeString works on an IniFile that was never loaded; the failure only comes at save.
    ini.writeString("Judge", "k", "v");
    try {
        ini.save();
        QFAIL("no error");
    } catch (const Error &e) {
        QVERIFY2(e.message().startsWith(
                     QStringLiteral("无法写入设置文件 %1：").arg(QDir::toNativeSeparators(target))),
                 qPrintable(e.message()));
        // The message must be longer than the fixed text plus the path, so some reason follows the
        // colon. The native path has the same length as target, so the sum is exact.
        QVERIFY(e.message().size() > QStringLiteral("无法写入设置文件 ：").size() + target.size());
    }
}

void SettingsTest::iniReadsShortGbkNamesAsWritten_data()
{
    QTest::addColumn<QString>("name");
    const QStringList characters = gb2312PassingAsUtf8();
    // Pins the size of the set, so any change in how either decoder judges these pairs fails the
    // data function before rows are added.
    QCOMPARE(characters.size(), 930);
    for (qsizetype i = 0; i < characters.size(); ++i) {
        // The modulo pairs the last character with the first, so every character appears once
        // alone and once as the first of a pair: 1860 rows, plus the two four-character names
        // below.
        const QString two = characters[i] + characters[(i + 1) % characters.size()];
        QTest::addRow("%s", qPrintable(characters[i])) << characters[i];
        QTest::addRow("%s", qPrintable(two)) << two;
    }
    QTest::newRow("顺通实业") << QString::fromUtf8("顺通实业");
    QTest::newRow("小谢物流") << QString::fromUtf8("小谢物流");
}

// Each such name is read as written, a run that changes nothing leaves the file as it was, and
// a change elsewhere leaves the name's bytes alone.
void SettingsTest::iniReadsShortGbkNamesAsWritten()
{
    QFETCH(QString, name);
    const QByteArray before = gbkFileWithName(name, "admin");
    writeFile(path("q.ini"), before);
    {
        // Nothing is changed, so the save in the destructor must leave the file byte for byte as
        // written, last line still without an end.
        TGlobal settings(path("q.ini"));
        QCOMPARE(settings.s_gsmc, name);
        QCOMPARE(settings.ss_qydy, QString::fromUtf8("是"));
        QVERIFY(settings.unusable.isEmpty());
    }
    QCOMPARE(readFile(path("q.ini")), before);
    {
        // Changing one key rewrites only its line; the name's bytes, the order and the missing
        // final end stay.
        TGlobal settings(path("q.ini"));
        settings.ss_czy = "li";
    }
    QCOMPARE(readFile(path("q.ini")), gbkFileWithName(name, "li"));
}

void SettingsTest::iniKeepsUtf8PastAnUnreadableLine_data()
{
    QTest::addColumn<QByteArray>("content");
    // Keys the TGlobal reports as unreadable, in the order it lists them; empty when nothing is
    // reported.
    QTest::addColumn<QStringList>("unreadable"); // the keys named, in file order

    const QByteArray file = QByteArray("; 本工作站的设置\n"
                                       "[judge]\n"
                                       "server_name=10.0.0.8\n"
                                       "s_gsmc=货运公司\n"
                                       "ss_qydy=否\n"
                                       "s_gsdz=北京市朝阳区\n"
                                       "备注=老客户\n"
                                       "[Database]\n"
                                       "engine=postgres");
    // The file with the last byte of the character's UTF-8 sequence gone.
    const auto cut = [&](const char *character) {
        QByteArray bytes = file;
        const QByteArray whole(character);
        return bytes.replace(whole, whole.chopped(1));
    };
    QTest::newRow("whole") << file << QStringList();
    // Cuts in the comment or in a key the program does not read, here 备注, are reported for no key.
    QTest::newRow("end of the comment") << cut("置") << QStringList();
    QTest::newRow("inside the comment") << cut("本") << QStringList();
    QTest::newRow("a key the program does not read") << cut("户") << QStringList();
    QTest::newRow("inside the address") << cut("朝") << QStringList{"s_gsdz"};
    QTest::newRow("end of the company name") << cut("司") << QStringList{"s_gsmc"};
    QTest::newRow("only the comment besides the name")
        << QByteArray("; 注\xE9\x87\n[judge]\ns_gsmc=货运公司\n") << QStringList();
    // Not a cut UTF-8 line: GBK, with a character GB2312 has not (喆).
    QTest::newRow("a GBK line among them")
        << QByteArray(file).replace("s_gsdz=北京市朝阳区", "s_gsdz=" + gbk("王喆路"))
        << QStringList();
}

// A UTF-8 file with a multibyte sequence cut short somewhere is still read as UTF-8: the lines
// that are whole read as written, and the one that is not is named where the program reads its
// key (the file then left as it was).
void SettingsTest::iniKeepsUtf8PastAnUnreadableLine()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, unreadable);
    writeFile(path("q.ini"), content);
    IniFile ini(path("q.ini"));
    QVERIFY(ini.load());
    // Every row, whole or cut, is detected as UTF-8.
    QCOMPARE(ini.encoding(), IniFile::Encoding::Utf8);
    {
        TGlobal settings(path("q.ini"));
        QStringList named;
        for (const UnusableSetting &setting : std::as_const(settings.unusable)) {
            QCOMPARE(setting.reason, UnusableSetting::Reason::Unreadable);
            named.append(setting.key);
        }
        QCOMPARE(named, unreadable);
        if (!unreadable.contains("s_gsmc"))
            QCOMPARE(settings.s_gsmc, QString::fromUtf8("货运公司"));
        if (content.contains("ss_qydy"))
            QCOMPARE(settings.ss_qydy, QString::fromUtf8("否"));
        if (content.contains(gbk("王喆路")))
            QCOMPARE(settings.s_gsdz, QString::fromUtf8("王喆路"));
        if (!unreadable.isEmpty())
            QVERIFY(startup::settingsProblem(settings).contains(unreadable.first() + "="));
    }
    if (!unreadable.isEmpty()) {
        // With an unreadable key the destructor's save leaves the file's bytes as they were.
        QCOMPARE(readFile(path("q.ini")), content);
        return;
    }
    // Written back (in UTF-8 where a line stays unreadable, else in GBK), the name stays.
    TGlobal again(path("q.ini"));
    QCOMPARE(again.s_gsmc, QString::fromUtf8("货运公司"));
    QVERIFY(again.unusable.isEmpty());
}

void SettingsTest::settingsPath_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("ini");
    // Only an ".exe" extension, in any case, is replaced; "ABC.EXE" keeps the base name's
    // capitals, any other extension stays with ".ini" appended, and a name without an extension
    // just gets ".ini". "ab" is shorter than ".exe" itself.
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
    // The database defaults apply when the file has no [Database] section at all.
    QCOMPARE(settings.database.engine, QStringLiteral("sqlite"));
    QCOMPARE(settings.database.sqliteFile, QStringLiteral("dat/tolvdb.db"));
    QCOMPARE(settings.database.port, 10053);
    QCOMPARE(settings.database.database, QStringLiteral("tolvdb"));
    QCOMPARE(settings.database.user, QStringLiteral("sa"));
    // programFolder is the folder that holds the settings path.
    QCOMPARE(settings.programFolder(), m_dir->path());
    // Checked while settings is alive; its destructor at the end of this function saves and so
    // creates the file.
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
    // The header in capitals still matches, and server_name is present but empty.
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
    // A present empty value beats the default; only the missing ss_czy falls back to "admin".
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
    // The engine is lowered to "postgres"; with no port line the port stays at 10053.
    QTest::newRow("engine in capitals") << QByteArray("engine=Postgres\n") << "postgres" << 10053;
    QTest::newRow("nothing but sqlite") << QByteArray("engine=sqlite\n") << "sqlite" << 10053;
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
    // The judge section has only ss_czy and a key the program does not know; the [Database] block,
    // with its comment and a password line the program never reads, follows with CRLF ends.
    writeFile(path("q.ini"), "[judge]\r\nss_czy=zhang\r\nother=1\r\n" + database);
    TGlobal settings(path("q.ini"));
    QCOMPARE(settings.database.sqliteFile, QStringLiteral("dat/other.db"));
    QCOMPARE(settings.database.port, 5433);
    QCOMPARE(settings.database.database, QStringLiteral("freight"));
    QCOMPARE(settings.database.user, QStringLiteral("clerk"));

    settings.ss_czy = "li";
    settings.database.user = "changed in memory only";
    // database.user changed in memory is not written. The six judge keys the file lacked are
    // appended after "other=1" in the fixed order, with the file's CRLF, and the whole block from
    // the comment on stays byte for byte.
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
        // The throw leaves the in-memory value as set; nothing is rolled back to the file's value.
        QVERIFY_THROWS_EXCEPTION(Error, settings.SaveSettings());
        QCOMPARE(settings.s_gsmc, QStringLiteral("new name"));
        // The destructor saves again, and a failing save there would show a box, which cleanup
        // rejects.
        settings.iniPath = path("q.ini"); // let the destructor succeed
    }

    // Text GBK cannot hold stops the save before anything reaches the file.
    writeFile(path("q.ini"), judgeInOrder);
    TGlobal settings(path("q.ini"));
    settings.server_name = "10.0.0.9";
    settings.s_gsmc = QString::fromUtf8("公司😀");
    // The check comes before any write, so even the changed server_name does not reach the file.
    QVERIFY_THROWS_EXCEPTION(Error, settings.SaveSettings());
    QCOMPARE(readFile(path("q.ini")), judgeInOrder);
    // The destructor saves too; with the emoji still in place that save would fail like the one
    // above and show a box.
    settings.s_gsmc.clear();
}

void SettingsTest::destructorSavesAndReportsFailure()
{
    {
        TGlobal settings(path("q.ini"));
        settings.strdyhs = "50";
    }
    QVERIFY(m_prompter->boxes.isEmpty());
    // The temporary TGlobal reads the value the first destructor saved without any explicit
    // SaveSettings call.
    QCOMPARE(TGlobal(path("q.ini")).strdyhs, QStringLiteral("50"));

    writeFile(path("plainfile"), "x");
    {
        TGlobal settings(path("plainfile/q.ini"));
    } // must not throw
    QCOMPARE(m_prompter->boxes.size(), 1);
    QCOMPARE(m_prompter->boxes[0].icon, ui::Icon::Critical);
    QVERIFY2(m_prompter->boxes[0].text.startsWith(QStringLiteral("无法写入设置文件")),
             qPrintable(m_prompter->boxes[0].text));
    // Cleared so cleanup, which fails on any collected box, accepts the row.
    m_prompter->boxes.clear();
}

void SettingsTest::unusableValues_data()
{
    QTest::addColumn<QByteArray>("content");
    // Used only when named is empty; refused rows carry 0.
    QTest::addColumn<int>("port");          // what a usable file gives
    QTest::addColumn<QStringList>("named"); // what the refusal says; empty: the file is usable

    const QString notAPort = QStringLiteral(" 无法识别，只能是 1 到 65535 之间的十进制整数。");
    const auto portRow = [&](const char *name, const QByteArray &value) {
        QTest::newRow(name) << "[Database]\nport=" + value + "\n"
                            << 0
                            << QStringList{QString::fromUtf8("[Database] 部分第 2 行 port=" + value)
                                           + notAPort};
    };
    portRow("port not a number", "abc");
    portRow("port negative", "-1");
    portRow("port too large", "99999");
    portRow("port just too large", "65536");
    portRow("port zero", "0");
    portRow("port in hexadecimal", "0x50");
    portRow("port with a sign", "+80");
    // Full-width digits are refused like any other non-decimal text; the next row shows they also
    // earn an extra hint.
    portRow("port in full-width digits", "８０");
    QTest::newRow("port in full-width digits named as such")
        << QByteArray("[Database]\nport=５４３２\n") << 0
        << QStringList{
               QString::fromUtf8("[Database] 部分第 2 行 port=５４３２ 无法识别，只能是 1 "
                                 "到 65535 之间的十进制整数。其中是全角数字，请使用半角数字。")};
    QTest::newRow("port with one full-width digit")
        << QByteArray("[Database]\nport=54３2\n") << 0
        << QStringList{QString::fromUtf8("port=54３2 "), QString::fromUtf8("请使用半角数字。")};
    portRow("port empty", "");
    portRow("two ports", "5432 5433");

    const auto usable = [](const char *name, const QByteArray &content, int port) {
        QTest::newRow(name) << content << port << QStringList();
    };
    // The range is 1 to 65535 inclusive; a leading zero is read as decimal 80 and blanks around
    // the value are trimmed.
    usable("lowest port", "[Database]\nport=1\n", 1);
    usable("highest port", "[Database]\nport=65535\n", 65535);
    usable("port with a leading zero", "[Database]\nport=080\n", 80);
    usable("port between blanks", "[Database]\nport = 5432 \n", 5432);
    usable("no port", "[Database]\nengine=postgres\n", 10053);
    usable("engine in capitals", "[DATABASE]\nEngine=PostgreS\n", 10053);
    // An unreadable line under a key the program does not read is no reason to refuse the file.
    usable("unreadable line of a key not read",
           QByteArray("[Database]\npassword=\x81\x20\n", 23),
           10053);

    const QString unknownEngine = QStringLiteral(" 无法识别，只能是 sqlite 或 postgres。");
    // Reported for an engine line the program skips: in another section, before any section, or a
    // second one in [Database].
    const QString notRead
        = QStringLiteral(" 不会被读取：程序只读 [Database] 部分中的第一行 engine。");
    QTest::newRow("unknown engine")
        << QByteArray("[Database]\nengine=mysql\n") << 0
        << QStringList{"[Database] 部分第 2 行 engine=mysql" + unknownEngine};
    QTest::newRow("empty engine") << QByteArray("[Database]\nengine=\n") << 0
                                  << QStringList{"[Database] 部分第 2 行 engine=" + unknownEngine};
    QTest::newRow("engine in another section")
        << QByteArray("[judge]\nengine=postgres\n") << 0
        << QStringList{"[judge] 部分第 2 行 engine=postgres" + notRead};
    QTest::newRow("engine before any section")
        << QByteArray("engine=postgres\n[Database]\nport=5432\n") << 0
        << QStringList{QString::fromUtf8("第 1 行（在第一个 [部分] 之前） engine=postgres")
                       + notRead};
    QTest::newRow("second engine line")
        << QByteArray("[Database]\nengine=sqlite\nengine=postgres\n") << 0
        << QStringList{"[Database] 部分第 3 行 engine=postgres" + notRead};
    QTest::newRow("unreadable company name")
        << QByteArray("[judge]\ns_gsmc=\x81\x20\n", 18) << 0
        << QStringList{"[judge] 部分第 2 行 s_gsmc=",
                       QString::fromUtf8(" 中的文字无法识别（既不是 GBK 也不是 UTF-8 编码）")};
    QTest::newRow("unreadable engine")
        << QByteArray("[Database]\nengine=postgres\x81\x20\n", 27) << 0
        << QStringList{"[Database] 部分第 2 行 engine=postgres", QString::fromUtf8("无法识别")};
    QTest::newRow("unreadable engine in another section")
        << QByteArray("[judge]\nengine=\x81\x20\n", 18) << 0
        << QStringList{"[judge] 部分第 2 行 engine=", QString::fromUtf8("无法识别")};
    // Several problems give one message: a header ending in a colon and line break, then each
    // problem on its own line with a line break before and after.
    QTest::newRow("all in one") << QByteArray("[Database]\nengine=mysql\nport=abc\n") << 0
                                << QStringList{"中有程序无法使用的设置：\n",
                                               "\n[Database] 部分第 2 行 engine=mysql"
                                                   + unknownEngine + "\n",
                                               "\n[Database] 部分第 3 行 port=abc" + notAPort
                                                   + "\n"};
}

void SettingsTest::unusableValues()
{
    QFETCH(QByteArray, content);
    QFETCH(int, port);
    QFETCH(QStringList, named);
    writeFile(path("q.ini"), content);
    TGlobal settings(path("q.ini"));
    // Redirected before settingsProblem, so the message must name elsewhere.ini: it uses the
    // current iniPath, not the file that was read.
    settings.iniPath = path("elsewhere.ini"); // what the destructor writes is not this test's
    // Joiners are stripped because the message places them between full-width digits.
    const QString problem = withoutJoiners(startup::settingsProblem(settings));
    if (named.isEmpty()) {
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY(settings.unusable.isEmpty());
        QCOMPARE(settings.database.port, port);
        return;
    }
    QVERIFY(problem.startsWith(
        QStringLiteral("设置文件 %1 ").arg(QDir::toNativeSeparators(path("elsewhere.ini")))));
    QVERIFY2(problem.endsWith(QStringLiteral("请改正设置文件后再启动程序。")), qPrintable(problem));
    for (const QString &part : named)
        QVERIFY2(problem.contains(part), qPrintable(problem + "\n-- " + part));
    QVERIFY(!settings.unusable.isEmpty());
    settings.unusable.clear();
}

void SettingsTest::unusableFileIsLeftAlone()
{
    // UTF-16 LE with a mark and CR ends, so any rewrite would be plain to see in the bytes.
    const QByteArray content
        = encoded(FileEncoding::Utf16LeMarked,
                  withLineEnd("[judge]\nss_czy=zhang\n[Database]\nport=abc\n", "\r"));
    writeFile(path("q.ini"), content);
    {
        TGlobal settings(path("q.ini"));
        QCOMPARE(settings.unusable.size(), 1);
        settings.ss_czy = "li";
        // With one unusable value the save throws even though only a judge key changed; the
        // destructor afterwards neither writes nor shows a box.
        QVERIFY_THROWS_EXCEPTION(Error, settings.SaveSettings());
    }
    QVERIFY(m_prompter->boxes.isEmpty());
    QCOMPARE(readFile(path("q.ini")), content);
}

void SettingsTest::programReadsEveryFileForm_data()
{
    addFileFormColumns();
    addFileFormRows();
}

// The program starts past its settings and, ending for want of a local database, writes them
// back: in GBK, with the line ends and the lines the file had, the Chinese read as meant.
void SettingsTest::programReadsEveryFileForm()
{
    QFETCH(int, encoding);
    QFETCH(QString, lineEnd);
    // The folder lacks the local database, so the run stops after reading the settings and saves
    // them as it ends.
    ProgramFolder folder(ProgramFolder::WithoutLocalDatabase);
    writeFile(folder.settings(),
              encoded(FileEncoding(encoding), withLineEnd(editedByHand, lineEnd)));
    ProgramRun run(folder.program());
    QCOMPARE(run.finish(), exitCodeStartStopped);
    // "bddata error" must be printed and the atLogin text must not, so the run ended at the
    // database and never reached the login.
    QVERIFY2(run.said().contains("bddata error") && !run.said().contains(atLogin),
             qPrintable(run.said()));
    // The keys the file lacked are added after ss_qydy in the fixed order and before the blank
    // line; the whole file comes back as GBK with the line end of the row.
    QCOMPARE(readFile(folder.settings()),
             encodeGbk(withLineEnd("; 本工作站的设置\n"
                                   "[judge]\n"
                                   "server_name=10.0.0.8\n"
                                   "s_gsmc=北京货运\n"
                                   "ss_qydy=否\n"
                                   "s_gsdh=\n"
                                   "s_gsdz=\n"
                                   "ss_czy=admin\n"
                                   "strdyhs=200\n"
                                   "\n"
                                   "[Database]\n"
                                   "engine=postgres\n"
                                   "port=5432\n",
                                   lineEnd)));
}

void SettingsTest::programStopsOnUnusableValues_data()
{
    addFileFormColumns();
    QTest::addColumn<QString>("line");
    const QStringList unusable{"port=abc",
                               "port=-1",
                               "port=99999",
                               "port=0x50",
                               "port=",
                               "engine=postgress",
                               QString::fromUtf8("engine=共享"),
                               QString::fromUtf8("port=５４３２")};
    // Eight lines cycle over the 18 rows by index modulo 8, so each meets more than one encoding;
    // index 9, UTF-16 LE marked with CRLF, gets "port=-1".
    addFileFormRows([&](QTestData &row, int index) { row << unusable[index % unusable.size()]; });
}

// Whatever the editor saved, a value the program cannot use is named with the file before any
// database opens, and the file stays exactly as it was.
void SettingsTest::programStopsOnUnusableValues()
{
    QFETCH(int, encoding);
    QFETCH(QString, lineEnd);
    QFETCH(QString, line);
    ProgramFolder folder;
    // In place of the file's own line of that key.
    const bool port = line.startsWith("port=");
    const QString text
        = withLineEnd(editedByHand, lineEnd).replace(port ? "port=5432" : "engine=postgres", line);
    const QByteArray content = encoded(FileEncoding(encoding), text);
    writeFile(folder.settings(), content);
    const QDateTime written = QFileInfo(folder.settings()).lastModified();
    ProgramRun run(folder.program());
    QCOMPARE(run.finish(), exitCodeStartStopped);
    const QString said = withoutJoiners(run.said());
    // The message must give the path, section, line and raw line, and the run must stop before
    // both the login and the database.
    QVERIFY2(said.contains(QStringLiteral("设置文件 %1 的 [Database] 部分第 %2 行 %3 无法识别")
                               .arg(QDir::toNativeSeparators(folder.settings()))
                               .arg(port ? 9 : 8)
                               .arg(line))
                 && !said.contains(atLogin) && !said.contains("bddata error"),
             qPrintable(said));
    QCOMPARE(readFile(folder.settings()), content);
    // The unchanged time shows the file was not rewritten, not even with the same bytes.
    QCOMPARE(QFileInfo(folder.settings()).lastModified(), written);
}

void SettingsTest::programLeavesShortGbkNamesAlone_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("顺通实业") << QString::fromUtf8("顺通实业");
    QTest::newRow("小谢") << QString::fromUtf8("小谢");
}

// The program itself, started and ending for want of a local database, leaves a GBK file of a
// short name exactly as it was, its last line still without a line end.
void SettingsTest::programLeavesShortGbkNamesAlone()
{
    QFETCH(QString, name);
    ProgramFolder folder(ProgramFolder::WithoutLocalDatabase);
    const QByteArray content = gbkFileWithName(name, "admin");
    writeFile(folder.settings(), content);
    ProgramRun run(folder.program());
    QCOMPARE(run.finish(), exitCodeStartStopped);
    // The settings file must not be mentioned, so the name was accepted as GBK.
    QVERIFY2(run.said().contains("bddata error")
                 && !run.said().contains(QStringLiteral("设置文件")),
             qPrintable(run.said()));
    QCOMPARE(readFile(folder.settings()), content);
}

void SettingsTest::fullWidthPortStaysOnOneLine_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("full-width") << QString::fromUtf8("５４３２");
    QTest::newRow("mixed") << QString::fromUtf8("54３2");
}

// "５４３２" in a message box would wrap after any digit; the message keeps it whole.
void SettingsTest::fullWidthPortStaysOnOneLine()
{
    QFETCH(QString, value);
    writeFile(path("q.ini"), "[Database]\nport=" + value.toUtf8() + "\n");
    TGlobal settings(path("q.ini"));
    settings.iniPath = path("elsewhere.ini");
    const QString problem = startup::settingsProblem(settings);
    settings.unusable.clear();
    // 5 is the length of "port=", so start is the first character of the value and end the blank
    // after it.
    const qsizetype start = problem.indexOf(QLatin1String("port=")) + 5;
    const qsizetype end = problem.indexOf(QLatin1Char(' '), start);
    QCOMPARE(withoutJoiners(problem.mid(start, end - start)), value);
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, problem);
    lines.setPosition(start);
    // The first line-break opportunity after start must lie at or past the value's end, so no line
    // can break inside the digits.
    QVERIFY(lines.toNextBoundary() >= end);
}

// Creates the application object and runs every private slot; the class is declared in this .cpp,
// so the moc output for it is included here.
QTEST_MAIN(SettingsTest)
#include "tst_settings.moc"
