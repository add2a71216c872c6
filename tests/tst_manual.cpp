// The operating manual as the build delivers it: an RTF document beside the program, with the
// screen pictures as PNG, naming every command of the main menu, opened by F1.

#include "manualdocument.h"
#include "windowpicture.h"

#include "frame/formmain.h"
#include "frame/menutable.h"
#include "platform/error.h"
#include "support/fakeprompter.h"
#include "support/files.h"
#include "support/testenv.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>

namespace {

// Builds the path of the built manual: frame::manualFileName inside the folder given by
// QUENLOR_PROGRAM_DIR.
QString builtManual()
{
    return QDir(QStringLiteral(QUENLOR_PROGRAM_DIR))
        .filePath(QString::fromUtf8(frame::manualFileName));
}

// What a reader makes of an RTF file: the running text of the body (fonts and other
// destinations left out, \uN decoded) and the pictures' data.
struct RtfDocument
{
    // Holds the body text, with each \par or \line as a newline and \tab as a tab. \page adds
    // nothing to the text and is counted in pageBreaks instead.
    QString text;
    // Holds one entry per \pict group, in document order; the other picture vectors are kept
    // index-aligned with it.
    QVector<QByteArray> pictures; // hex-decoded
    QStringList pictureKinds;     // "pngblip", "jpegblip", ...
    // For example, \picwgoal9000 with \picscalex50 is stored as 4500.
    QVector<int> pictureWidths;   // \picwgoal scaled by \picscalex: the shown width in twips
    QVector<QPair<int, int>> pictureIndents; // \li and \ri of the picture's paragraph
    int paperWidth = 0;                      // \paperw
    int margins = 0;                         // \margl plus \margr
    int pageBreaks = 0;

    // Gives the width a picture may use before indents, in twips. It is 0 or less when no paper
    // width was read.
    int textWidth() const { return paperWidth - margins; }
};

// A reader of the RTF the program writes: groups, control words with their parameters, control
// symbols, \uN with its one fallback character, \'hh, and the \pict destination. Throws a message
// for text that is not well-formed RTF.
class RtfReader
{
public:
    // Only the source is taken here; the position and the document start fresh only with a new
    // reader, so readRtf makes one per call.
    explicit RtfReader(const QByteArray &source)
        : m_source(source)
    {
    }

    // Requires the exact "{\rtf1" prefix and reads the outermost group as body. After its closing
    // brace only whitespace may follow, so "{\rtf1 x}}" fails with "text after…".
    RtfDocument read()
    {
        if (!m_source.startsWith("{\\rtf1"))
            fail("no {\\rtf1 header");
        readGroup(Destination::Body);
        while (m_at < m_source.size() && isspace(uchar(m_source.at(m_at))))
            ++m_at;
        if (m_at != m_source.size())
            fail("text after the document's closing brace");
        return m_document;
    }

private:
    enum class Destination { Body, Skipped, Picture };

    // Every error is thrown as a QString naming the byte offset reached; the tests match it by
    // substring.
    [[noreturn]] void fail(const char *what) const
    {
        throw QString(QStringLiteral("%1 at byte %2").arg(QLatin1String(what)).arg(m_at));
    }

    // Returns '\0' at the end, so the lookahead loops stop there instead of reading past the
    // source.
    char peek() const { return m_at < m_source.size() ? m_source.at(m_at) : '\0'; }

    // Reading past the end can only happen inside an open group, hence the "unbalanced" message.
    char next()
    {
        if (m_at >= m_source.size())
            fail("unbalanced groups: the file ends inside a group");
        return m_source.at(m_at++);
    }

