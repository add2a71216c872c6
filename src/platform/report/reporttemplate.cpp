/*
 * Reads, checks and writes report templates as indented JSON, and supplies the name tables and
 * page geometry the rest of the report code shares. load turns a path into a ReportTemplate: it
 * refuses .rmf files by suffix, reads the bytes and hands them to fromJson, which checks the
 * header, fills missing keys with defaults and ends with validate. save runs the other way through
 * toJson, which leaves out most values equal to the defaults fromJson supplies, then commits
 * through QSaveFile. Both directions share the key tables (band, item and paper keys, alignment
 * and border text), so a key changed on one side must change on the other.
 */
#include "platform/report/reporttemplate.h"

#include "platform/error.h"
#include "platform/report/reportdata.h"
#include "platform/report/reportformat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <algorithm>
#include <cmath>

namespace report {
namespace {

// The "format" value every saved file carries; fromJson treats a file without it as broken rather
// than merely wrong.
const char formatName[] = "quenlor-report";
// Written into every file; fromJson refuses a higher number, while a missing version reads as 0
// and is accepted.
constexpr int formatVersion = 1;

// The item types fromJson matches a file's "type" against; a new ItemType must be added here as
// well, or files using it fail to load.
const ItemType allItemTypes[] = {ItemType::Text, ItemType::Line, ItemType::Rect, ItemType::Picture};

// For a template that parses but holds a wrong value; unlike failBroken it adds no advice to
// restore the file.
[[noreturn]] void fail(const QString &fileName, const QString &problem)
{
    throw Error(QStringLiteral("报表模板 %1 有误：%2").arg(fileName, problem));
}

// The file is not a template at all (empty, cut short, overwritten): say so, and how to go on.
[[noreturn]] void failBroken(const QString &fileName, const QString &problem)
{
    throw Error(QStringLiteral("报表模板文件 %1 已损坏：%2\n请从程序的安装文件中恢复它，"
                               "或用“报表设计”重新制作该报表。")
                    .arg(fileName, problem));
}

// Lengths are kept to a hundredth of a millimetre so saved files stay readable.
double mm(double v)
{
    // Rounds half away from zero to two decimals: 12.3456 becomes 1234.56, then 1235, then 12.35.
    // Applied only when writing; fromJson keeps values as stored.
    return std::round(v * 100.0) / 100.0;
}

// Keeps only the fields that differ from `base`, so an item's font follows later changes to the
// template font. Example: base 10 pt regular, font 12 pt bold gives {"size":12,"bold":true}.
QJsonObject fontToJson(const FontStyle &font, const FontStyle &base)
{
    QJsonObject o;
    if (font.family != base.family)
        o[QStringLiteral("family")] = font.family;
    if (font.size != base.size)
        o[QStringLiteral("size")] = mm(font.size);
    if (font.bold != base.bold)
        o[QStringLiteral("bold")] = font.bold;
    if (font.italic != base.italic)
        o[QStringLiteral("italic")] = font.italic;
    if (font.underline != base.underline)
        o[QStringLiteral("underline")] = font.underline;
    return o;
}

// Inverse of fontToJson: a key that is missing or of the wrong JSON type falls back to `base`, so
// an empty object yields `base` itself.
FontStyle fontFromJson(const QJsonObject &o, const FontStyle &base)
{
    FontStyle font = base;
    font.family = o.value(QStringLiteral("family")).toString(base.family);
    font.size = o.value(QStringLiteral("size")).toDouble(base.size);
    font.bold = o.value(QStringLiteral("bold")).toBool(base.bold);
    font.italic = o.value(QStringLiteral("italic")).toBool(base.italic);
    font.underline = o.value(QStringLiteral("underline")).toBool(base.underline);
    return font;
}

// One letter per flag in the fixed order L, T, R, B: BorderLeft|BorderBottom (9) gives "LB", and 0
// gives an empty string, which toJson leaves out.
QString bordersToText(int borders)
{
    QString text;
    if (borders & BorderLeft)
        text += QLatin1Char('L');
    if (borders & BorderTop)
        text += QLatin1Char('T');
    if (borders & BorderRight)
        text += QLatin1Char('R');
    if (borders & BorderBottom)
        text += QLatin1Char('B');
    return text;
}

// Ignores case, letter order, repeats and unknown letters: "tbx" reads as BorderTop|BorderBottom,
// which is 10.
int bordersFromText(const QString &text)
{
    int borders = 0;
    for (QChar c : text.toUpper()) {
        if (c == QLatin1Char('L'))
            borders |= BorderLeft;
        else if (c == QLatin1Char('T'))
            borders |= BorderTop;
        else if (c == QLatin1Char('R'))
            borders |= BorderRight;
        else if (c == QLatin1Char('B'))
            borders |= BorderBottom;
    }
    return borders;
}

// Horizontal part only; HCenter is tested before Right, so a value with both reads as "center",
// and one with neither is "left".
QString alignToText(Qt::Alignment align)
{
    if (align & Qt::AlignHCenter)
        return QStringLiteral("center");
    if (align & Qt::AlignRight)
        return QStringLiteral("right");
    return QStringLiteral("left");
}

// Vertical part only; neither Top nor Bottom, as with AlignVCenter, gives "middle", the value
// toJson omits.
QString valignToText(Qt::Alignment align)
{
    if (align & Qt::AlignTop)
        return QStringLiteral("top");
    if (align & Qt::AlignBottom)
        return QStringLiteral("bottom");
    return QStringLiteral("middle");
}

// Unknown or empty words fall back to left and vertically centred, the defaults ReportItem starts
// with and toJson leaves unwritten, so two empty strings give AlignLeft|AlignVCenter.
Qt::Alignment alignFromText(const QString &h, const QString &v)
{
    Qt::Alignment align = Qt::AlignLeft;
    if (h == QLatin1String("center"))
        align = Qt::AlignHCenter;
    else if (h == QLatin1String("right"))
        align = Qt::AlignRight;
    if (v == QLatin1String("top"))
        align |= Qt::AlignTop;
    else if (v == QLatin1String("bottom"))
        align |= Qt::AlignBottom;
    else
        align |= Qt::AlignVCenter;
    return align;
}

// Ours always start with a JSON object.
bool looksLikeOurFormat(const QByteArray &data)
{
    int i = 0;
    // Skips a UTF-8 byte-order mark so files saved by editors that add one still pass.
    if (data.startsWith("\xEF\xBB\xBF"))
        i = 3;
    // Only the four JSON whitespace characters are skipped; an all-blank buffer leaves i at the
    // end and returns false.
    while (i < data.size()
           && (data.at(i) == ' ' || data.at(i) == '\n' || data.at(i) == '\r' || data.at(i) == '\t'))
        ++i;
    return i < data.size() && data.at(i) == '{';
}

// Thrown by load for any path ending in .rmf, before the file is opened.
QString originalFormatMessage(const QString &fileName)
{
    return QStringLiteral(
               "报表模板 %1 是原系统的模板格式，本程序不能读取。请用“报表设计”重新制作该报表。")
        .arg(fileName);
}

} // namespace

const QVector<BandType> &bandTypes()
{
    // This order is print order and the rank sortBands uses; it differs from the enum, where Form
    // is last, so Form sorts between group header and detail.
    static const QVector<BandType> types{BandType::PageHeader,
                                         BandType::GroupHeader,
                                         BandType::Form,
                                         BandType::Detail,
                                         BandType::GroupFooter,
                                         BandType::PageFooter};
    return types;
}

const QVector<QPageSize::PageSizeId> &paperSizes()
{
    // The only papers fromJson accepts and fromPageLayout keeps by id; Custom must stay listed or
    // custom sizes fail to load.
    static const QVector<QPageSize::PageSizeId> sizes{QPageSize::A4,
                                                      QPageSize::A3,
                                                      QPageSize::A5,
                                                      QPageSize::B5,
                                                      QPageSize::Letter,
                                                      QPageSize::Legal,
                                                      QPageSize::Custom};
    return sizes;
}

QString paperKey(QPageSize::PageSizeId paper)
{
    // Standard sizes use Qt's own key such as "A4"; Custom always gets the fixed word "Custom",
    // which fromJson matches ignoring case.
    return paper == QPageSize::Custom ? QStringLiteral("Custom") : QPageSize::key(paper);
}

QString templateExtension()
{
    return QStringLiteral("qrep");
}

QString templatePath(const QString &programFolder, const QString &baseName)
{
    // Example: "/opt/app" and "sales" give "/opt/app/report/sales.qrep".
    return QDir(programFolder)
        .filePath(QStringLiteral("report/") + baseName + QLatin1Char('.') + templateExtension());
}

QString displayFileName(const QString &path)
{
    // A relative path is resolved against the current directory, so messages show where the file
    // really lies.
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

QString bandTypeKey(BandType type)
{
    // toJson writes these keys and fromJson matches them exactly, case included; renaming one
    // stops existing files from loading.
    switch (type) {
    case BandType::PageHeader:
        return QStringLiteral("pageHeader");
    case BandType::GroupHeader:
        return QStringLiteral("groupHeader");
    case BandType::Detail:
        return QStringLiteral("detail");
    case BandType::GroupFooter:
        return QStringLiteral("groupFooter");
    case BandType::PageFooter:
        return QStringLiteral("pageFooter");
    case BandType::Form:
        return QStringLiteral("form");
    }
    return {};
}

// Display names; validate uses them to name a band in its messages.
QString bandTypeTitle(BandType type)
{
    switch (type) {
    case BandType::PageHeader:
        return QStringLiteral("页眉");
    case BandType::GroupHeader:
        return QStringLiteral("分组头");
    case BandType::Detail:
        return QStringLiteral("明细");
    case BandType::GroupFooter:
        return QStringLiteral("分组尾");
    case BandType::PageFooter:
        return QStringLiteral("页脚");
    case BandType::Form:
        return QStringLiteral("表单");
    }
    return {};
}

QString itemTypeKey(ItemType type)
{
    // Same contract as bandTypeKey: fromJson compares these exactly with each item's "type".
    switch (type) {
    case ItemType::Text:
        return QStringLiteral("text");
    case ItemType::Line:
        return QStringLiteral("line");
    case ItemType::Rect:
        return QStringLiteral("rect");
    case ItemType::Picture:
        return QStringLiteral("picture");
    }
    return {};
}

QString itemTypeTitle(ItemType type)
{
    switch (type) {
    case ItemType::Text:
        return QStringLiteral("文本");
    case ItemType::Line:
        return QStringLiteral("线条");
    case ItemType::Rect:
        return QStringLiteral("矩形");
    case ItemType::Picture:
        return QStringLiteral("图片");
    }
    return {};
}

bool FontStyle::operator==(const FontStyle &o) const
{
    // All five fields compared exactly, size as a double, so 10 and 10.001 differ.
    return family == o.family && size == o.size && bold == o.bold && italic == o.italic
           && underline == o.underline;
}

// Decodes on every call; empty bytes give a null QImage without a decode attempt, and bytes that
// fail to decode leave it null as well.
QImage ReportItem::picture() const
{
    QImage result;
    if (!image.isEmpty())
        result.loadFromData(image);
    return result;
}

QPageSize PageSetup::pageSize() const
{
    if (paper == QPageSize::Custom)
        return QPageSize(customSize, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    return QPageSize(paper);
}

QSizeF PageSetup::paperSize() const
{
    const QSizeF size = pageSize().size(QPageSize::Millimeter);
    // Landscape swaps the sides: A4's 210 x 297 becomes 297 x 210, the size validate checks the
    // margins against.
    return orientation == QPageLayout::Landscape ? size.transposed() : size;
}

QPageLayout PageSetup::pageLayout() const
{
    QPageLayout layout(pageSize(), orientation, QMarginsF(), QPageLayout::Millimeter);
    // Full-page mode puts the device origin at the sheet's corner rather than inside printer
    // margins.
    layout.setMode(QPageLayout::FullPageMode);
    return layout;
}

PageSetup PageSetup::fromPageLayout(const QPageLayout &layout)
{
    // A paper outside paperSizes() becomes Custom; customSize is filled in either case, so a later
    // switch to Custom starts from the current sheet.
    PageSetup setup;
    const QPageSize size = layout.pageSize();
    setup.paper = QPageSize::Custom;
    if (paperSizes().contains(size.id()))
        setup.paper = size.id();
    setup.customSize = size.size(QPageSize::Millimeter);
    setup.orientation = layout.orientation();
    setup.margins = layout.margins(QPageLayout::Millimeter);
    return setup;
}

ReportBand *ReportTemplate::band(BandType type)
{
    // Returns the first band of the type, or null; validate rejects duplicates, so a validated
    // template has at most one.
    for (ReportBand &b : bands) {
        if (b.type == type)
            return &b;
    }
    return nullptr;
}

const ReportBand *ReportTemplate::band(BandType type) const
{
    for (const ReportBand &b : bands) {
        if (b.type == type)
            return &b;
    }
    return nullptr;
}

void ReportTemplate::sortBands()
{
    // Rank is the position in bandTypes(); stable sorting keeps bands of equal rank in their
    // current order.
    auto rank = [](BandType type) { return int(bandTypes().indexOf(type)); };
    std::stable_sort(bands.begin(), bands.end(), [&](const ReportBand &a, const ReportBand &b) {
        return rank(a.type) < rank(b.type);
    });
}

ReportTemplate ReportTemplate::fromJson(const QByteArray &data, const QString &fileName)
{
    // Only the file name tells the original system's templates (.rmf) apart; by content, a file
    // that is not ours is taken as damaged.
    if (data.trimmed().isEmpty())
        failBroken(fileName, QStringLiteral("文件是空的。"));
    // The checks run from emptiness to leading brace to JSON parse to format name, so each kind of
    // damage gets its own message before any field is read.
    if (!looksLikeOurFormat(data))
        failBroken(fileName, QStringLiteral("内容不是本程序的报表模板格式。"));
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &parseError);
    // A well-formed JSON array passes the parser but is still refused here as damaged.
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        failBroken(fileName,
                   QStringLiteral("第 %1 个字符处格式不对（%2）。")
                       .arg(parseError.offset)
                       .arg(parseError.errorString()));
    const QJsonObject root = doc.object();
    if (root.value(QStringLiteral("format")).toString() != QLatin1String(formatName))
        failBroken(fileName, QStringLiteral("不是本程序的报表模板。"));
    // Only a higher number is refused, and with fail rather than failBroken, since the file itself
    // is intact.
    if (root.value(QStringLiteral("version")).toInt(0) > formatVersion)
        fail(fileName, QStringLiteral("模板版本较新，请升级程序。"));

    ReportTemplate t;
    t.title = root.value(QStringLiteral("title")).toString();

    const QJsonObject page = root.value(QStringLiteral("page")).toObject();
    // A missing paper means A4; matching ignores case, so "a4" also loads.
    const QString paper = page.value(QStringLiteral("paper")).toString(QStringLiteral("A4"));
    bool paperFound = false;
    for (QPageSize::PageSizeId id : paperSizes()) {
        if (paper.compare(paperKey(id), Qt::CaseInsensitive) == 0) {
            t.page.paper = id;
            paperFound = true;
        }
    }
    if (!paperFound)
        fail(fileName, QStringLiteral("纸张“%1”不认识。").arg(paper));
    // Read for every paper, defaulting to A4's 210 x 297, though toJson writes them only for
    // Custom.
    t.page.customSize = QSizeF(page.value(QStringLiteral("width")).toDouble(210),
                               page.value(QStringLiteral("height")).toDouble(297));
    // Checked whatever the paper, so an explicit width of 0 fails even when paper is A4.
    if (t.page.customSize.width() <= 0 || t.page.customSize.height() <= 0)
        fail(fileName, QStringLiteral("纸张尺寸必须大于 0。"));
    const QString orientation = page.value(QStringLiteral("orientation")).toString();
    // Anything other than exactly "landscape", a missing value included, gives portrait.
    t.page.orientation = orientation == QLatin1String("landscape") ? QPageLayout::Landscape
                                                                   : QPageLayout::Portrait;
    const QJsonArray margins = page.value(QStringLiteral("margins")).toArray();
    // Read as left, top, right, bottom; an array of any other length keeps PageSetup's default
    // margins instead of failing.
    if (margins.size() == 4)
        t.page.margins = QMarginsF(margins.at(0).toDouble(),
                                   margins.at(1).toDouble(),
                                   margins.at(2).toDouble(),
                                   margins.at(3).toDouble());

    // The template font must be read before the bands, because every item font below is read
    // against it.
    t.font = fontFromJson(root.value(QStringLiteral("font")).toObject(), FontStyle());
    // A missing key means collate, matching the member's default.
    t.collate = root.value(QStringLiteral("collate")).toBool(true);
    const QJsonObject dataObject = root.value(QStringLiteral("data")).toObject();
    t.master = dataObject.value(QStringLiteral("master")).toString();
    t.detail = dataObject.value(QStringLiteral("detail")).toString();
    t.link = dataObject.value(QStringLiteral("link")).toString();

    const QJsonArray bands = root.value(QStringLiteral("bands")).toArray();
    for (const QJsonValue &bandValue : bands) {
        const QJsonObject bo = bandValue.toObject();
        ReportBand band;
        const QString type = bo.value(QStringLiteral("type")).toString();
        bool typeFound = false;
        for (BandType bt : bandTypes()) {
            // Exact, case-sensitive match against the keys toJson writes; an unknown or missing
            // type fails the whole load.
            if (bandTypeKey(bt) == type) {
                band.type = bt;
                typeFound = true;
            }
        }
        if (!typeFound)
            fail(fileName, QStringLiteral("区域类型“%1”不认识。").arg(type));
        // These defaults match ReportBand's own, so keys toJson leaves out (newPage when false,
        // slot settings on non-form bands) read back unchanged.
        band.height = bo.value(QStringLiteral("height")).toDouble(10);
        band.newPage = bo.value(QStringLiteral("newPage")).toBool(false);
        band.slotCount = bo.value(QStringLiteral("slots")).toInt(0);
        band.slotTop = bo.value(QStringLiteral("slotTop")).toDouble(0);
        band.slotHeight = bo.value(QStringLiteral("slotHeight")).toDouble(6);
        for (const QJsonValue &itemValue : bo.value(QStringLiteral("items")).toArray()) {
            const QJsonObject io = itemValue.toObject();
            ReportItem item;
            const QString itemType
                = io.value(QStringLiteral("type")).toString(QStringLiteral("text"));
            bool itemFound = false;
            for (ItemType it : allItemTypes) {
                if (itemTypeKey(it) == itemType) {
                    item.type = it;
                    itemFound = true;
                }
            }
            if (!itemFound)
                fail(fileName, QStringLiteral("项目类型“%1”不认识。").arg(itemType));
            item.rect = QRectF(io.value(QStringLiteral("x")).toDouble(),
                               io.value(QStringLiteral("y")).toDouble(),
                               io.value(QStringLiteral("w")).toDouble(),
                               io.value(QStringLiteral("h")).toDouble());
            item.slot = io.value(QStringLiteral("slot")).toBool(false);
            item.text = io.value(QStringLiteral("text")).toString();
            item.format = io.value(QStringLiteral("format")).toString();
            // Against t.font, so keys the item omits take the template's values, mirroring how
            // toJson wrote them.
            item.font = fontFromJson(io.value(QStringLiteral("font")).toObject(), t.font);
            item.align = alignFromText(io.value(QStringLiteral("align")).toString(),
                                       io.value(QStringLiteral("valign")).toString());
            item.wrap = io.value(QStringLiteral("wrap")).toBool(false);
            item.grow = io.value(QStringLiteral("grow")).toBool(false);
            item.borders = bordersFromText(io.value(QStringLiteral("borders")).toString());
            item.lineWidth = io.value(QStringLiteral("lineWidth")).toDouble(0.2);
            // A missing key gives empty bytes, which picture() turns into a null image.
            item.image
                = QByteArray::fromBase64(io.value(QStringLiteral("image")).toString().toLatin1());
            item.keepAspect = io.value(QStringLiteral("keepAspect")).toBool(true);
            band.items.append(item);
        }
        t.bands.append(band);
    }
    // Runs last so its checks see the whole template: datasets, page, and every band with its
    // items.
    t.validate(fileName);
    return t;
}

QByteArray ReportTemplate::toJson() const
{
    QJsonObject root;
    root[QStringLiteral("format")] = QLatin1String(formatName);
    root[QStringLiteral("version")] = formatVersion;
    root[QStringLiteral("title")] = title;

    QJsonObject pageObject;
    pageObject[QStringLiteral("paper")] = paperKey(page.paper);
    // Width and height are stored only for Custom; on load a standard paper gets the 210 x 297
    // defaults in customSize.
    if (page.paper == QPageSize::Custom) {
        pageObject[QStringLiteral("width")] = mm(page.customSize.width());
        pageObject[QStringLiteral("height")] = mm(page.customSize.height());
    }
    pageObject[QStringLiteral("orientation")] = page.orientation == QPageLayout::Landscape
                                                    ? QStringLiteral("landscape")
                                                    : QStringLiteral("portrait");
    // Always all four, in the order fromJson reads them.
    pageObject[QStringLiteral("margins")] = QJsonArray{mm(page.margins.left()),
                                                       mm(page.margins.top()),
                                                       mm(page.margins.right()),
                                                       mm(page.margins.bottom())};
    root[QStringLiteral("page")] = pageObject;
    QJsonObject fontObject = fontToJson(font, FontStyle());
    // Family and size are written even when equal to FontStyle's defaults, so a saved file keeps
    // its font if those defaults change.
    fontObject[QStringLiteral("family")] = font.family;
    fontObject[QStringLiteral("size")] = mm(font.size);
    root[QStringLiteral("font")] = fontObject;
    root[QStringLiteral("collate")] = collate;
    QJsonObject dataObject;
    dataObject[QStringLiteral("master")] = master;
    // Detail and link are written only with a detail dataset; fromJson reads their absence as
    // empty strings.
    if (!detail.isEmpty()) {
        dataObject[QStringLiteral("detail")] = detail;
        dataObject[QStringLiteral("link")] = link;
    }
    root[QStringLiteral("data")] = dataObject;

    QJsonArray bandArray;
    for (const ReportBand &band : bands) {
        QJsonObject bo;
        bo[QStringLiteral("type")] = bandTypeKey(band.type);
        bo[QStringLiteral("height")] = mm(band.height);
        if (band.newPage)
            bo[QStringLiteral("newPage")] = true;
        // Slot settings are stored for Form bands alone, the only type validate checks them on.
        if (band.type == BandType::Form) {
            bo[QStringLiteral("slots")] = band.slotCount;
            bo[QStringLiteral("slotTop")] = mm(band.slotTop);
            bo[QStringLiteral("slotHeight")] = mm(band.slotHeight);
        }
        QJsonArray itemArray;
        for (const ReportItem &item : band.items) {
            QJsonObject io;
            io[QStringLiteral("type")] = itemTypeKey(item.type);
            io[QStringLiteral("x")] = mm(item.rect.x());
            io[QStringLiteral("y")] = mm(item.rect.y());
            io[QStringLiteral("w")] = mm(item.rect.width());
            io[QStringLiteral("h")] = mm(item.rect.height());
            if (item.slot)
                io[QStringLiteral("slot")] = true;
            // Text-only settings are written for Text items alone; on other item types they are
            // not saved and read back as defaults.
            if (item.type == ItemType::Text) {
                io[QStringLiteral("text")] = item.text;
                if (!item.format.isEmpty())
                    io[QStringLiteral("format")] = item.format;
                const QJsonObject itemFont = fontToJson(item.font, font);
                if (!itemFont.isEmpty())
                    io[QStringLiteral("font")] = itemFont;
                // Compared through the text form, so only a non-default alignment is stored.
                if (alignToText(item.align) != QLatin1String("left"))
                    io[QStringLiteral("align")] = alignToText(item.align);
                if (valignToText(item.align) != QLatin1String("middle"))
                    io[QStringLiteral("valign")] = valignToText(item.align);
                if (item.wrap)
                    io[QStringLiteral("wrap")] = true;
                if (item.grow)
                    io[QStringLiteral("grow")] = true;
                if (item.borders)
                    io[QStringLiteral("borders")] = bordersToText(item.borders);
            }
            // Kept for every type but pictures, and only when it differs from the 0.2 default
            // fromJson supplies; 0.2001 is written, rounded by mm to 0.2.
            if (item.type != ItemType::Picture && item.lineWidth != 0.2)
                io[QStringLiteral("lineWidth")] = mm(item.lineWidth);
            if (item.type == ItemType::Picture) {
                // Pictures always carry their bytes as Base64; keepAspect is stored only when
                // false, since true is the default on load.
                io[QStringLiteral("image")] = QString::fromLatin1(item.image.toBase64());
                if (!item.keepAspect)
                    io[QStringLiteral("keepAspect")] = false;
            }
            itemArray.append(io);
        }
        bo[QStringLiteral("items")] = itemArray;
        bandArray.append(bo);
    }
    root[QStringLiteral("bands")] = bandArray;
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

void ReportTemplate::validate(const QString &fileName) const
{
    // Checks run in order and the first failure throws, so a message reports one problem at a
    // time.
    if (!master.isEmpty() && !findDataset(master))
        fail(fileName, QStringLiteral("数据集 %1 不存在。").arg(master));
    // A detail dataset needs both a master and a link field naming how the two are joined.
    if (!detail.isEmpty()) {
        if (!findDataset(detail))
            fail(fileName, QStringLiteral("数据集 %1 不存在。").arg(detail));
        if (master.isEmpty())
            fail(fileName, QStringLiteral("有明细数据集却没有主数据集。"));
        if (link.isEmpty())
            fail(fileName, QStringLiteral("明细数据集 %1 没有指定关联字段。").arg(detail));
    }
    const QSizeF paper = page.paperSize();
    // Uses the oriented sheet: on A4 portrait, 105 + 105 = 210 is not less than the 210 mm width
    // and fails, while 100 + 100 passes; any negative margin fails.
    if (page.margins.left() < 0 || page.margins.top() < 0 || page.margins.right() < 0
        || page.margins.bottom() < 0 || page.margins.left() + page.margins.right() >= paper.width()
        || page.margins.top() + page.margins.bottom() >= paper.height())
        fail(fileName, QStringLiteral("页边距不对。"));
    if (font.size <= 0)
        fail(fileName, QStringLiteral("字号必须大于 0。"));

    for (int i = 0; i < bands.size(); ++i) {
        const ReportBand &b = bands.at(i);
        const QString name = bandTypeTitle(b.type);
        // Each band is compared with those after it, so the message names the type that appears
        // twice.
        for (int j = i + 1; j < bands.size(); ++j) {
            if (bands.at(j).type == b.type)
                fail(fileName, QStringLiteral("“%1”区域出现了两次。").arg(name));
        }
        // Written as a negated comparison so a NaN height fails too.
        if (!(b.height > 0))
            fail(fileName, QStringLiteral("“%1”区域的高度必须大于 0。").arg(name));
        if (b.type == BandType::Form) {
            // Zero to 200 slots; with zero, slotHeight is not checked.
            if (b.slotCount < 0 || b.slotCount > 200)
                fail(fileName, QStringLiteral("表单的明细行数不对。"));
            if (b.slotCount > 0 && !(b.slotHeight > 0))
                fail(fileName, QStringLiteral("表单的明细行高必须大于 0。"));
        }
        for (const ReportItem &item : b.items) {
            // Zero is allowed, as a horizontal line has height 0.
            if (item.rect.width() < 0 || item.rect.height() < 0)
                fail(fileName, QStringLiteral("“%1”区域中有宽度或高度为负的项目。").arg(name));
            if (item.slot && b.type != BandType::Form)
                fail(fileName, QStringLiteral("只有表单区域的项目可以放在明细行中。"));
            // Only Text items need a positive font size; other items never use theirs.
            if (item.type == ItemType::Text && item.font.size <= 0)
                fail(fileName, QStringLiteral("字号必须大于 0。"));
            // Every item's text is parsed, not only Text items'. Each [dataset.field] must name
            // the master or detail dataset ignoring case: with master "orders", [Orders.total]
            // passes and [stock.qty] fails. Non-field parts are skipped.
            for (const TextPart &part : parseText(item.text)) {
                if (part.kind != TextPart::Field)
                    continue;
                if (part.text.compare(master, Qt::CaseInsensitive) != 0
                    && part.text.compare(detail, Qt::CaseInsensitive) != 0)
                    fail(fileName,
                         QStringLiteral("项目 [%1.%2] 用的数据集不是本报表的主数据集或明细数据集。")
                             .arg(part.text, part.field));
            }
        }
    }
    // A form excludes group header, detail and group footer; page header and footer may accompany
    // it.
    if (isForm()
        && (band(BandType::GroupHeader) || band(BandType::Detail) || band(BandType::GroupFooter)))
        fail(fileName, QStringLiteral("表单区域不能与分组头、明细、分组尾区域同时使用。"));
}

ReportTemplate ReportTemplate::load(const QString &path)
{
    const QFileInfo info(path);
    const QString fileName = displayFileName(path);
    // The suffix test ignores case and comes before the existence check, so a missing .rmf path
    // still gets the format message.
    if (info.suffix().compare(QLatin1String("rmf"), Qt::CaseInsensitive) == 0)
        throw Error(originalFormatMessage(fileName));
    if (!info.exists()) {
        QString message = QStringLiteral("找不到报表模板文件 %1。").arg(fileName);
        // Looks for a sibling with the same base name: if report/sales.qrep is missing and
        // report/sales.rmf exists, the message names sales.rmf. completeBaseName keeps inner dots,
        // so a.b.qrep looks for a.b.rmf.
        const QString original
            = info.dir().filePath(info.completeBaseName() + QStringLiteral(".rmf"));
        if (QFileInfo::exists(original))
            message += QStringLiteral("\n同一文件夹中的 %1 是原系统的模板格式，本程序不能读取。")
                           .arg(QFileInfo(original).fileName());
        throw Error(message);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(
            QStringLiteral("无法读取报表模板文件 %1：%2").arg(fileName, file.errorString()));
    // The display name is passed on, so every message from fromJson and validate shows the
    // absolute path.
    return fromJson(file.readAll(), fileName);
}

void ReportTemplate::save(const QString &path) const
{
    const QString fileName = displayFileName(path);
    // Creates the report folder when missing; if that fails, the open below reports it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target only on commit.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("无法保存报表模板 %1：%2").arg(fileName, file.errorString()));
    const QByteArray data = toJson();
    // A short write or a failed commit throws before commit succeeds; the uncommitted QSaveFile is
    // discarded, leaving the old file in place.
    if (file.write(data) != data.size() || !file.commit())
        throw Error(QStringLiteral("无法保存报表模板 %1：%2").arg(fileName, file.errorString()));
}

} // namespace report
