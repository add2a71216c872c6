/*
 * Turns the manual's plain-text source into a list of blocks and then into one RTF document.
 * parseManual reads the source line by line: a leading mark sets each block's kind, and unmarked
 * lines either start a paragraph or run on into the open one. pictureIds collects the picture
 * names the blocks ask for, so a caller can have every picture ready before writeRtf runs.
 * writeRtf writes a fixed header (fonts, A4 page and margins), then one formatted paragraph per
 * block. Pictures are embedded as hex PNG data, scaled down to the text width when wider.
 */
#include "manualdocument.h"

#include "common/gridexport.h"
#include "platform/error.h"

#include <QImage>
#include <QStringList>

namespace manual {

namespace {

// A4 with 1.5 cm margins, in twips.
constexpr int pageWidth = 11906;
constexpr int pageHeight = 16838;
constexpr int margin = 850;
// Pictures are scaled to textWidth, so it must be the column left between the margins set in the
// RTF header: 11906 - 2 * 850 = 10206 twips.
static_assert(textWidth == pageWidth - 2 * margin);

QByteArray paragraph(const QByteArray &format, const QString &text)
{
    // Each paragraph is a group of its own, so its format controls end with it; the blank ends the
    // last control word before the text.
    return "{\\pard" + format + " " + rtfText(text) + "\\par}\n";
}

QByteArray picture(const Block &block, const QByteArray &png)
{
    const QImage image = QImage::fromData(png, "PNG");
    if (image.isNull())
        throw Error(
            QStringLiteral("第 %1 行：图 %2 不是 PNG 图片").arg(block.line).arg(block.picture));
    int width = image.width() * twipsPerPixel;
    int height = image.height() * twipsPerPixel;
    // A wider picture is shown at the text's width: what reaches into the margins is cut off
    // in print.
    if (width > textWidth) {
        // Screen text of 9 pt printed below three fifths of its size is under 5.4 pt: too small
        // to read.
        if (image.width() > widestPicture)
            throw Error(QStringLiteral("第 %1 行：图 %2 宽 %3 像素，印出来字太小（最宽 %4 像素）")
                            .arg(block.line)
                            .arg(block.picture)
                            .arg(image.width())
                            .arg(widestPicture));
        // Keeps the aspect ratio, for example 20000 x 8000 twips becomes 10206 x 4082; the product
        // is taken in 64 bits so that a tall picture cannot overflow int.
        height = int(qint64(height) * textWidth / width);
        width = textWidth;
    }
    QByteArray out = "{\\pard\\qc\\sb120\\keepn {\\pict\\pngblip\\picw"
                     + QByteArray::number(image.width()) + "\\pich"
                     + QByteArray::number(image.height()) + "\\picwgoal" + QByteArray::number(width)
                     + "\\pichgoal" + QByteArray::number(height) + "\n";
    const QByteArray hex = png.toHex();
    // The hex data goes out in lines of 128 characters; RTF readers skip line breaks inside
    // picture data.
    for (int at = 0; at < hex.size(); at += 128)
        out += hex.mid(at, 128) + "\n";
    out += "}\\par}\n";
    // The caption follows as a centred italic 9 pt paragraph (\fs counts half-points); \keepn
    // above keeps the picture on the same page as its caption.
    return out + paragraph("\\qc\\sa240\\fs18\\i", block.text);
}

} // namespace

QVector<Block> parseManual(const QString &source)
{
    QVector<Block> blocks;
    bool open = false; // the last block still takes continuation lines
    const QStringList lines = source.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty()) {
            // A blank line ends the open block, so the next plain line starts a new paragraph.
            open = false;
            continue;
        }
        // Only a '%' in the first column marks a skipped line; the open block stays open across
        // it.
        if (line.startsWith(QLatin1Char('%')))
            continue;
        const auto start = [&](Block::Kind kind, const QString &text) {
            blocks.append(Block{kind, text.trimmed(), QString(), i + 1});
            open = kind == Block::Paragraph || kind == Block::Item;
        };
        if (line.startsWith(QLatin1String("## ")))
            start(Block::Section, line.mid(3));
        else if (line.startsWith(QLatin1String("# ")))
            start(Block::Chapter, line.mid(2));
        else if (line.startsWith(QLatin1String("= ")))
            start(Block::Title, line.mid(2));
        else if (line.startsWith(QLatin1String("- ")))
            start(Block::Item, line.mid(2));
        else if (line.startsWith(QLatin1String("| ")) || trimmed == QLatin1String("|")) {
            start(Block::Typed, QString());
            // The text after "| " keeps its leading blanks: "|   x" gives "  x". A bare "|" gives
            // an empty line.
            blocks.last().text = line.mid(2); // blanks inside count
        } else if (line.startsWith(QStringLiteral("@图"))) {
            // "@图" is two characters. "@图 login 登录窗口" gives the name "login" and the caption
            // "登录窗口"; with no caption, the caption is empty.
            const QString rest = line.mid(2).trimmed();
            const QString id = rest.section(QLatin1Char(' '), 0, 0);
            if (id.isEmpty())
                throw Error(QStringLiteral("第 %1 行：图没有名称").arg(i + 1));
            start(Block::Picture, rest.section(QLatin1Char(' '), 1));
            blocks.last().picture = id;
            // A picture's caption is its one line only; the next line never joins it.
            open = false;
        } else if (open
                   && (blocks.last().kind == Block::Paragraph
                       || line.startsWith(QLatin1String("  ")))) {
            // Chinese text runs on without a blank; a Latin word keeps one.
            QString &text = blocks.last().text;
            // A blank is added only between two ASCII characters: "file" + "name" gives "file
            // name", but "中" + "文" gives "中文". An open paragraph takes any unmarked line, while an
            // item takes only lines indented by two spaces.
            if (!text.isEmpty() && text.back().unicode() < 0x80 && trimmed.front().unicode() < 0x80)
                text += QLatin1Char(' ');
            text += trimmed;
        } else {
            start(Block::Paragraph, line);
        }
    }
    return blocks;
}