    // At the '{' of a group; returns after its '}'.
    void readGroup(Destination destination)
    {
        if (next() != '{')
            fail("expected {");
        bool first = true;
        int skipFallback = 0;
        QByteArray pictureHex;
        QString pictureKind;
        int pictureWidth = 0;
        int pictureScale = 100;
        for (;;) {
            const char c = next();
            if (c == '}')
                break;
            if (c == '{') {
                --m_at;
                // A group nested in a body group is body again. Inside a skipped or picture group
                // it is skipped, so nothing in a font table or a picture leaks into the text.
                readGroup(destination == Destination::Body ? Destination::Body
                                                           : Destination::Skipped);
                first = false;
                continue;
            }
            if (c == '\\') {
                const char symbol = next();
                if (isalpha(uchar(symbol))) {
                    QByteArray word(1, symbol);
                    while (isalpha(uchar(peek())))
                        word += next();
                    QByteArray parameter;
                    // A parameter is an optional '-' followed by digits. One space right after the
                    // word is its delimiter and is consumed; any further space is text.
                    if (peek() == '-' || isdigit(uchar(peek()))) {
                        parameter += next();
                        while (isdigit(uchar(peek())))
                            parameter += next();
                    }
                    if (peek() == ' ')
                        ++m_at;
                    // These words switch the group to skipped only when they are its first word,
                    // so {\fonttbl{\f0 A;}} leaves no "A;" in the text.
                    if (first
                        && (word == "fonttbl" || word == "colortbl" || word == "stylesheet"
                            || word == "info"))
                        destination = Destination::Skipped;
                    if (first && word == "pict")
                        destination = Destination::Picture;
                    // Inside a picture group, the word ending in "blip" names its format, and
                    // \picwgoal and \picscalex give its width and scale. The scale defaults to 100
                    // when it is absent.
                    if (destination == Destination::Picture && word.endsWith("blip"))
                        pictureKind = QString::fromLatin1(word);
                    if (destination == Destination::Picture && word == "picwgoal")
                        pictureWidth = parameter.toInt();
                    if (destination == Destination::Picture && word == "picscalex")
                        pictureScale = parameter.toInt();
                    // Layout words are read only in body groups, so a \li inside a picture group
                    // does not change the indents.
                    if (destination == Destination::Body)
                        readLayoutWord(word, parameter.toInt());
                    if (destination == Destination::Body) {
                        if (word == "u") {
                            const int unit = parameter.toInt();
                            m_document.text += QChar(ushort(unit < 0 ? unit + 65536 : unit));
                            skipFallback = 1;
                        } else if (word == "par" || word == "line") {
                            m_document.text += QLatin1Char('\n');
                        } else if (word == "tab") {
                            m_document.text += QLatin1Char('\t');
                        } else if (word == "page") {
                            ++m_document.pageBreaks;
                        }
                    }
                    first = false;
                    continue;
                }
                first = false;
                // \* marks an optional destination, so the rest of its group is skipped.
                if (symbol == '*') {
                    destination = Destination::Skipped;
                } else if (symbol == '\'') {
                    QByteArray both;
                    both += next();
                    both += next();
                    if (destination == Destination::Body && !consumeFallback(skipFallback))
                        m_document.text += QChar(uchar(both.toInt(nullptr, 16)));
                } else if (symbol == '\\' || symbol == '{' || symbol == '}') {
                    if (destination == Destination::Body && !consumeFallback(skipFallback))
                        m_document.text += QLatin1Char(symbol);
                } else if (symbol != '\n' && symbol != '\r' && symbol != '~' && symbol != '-'
                           && symbol != '_') {
                    fail("unknown control symbol");
                }
                continue;
            }
            first = false;
            // Bare line breaks are not text in any destination.
            if (c == '\r' || c == '\n')
                continue;
            if (destination == Destination::Picture) {
                if (!isxdigit(uchar(c)) && !isspace(uchar(c)))
                    fail("a picture's data is not hexadecimal");
                pictureHex += c;
            } else if (destination == Destination::Body && !consumeFallback(skipFallback)) {
                if (uchar(c) >= 0x80)
                    fail("a byte beyond 7 bits in the text");
                m_document.text += QLatin1Char(c);
            }
        }
        // The picture is stored when its group closes, with the indents the body had at that
        // moment.
        if (destination == Destination::Picture) {
            // An even count means fromHex is only given whole bytes.
            if (pictureHex.size() % 2 != 0)
                fail("a picture's data has an odd number of hex digits");
            m_document.pictures.append(QByteArray::fromHex(pictureHex));
            m_document.pictureKinds.append(pictureKind);
            m_document.pictureWidths.append(pictureWidth * pictureScale / 100);
            m_document.pictureIndents.append({m_leftIndent, m_rightIndent});
        }
    }

    // The page's width and margins, and the current paragraph's side indents.
    void readLayoutWord(const QByteArray &word, int parameter)
    {
        // \pard resets both indents, so each paragraph's \li and \ri apply until the next \pard.
        if (word == "paperw")
            m_document.paperWidth = parameter;
        else if (word == "margl" || word == "margr")
            m_document.margins += parameter;
        else if (word == "pard")
            m_leftIndent = m_rightIndent = 0;
        else if (word == "li")
            m_leftIndent = parameter;
        else if (word == "ri")
            m_rightIndent = parameter;
    }

    static bool consumeFallback(int &skip)
    {
        if (skip == 0)
            return false;
        --skip;
        return true;
    }

    QByteArray m_source;
    int m_at = 0;
    int m_leftIndent = 0;
    int m_rightIndent = 0;
    RtfDocument m_document;
};

RtfDocument readRtf(const QByteArray &source)
{
    return RtfReader(source).read();
}

// What the operator sees of a text of the program: accelerator marks ("&A ", "[&C]"), blanks and
// a label's closing colon left out.
QString visibleText(QString text)
{
    // For example, "关闭&C " loses "&C" and the blank to give "关闭", and "[&C]" goes together with
    // its brackets. In "&Save" the lookahead fails, so only the '&' is removed and the letters
    // stay.
    static const QRegularExpression accelerator(QStringLiteral("\\[?&[A-Za-z]\\]?(?![A-Za-z])"));
    static const QRegularExpression blanks(QStringLiteral("\\s"));
    text.remove(accelerator).remove(QLatin1Char('&')).remove(blanks);
    // Both the ASCII colon and the full-width colon U+FF1A count as a label's closing colon; only
    // one is removed.
    if (text.endsWith(QLatin1Char(':')) || text.endsWith(QChar(0xff1a)))
        text.chop(1);
    return text;
}

// Every string literal of the program's sources (adjacent literals joined), each whole and each
// of its lines, as the operator sees them.
QSet<QString> programTexts()
{
    // Character literals are cut out first so that '"' is not taken as the start of a string.
    static const QRegularExpression charLiteral(QStringLiteral("'(?:[^'\\\\\\n]|\\\\.)'"));
    // literalRun matches a string literal together with any literals that follow it across
    // whitespace, as the compiler joins them; oneLiteral then takes each part's contents.
    static const QRegularExpression literalRun(
        QStringLiteral("\"(?:[^\"\\\\\\n]|\\\\.)*\"(?:\\s*\"(?:[^\"\\\\\\n]|\\\\.)*\")*"));
    static const QRegularExpression oneLiteral(QStringLiteral("\"((?:[^\"\\\\\\n]|\\\\.)*)\""));
    QSet<QString> texts;
    QDirIterator files(QStringLiteral(QUENLOR_SOURCE_DIR "/src"),
                       {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                       QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString source = QString::fromUtf8(readFile(files.next())).remove(charLiteral);
        for (const QRegularExpressionMatch &run : literalRun.globalMatch(source)) {
            QString text;
            for (const QRegularExpressionMatch &part : oneLiteral.globalMatch(run.captured()))
                text += part.captured(1);
            // Only escaped quotes and backslashes are undone. The text is then split on the
            // two-character escape \n, not on real newlines.
            text.replace(QStringLiteral("\\\""), QStringLiteral("\""))
                .replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
            const QStringList lines = text.split(QStringLiteral("\\n"));
            // Both the joined text and each of its lines are inserted, so a quote may match a
            // whole multi-line message or a single line of it.
            texts.insert(visibleText(lines.join(QString())));
            for (const QString &line : lines)
                texts.insert(visibleText(line));
        }
    }
    return texts;
}

// The texts the manual puts in “…” (quotes inside quotes belong to the outer one).
QStringList quotedTexts(const QString &manual)
{
    // depth counts opening marks U+201C against closing marks U+201D, and only the outermost pair
    // yields a text. For example, “甲“乙”丙” gives 甲“乙”丙, and a closing mark at depth 0 is ignored.
    QStringList quoted;
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < manual.size(); ++i) {
        if (manual.at(i) == QChar(0x201c)) {
            if (depth++ == 0)
                start = i + 1;
        } else if (manual.at(i) == QChar(0x201d) && depth > 0 && --depth == 0) {
            quoted << manual.mid(start, i - start);
        }
    }
    quoted.removeDuplicates();
    return quoted;
}

// A quoted text as a pattern over the program's texts: "……" stands for what the program fills
// in or what the manual leaves out; without it at an end, the text must end (or start) there.
QRegularExpression quotedPattern(const QString &quote)
{
    // Runs of U+2026 split the quote; "……" is one gap, because + takes the whole run.
    static const QRegularExpression ellipsis(QStringLiteral("\u2026+"));
    QStringList pieces;
    for (const QString &piece : quote.split(ellipsis))
        pieces << QRegularExpression::escape(visibleText(piece));
    const QChar mark(0x2026);
    // For example, "请……登录" becomes ^请.*登录$ once each piece has passed through visibleText and been
    // escaped, while "……成功" gives 成功$ with no start anchor.
    return QRegularExpression((quote.startsWith(mark) ? QString() : QStringLiteral("^"))
                              + pieces.join(QStringLiteral(".*"))
                              + (quote.endsWith(mark) ? QString() : QStringLiteral("$")));
}

} // namespace