QStringList pictureIds(const QVector<Block> &blocks)
{
    // Names come in document order, and a repeated name is listed each time.
    QStringList ids;
    for (const Block &block : blocks) {
        if (block.kind == Block::Picture)
            ids << block.picture;
    }
    return ids;
}

QByteArray writeRtf(const QVector<Block> &blocks, const QMap<QString, QByteArray> &pictures)
{
    // \fcharset134 is GB2312; the Unicode escapes carry every character whatever the font. Font
    // names are read in the document's code page, not as \uN: 宋体 and 黑体 in GBK.
    QByteArray doc = QByteArray("{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1\n{\\fonttbl"
                                "{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}"
                                "{\\f1\\fnil\\fcharset134 \\'ba\\'da\\'cc\\'e5;}"
                                "{\\f2\\fmodern Courier New;}}\n")
                     + "\\paperw" + QByteArray::number(pageWidth) + "\\paperh"
                     + QByteArray::number(pageHeight) + "\\margl" + QByteArray::number(margin)
                     + "\\margr" + QByteArray::number(margin) + "\\margt"
                     + QByteArray::number(margin) + "\\margb" + QByteArray::number(margin)
                     + "\\deflang2052\\f0\\fs21\n";
    for (const Block &block : blocks) {
        switch (block.kind) {
        case Block::Title:
            doc += paragraph("\\qc\\sb600\\sa600\\f1\\fs44\\b", block.text);
            break;
        case Block::Chapter:
            // Chapters run on: a page break before each left half-empty pages behind short ones.
            doc += paragraph("\\sb480\\sa240\\keepn\\f1\\fs32\\b", block.text);
            break;
        case Block::Section:
            doc += paragraph("\\sb240\\sa120\\keepn\\f1\\fs26\\b", block.text);
            break;
        case Block::Paragraph:
            // \fi420 indents a paragraph's first line by two characters of the 10.5 pt body font.
            doc += paragraph("\\sa120\\fi420\\sl360\\slmult1", block.text);
            break;
        case Block::Item:
            // Hanging indent: the bullet sits at 420 - 300 = 120 twips, and the tab carries the
            // text to 420, where its wrapped lines also start.
            doc += paragraph("\\sa60\\li420\\fi-300\\tx420\\sl340\\slmult1",
                             QStringLiteral("•\t") + block.text);
            break;
        case Block::Typed:
            doc += paragraph("\\li420\\f2\\fs18", block.text);
            break;
        case Block::Picture: {
            const auto found = pictures.constFind(block.picture);
            // A picture the blocks ask for but the map lacks stops the whole document, naming the
            // source line.
            if (found == pictures.constEnd())
                throw Error(QStringLiteral("第 %1 行：没有名为 %2 的画面")
                                .arg(block.line)
                                .arg(block.picture));
            doc += picture(block, found.value());
            break;
        }
        }
    }
    // Closes the group opened by "{\rtf1"; without it, readers may refuse the document.
    return doc + "}\n";
}

} // namespace manual