// manual() parses the built manual on first use for the tests that inspect it; the other tests
// build their own input.
class TestManual : public QObject
{
    Q_OBJECT
private slots:
    void builtBesideTheProgram();
    void sourceMarks_data();
    void sourceMarks();
    void missingPictureIsRefused();
    void readerRefusesBrokenRtf_data();
    void readerRefusesBrokenRtf();
    void opensAsRtfWithPngPictures();
    void namesEveryMenuCommand();
    void f1HandsTheManualToTheDesktop();
    void quotedTextsAreTheProgramsOwn();
    void picturesFitTheTextWidth();
    void pictureSizes_data();
    void pictureSizes();
    void windowPicturesKeepEveryControl_data();
    void windowPicturesKeepEveryControl();
    void writingPrintsOnlyItsOwnLines();
    void chaptersRunOn();

private:
    RtfDocument m_manual;
    bool m_read = false;
    const RtfDocument &manual();
};

// Reads and parses the built manual once and caches it. m_read is set even after a recorded
// failure, so later calls return m_manual as it stands without reading again.
const RtfDocument &TestManual::manual()
{
    if (!m_read) {
        QFile file(builtManual());
        if (!file.open(QIODevice::ReadOnly))
            QTest::qFail("the built manual cannot be read", __FILE__, __LINE__);
        try {
            m_manual = readRtf(file.readAll());
        } catch (const QString &error) {
            QTest::qFail(qPrintable(error), __FILE__, __LINE__);
        }
        m_read = true;
    }
    return m_manual;
}

void TestManual::builtBesideTheProgram()
{
    const QDir programFolder(QStringLiteral(QUENLOR_PROGRAM_DIR));
    // The program "quenlor" must be an executable in that folder, and the manual a non-empty file
    // beside it.
    QVERIFY(QFileInfo(programFolder.filePath(QStringLiteral("quenlor"))).isExecutable());
    const QFileInfo document(builtManual());
    QVERIFY2(document.isFile(), qPrintable(document.filePath()));
    QVERIFY(document.size() > 0);
}

// The marks of the manual's text source, each block written as kind:text.
void TestManual::sourceMarks_data()
{
    // The kind numbers in the expected lists, as the rows show them, are: 0 title, 1 and 2 heading
    // levels, 3 paragraph, 4 item, 5 typed line, 6 picture.
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("blocks");
    QTest::newRow("headings and title") << QStringLiteral("= 手册\n# 1 登录\n## 1.1 窗口\n")
                                        << QStringList{"0:手册", "1:1 登录", "2:1.1 窗口"};
    // A paragraph's lines join with nothing between Chinese text, but with a blank where Latin
    // text and a number meet, as with "port" and "5432".
    QTest::newRow("paragraph lines run on") << QStringLiteral("第一行\n第二行 port\n5432\n\n另一段")
                                            << QStringList{"3:第一行第二行 port 5432", "3:另一段"};
    QTest::newRow("items and their continuation")
        << QStringLiteral("- 甲\n  乙\n- 丙\n正文") << QStringList{"4:甲乙", "4:丙", "3:正文"};
    QTest::newRow("typed lines keep their blanks")
        << QStringLiteral("| [Database]\n|   engine=postgres\n")
        << QStringList{"5:[Database]", "5:  engine=postgres"};
    QTest::newRow("comments left out")
        << QStringLiteral("% 注释\n正文\n% 又一个\n") << QStringList{"3:正文"};
    QTest::newRow("picture with caption")
        << QStringLiteral("正文\n@图 login 图 1-1 登录窗口\n下一段")
        << QStringList{"3:正文", "6:login=图 1-1 登录窗口", "3:下一段"};
}

void TestManual::sourceMarks()
{
    QFETCH(QString, source);
    QFETCH(QStringList, blocks);
    QStringList found;
    for (const manual::Block &block : manual::parseManual(source)) {
        QString text = block.text;
        if (block.kind == manual::Block::Picture)
            text = block.picture + QLatin1Char('=') + text;
        found << QString::number(int(block.kind)) + QLatin1Char(':') + text;
    }
    QCOMPARE(found, blocks);
}

// A picture the tool did not take stops the build rather than leave a hole in the manual.
void TestManual::missingPictureIsRefused()
{
    // pictureIds lists the ids the blocks refer to. writeRtf with an empty picture map then has no
    // data for "nothing" and throws. "@图" with no id fails already at parsing.
    const QVector<manual::Block> blocks
        = manual::parseManual(QStringLiteral("正文\n@图 nothing 图"));
    QCOMPARE(manual::pictureIds(blocks), QStringList{"nothing"});
    QVERIFY_THROWS_EXCEPTION(Error, manual::writeRtf(blocks, {}));
    QVERIFY_THROWS_EXCEPTION(Error, manual::parseManual(QStringLiteral("@图")));
}

// The reader itself must catch what it is there to catch.
void TestManual::readerRefusesBrokenRtf_data()
{
    QTest::addColumn<QByteArray>("source");
    // Each expected text is a substring of the matching fail message in RtfReader.
    QTest::addColumn<QString>("fault"); // empty: reads
    QTest::newRow("well-formed") << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 A;}}\\u20013?x\\par}")
                                 << QString();
    QTest::newRow("no header") << QByteArray("{\\rtf2 x}") << QStringLiteral("header");
    QTest::newRow("group left open")
        << QByteArray("{\\rtf1 {\\b x}") << QStringLiteral("unbalanced");
    QTest::newRow("extra brace") << QByteArray("{\\rtf1 x}}") << QStringLiteral("after");
    QTest::newRow("raw Chinese") << QByteArray("{\\rtf1 中}") << QStringLiteral("7 bits");
    QTest::newRow("picture not hex")
        << QByteArray("{\\rtf1{\\pict\\pngblip 89zz}}") << QStringLiteral("hexadecimal");
}

void TestManual::readerRefusesBrokenRtf()
{
    QFETCH(QByteArray, source);
    QFETCH(QString, fault);
    QString error;
    RtfDocument document;
    try {
        document = readRtf(source);
    } catch (const QString &message) {
        error = message;
    }
    if (fault.isEmpty()) {
        QCOMPARE(error, QString());
        QCOMPARE(document.text, QStringLiteral("中x\n"));
    } else {
        QVERIFY2(error.contains(fault), qPrintable(error));
    }
}

void TestManual::opensAsRtfWithPngPictures()
{
    const RtfDocument &document = manual();
    QVERIFY(document.text.contains(QStringLiteral("操作手册")));
    QVERIFY(!document.pictures.isEmpty());
    // These are the eight bytes every PNG file begins with.
    const QByteArray pngSignature("\x89PNG\r\n\x1a\n", 8);
    for (int i = 0; i < document.pictures.size(); ++i) {
        const QByteArray &picture = document.pictures.at(i);
        QCOMPARE(document.pictureKinds.at(i), QStringLiteral("pngblip"));
        QVERIFY2(picture.startsWith(pngSignature), qPrintable(QString::number(i)));
        const QImage image = QImage::fromData(picture, "PNG");
        // The width must exceed 100 pixels, so a tiny image fails as well as one that cannot be
        // decoded.
        QVERIFY2(!image.isNull() && image.width() > 100, qPrintable(QString::number(i)));
    }
}

void TestManual::namesEveryMenuCommand()
{
    const RtfDocument &document = manual();
    QStringList missing;
    // Separators are passed over; every other caption must appear somewhere in the manual's text.
    for (const frame::MenuEntry &entry : frame::mainMenuTable()) {
        const QString caption = QString::fromUtf8(entry.caption);
        if (!entry.isSeparator() && !document.text.contains(caption))
            missing << caption;
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
}

void TestManual::f1HandsTheManualToTheDesktop()
{
    FakePrompter prompter;
    TestEnvironment env;
    // The manual is copied into the test environment's program folder; F1 is expected to hand on
    // that path.
    const QString delivered
        = QDir(env.programFolder()).filePath(QString::fromUtf8(frame::manualFileName));
    QVERIFY(QFile::copy(builtManual(), delivered));
    TFormmain main;
    main.show();
    main.Timer1->stop();
    QApplication::setActiveWindow(&main);
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QTest::keyClick(&main, Qt::Key_F1);
    // F1 must hand exactly that one path to the desktop through the prompter and show no message
    // box.
    QCOMPARE(prompter.openedPaths, QStringList{delivered});
    QVERIFY(prompter.boxes.isEmpty());
}

// A message, caption or command the manual quotes is what the program shows, word for word.
void TestManual::quotedTextsAreTheProgramsOwn()
{
    const QString source = QString::fromUtf8(readFile(QStringLiteral(QUENLOR_MANUAL_SOURCE)));
    const QSet<QString> texts = programTexts();
    // A known message and more than 100 quotes are required first, so an empty scan or a missing
    // source cannot let the loop below pass with nothing checked.
    QVERIFY(texts.contains(QStringLiteral("新增保存成功！")));
    QStringList notFound;
    const QStringList quoted = quotedTexts(source);
    QVERIFY(quoted.size() > 100);
    for (const QString &quote : quoted) {
        const QRegularExpression pattern = quotedPattern(quote);
        if (std::none_of(texts.cbegin(), texts.cend(), [&](const QString &text) {
                return pattern.match(text).hasMatch();
            }))
            notFound << quote;
    }
    QVERIFY2(notFound.isEmpty(), qPrintable(notFound.join(QStringLiteral(" | "))));

    // A message quoted short of its end is caught, as is one with its placeholder filled in.
    const QString cut
        = QStringLiteral("保存物流单时，所在发货站点名称，不能为 所有 ，请换个操作员登录");
    QVERIFY(!texts.contains(visibleText(cut))
            && std::none_of(texts.cbegin(), texts.cend(), [&](const QString &text) {
                   return quotedPattern(cut).match(text).hasMatch();
               }));
    QVERIFY(std::any_of(texts.cbegin(), texts.cend(), [&](const QString &text) {
        return quotedPattern(cut + QStringLiteral("……")).match(text).hasMatch();
    }));
}

// Every picture lies within the text width, the indents of its paragraph included, and prints
// its screen text at three fifths of its size or more.
void TestManual::picturesFitTheTextWidth()
{
    const RtfDocument &document = manual();
    QVERIFY(document.textWidth() > 0);
    QCOMPARE(document.pictureWidths.size(), document.pictures.size());
    // Each picture must have a positive width that fits within the text width less its paragraph's
    // left and right indents.
    for (int i = 0; i < document.pictures.size(); ++i) {
        const QImage image = QImage::fromData(document.pictures.at(i), "PNG");
        const int shown = document.pictureWidths.at(i);
        const auto [left, right] = document.pictureIndents.at(i);
        const QString what = QStringLiteral("picture %1: %2 px shown %3 twips wide, indents %4 %5")
                                 .arg(i)
                                 .arg(image.width())
                                 .arg(shown)
                                 .arg(left)
                                 .arg(right);
        QVERIFY2(left >= 0 && right >= 0, qPrintable(what));
        QVERIFY2(shown > 0 && shown <= document.textWidth() - left - right, qPrintable(what));
        // The scale is checked in integers: the shown width in twips, over the image's own width
        // at 15 twips per pixel, must be at least numerator over denominator. With 3/5, a
        // 1000-pixel picture (15000 twips) must be shown 9000 twips wide or more.
        QVERIFY2(qint64(shown) * manual::minimumPictureScale.denominator
                     >= qint64(image.width()) * 15 * manual::minimumPictureScale.numerator,
                 qPrintable(what));
    }
}

void TestManual::pictureSizes_data()
{
    QTest::addColumn<int>("pixels");
    // How the picture is shown: "own" (at its screen size), "text" (at the text width), "refused".
    QTest::addColumn<QString>("shown");
    QTest::newRow("narrower than the text: its own size") << 300 << "own";
    // This is the widest picture, in pixels, that still fits the text width. Integer division
    // rounds down, so textPixels + 1 is the first width that does not fit.
    const int textPixels = manual::textWidth / manual::twipsPerPixel;
    QTest::newRow("as wide as the text: its own size") << textPixels << "own";
    // Wider than the text but not the page: it would reach into the margin, cut off in print.
    QTest::newRow("just wider than the text: the text width") << textPixels + 1 << "text";
    // At 780 pixels the picture is wider than the text and is shown at the text width. At 1800
    // pixels it would have to shrink below the minimum scale, so writeRtf refuses it.
    QTest::newRow("into the margin: the text width") << 780 << "text";
    QTest::newRow("a whole child window: the text width") << manual::widestPicture << "text";
    QTest::newRow("a whole wide window: refused, too small to read") << 1800 << "refused";
}

void TestManual::pictureSizes()
{
    QFETCH(int, pixels);
    QFETCH(QString, shown);
    // A blank image 200 pixels high is enough, since only its width decides how it is shown.
    QImage image(pixels, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(image.save(&buffer, "PNG"));
    const QVector<manual::Block> blocks = manual::parseManual(QStringLiteral("@图 p 图"));
    const QMap<QString, QByteArray> pictures{{QStringLiteral("p"), png}};
    if (shown == QLatin1String("refused")) {
        QVERIFY_THROWS_EXCEPTION(Error, manual::writeRtf(blocks, pictures));
        return;
    }
    const RtfDocument document = readRtf(manual::writeRtf(blocks, pictures));
    QCOMPARE(document.pictureWidths.size(), 1);
    // "own" means 15 twips per pixel; "text" means scaled to exactly the document's text width.
    QCOMPARE(document.pictureWidths.at(0),
             shown == QLatin1String("own") ? pixels * 15 : document.textWidth());
    QCOMPARE(document.pictureIndents.at(0), qMakePair(0, 0));
}

// A picture of a window shows every control the window shows: a part of it may leave out only
// what holds none, and a window too wide to print readably is refused whole, never cut.
void TestManual::windowPicturesKeepEveryControl_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<int>("windowWidth");
    // A refusal names the object name and text of the first control cut off, or gives the widest
    // width the manual can print.
    QTest::addColumn<QString>("refusal"); // empty: taken
    QTest::newRow("whole window") << "whole" << 600 << "";
    QTest::newRow("the part that holds every control") << "controls" << 600 << "";
    QTest::newRow("a button cut off") << "left of the button" << 600 << "BitBtn9 返回";
    QTest::newRow("a label cut off") << "below the label" << 600 << "QLabel 日期";
    QTest::newRow("the menu's commands cut off") << "below the menu" << 600 << "N1 系统";
    QTest::newRow("as wide as the manual prints") << "whole" << manual::widestPicture << "";
    QTest::newRow("wider than the manual prints")
        << "whole" << manual::widestPicture + 1 << "手册最宽能印 1134 像素";
}

void TestManual::windowPicturesKeepEveryControl()
{
    QFETCH(QString, part);
    QFETCH(int, windowWidth);
    QFETCH(QString, refusal);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("窗口"));
    window.menuBar()->addAction(QStringLiteral("系统"))->setObjectName(QStringLiteral("N1"));
    auto *area = new QWidget;
    window.setCentralWidget(area);
    auto *label = new QLabel(QStringLiteral("日期"), area);
    label->setGeometry(10, 10, 40, 24);
    auto *box = new QLineEdit(area);
    box->setObjectName(QStringLiteral("Edit1"));
    box->setGeometry(60, 10, 200, 24);
    auto *button = new QPushButton(QStringLiteral("返回"), area);
    button->setObjectName(QStringLiteral("BitBtn9"));
    button->setGeometry(300, 10, 80, 24);
    window.setFixedSize(windowWidth, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // top is where the central area starts below the menu bar. The button spans x 300 to 380, so a
    // part 340 wide cuts it. The label spans y 10 to 34 in the area, so a part starting at top +
    // 20 cuts it. Starting at top drops the menu bar that holds N1.
    const int top = area->y();
    const QMap<QString, QRect> parts{
        {QStringLiteral("whole"), QRect()},
        {QStringLiteral("controls"), QRect(0, 0, 400, 200)},
        {QStringLiteral("left of the button"), QRect(0, 0, 340, 200)},
        {QStringLiteral("below the label"), QRect(0, top + 20, 400, 180 - top)},
        {QStringLiteral("below the menu"), QRect(0, top, 400, 200 - top)},
    };
    QVERIFY(parts.contains(part));
    const QRect taken = parts.value(part);
    QString error;
    QByteArray png;
    try {
        // A null QRect asks for the whole window, and the picture's width is then the window's
        // width.
        png = manual::windowPicture(QStringLiteral("p"), &window, taken);
    } catch (const Error &e) {
        error = e.message();
    }
    if (!refusal.isEmpty()) {
        QVERIFY2(error.contains(refusal), qPrintable(error));
        // A refusal yields no picture at all, never a cropped one.
        QVERIFY(png.isEmpty());
        return;
    }
    QCOMPARE(error, QString());
    const QImage image = QImage::fromData(png, "PNG");
    QCOMPARE(image.width(), taken.isNull() ? windowWidth : taken.width());
}

// Writing the manual says nothing but the tool's own lines: no notices of the offscreen
// platform about the windows it shows.
void TestManual::writingPrintsOnlyItsOwnLines()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the tool show its windows without a display, and C.UTF-8 fixes
    // the locale of its output.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // Without a desktop session's runtime folder, as a build run as root has it.
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    const QString document = dir.filePath(QStringLiteral("manual.doc"));
    QProcess tool;
    tool.setProcessEnvironment(environment);
    // The channels are merged so that anything written to standard error is checked as well.
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(QStringLiteral(QUENLOR_PROGRAM_DIR "/quenlor-manual"),
               {QStringLiteral(QUENLOR_MANUAL_SOURCE),
                QStringLiteral(QUENLOR_SOURCE_DIR "/report"),
                document});
    // The tool is given up to two minutes to finish.
    QVERIFY(tool.waitForFinished(120000));
    const QString output = QString::fromUtf8(tool.readAll());
    QVERIFY2(tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0, qPrintable(output));
    // Every non-empty line, from either stream, must carry the tool's prefix.
    for (const QString &line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        QVERIFY2(line.startsWith(QLatin1String("quenlor-manual: ")), qPrintable(line));
    QVERIFY(QFileInfo(document).size() > 0);
}

// A chapter does not start a page of its own: short chapters would leave half-empty pages.
void TestManual::chaptersRunOn()
{
    // pageBreaks counts only \page words in body groups.
    QCOMPARE(manual().pageBreaks, 0);
}

QTEST_MAIN(TestManual)
#include "tst_manual.moc"
