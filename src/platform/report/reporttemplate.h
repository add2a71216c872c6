#pragma once

#include <QByteArray>
#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>

// A report template: one JSON file per report in report/ beside the program. Every length is
// in millimetres; item positions are relative to their band (or to their slot in a form band).
namespace report {

// "qrep": the extension of our own template files. Originals (".rmf") are refused by name.
QString templateExtension();
// <programFolder>/report/<baseName>.qrep
QString templatePath(const QString &programFolder, const QString &baseName);
// How messages name a file: its absolute path with the system's separators.
QString displayFileName(const QString &path);

enum class BandType { PageHeader, GroupHeader, Detail, GroupFooter, PageFooter, Form };
enum class ItemType { Text, Line, Rect, Picture };
enum Border { BorderLeft = 1, BorderTop = 2, BorderRight = 4, BorderBottom = 8, BorderAll = 15 };

// Every band type, in the order the bands print (page header first).
const QVector<BandType> &bandTypes();
// The paper sizes a template may name; QPageSize::Custom takes its width and height.
const QVector<QPageSize::PageSizeId> &paperSizes();
QString paperKey(QPageSize::PageSizeId paper); // "A4", ..., "Custom"

QString bandTypeKey(BandType type);   // "pageHeader", ...
QString bandTypeTitle(BandType type); // "页眉", ...
QString itemTypeKey(ItemType type);   // "text", ...
QString itemTypeTitle(ItemType type); // "文本", ...

struct FontStyle
{
    QString family = QStringLiteral("WenQuanYi Micro Hei");
    double size = 10; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const FontStyle &o) const;
    bool operator!=(const FontStyle &o) const { return !(*this == o); }
};

struct ReportItem
{
    ItemType type = ItemType::Text;
    QRectF rect;       // a line runs from the top-left to the bottom-right corner
    bool slot = false; // form bands: repeated in every detail slot
    QString text;      // [dataset.field], [PAGE], [PAGES], [DATE] are replaced
    QString format;    // "0.00", "#,##0.00;" (blank zero), "yyyy年MM月dd日"
    FontStyle font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = false;
    // Text: the box grows downwards with its wrapped text, pushing what lies below it down.
    bool grow = false;
    int borders = 0; // Border flags
    double lineWidth = 0.2;
    QByteArray image; // picture: PNG or JPEG bytes
    bool keepAspect = true;

    // Decoded once; the renderer draws this.
    QImage picture() const;
};

struct ReportBand
{
    BandType type = BandType::Detail;
    double height = 10;
    bool newPage = false;  // group header and form: start on a fresh page
    int slotCount = 0;     // form: detail lines per form ("slots" in the file)
    double slotTop = 0;    // form: top of the first slot inside the band
    double slotHeight = 6; // form: height of one slot
    QVector<ReportItem> items;
};

struct PageSetup
{
    QPageSize::PageSizeId paper = QPageSize::A4;
    QSizeF customSize{210, 297}; // mm, when paper is QPageSize::Custom
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{10, 10, 10, 10}; // mm

    QPageSize pageSize() const;
    QSizeF paperSize() const;       // mm, oriented
    QPageLayout pageLayout() const; // full page, no margins: we place everything ourselves
    static PageSetup fromPageLayout(const QPageLayout &layout);
};

struct ReportTemplate
{
    QString title;
    PageSetup page;
    FontStyle font;      // what an item without its own font settings prints in
    bool collate = true; // the print dialog's default
    QString master;      // dataset name
    QString detail;      // optional dataset name
    QString link;        // field shared by master and detail: the page key

    QVector<ReportBand> bands;

    ReportBand *band(BandType type);
    const ReportBand *band(BandType type) const;
    bool isForm() const { return band(BandType::Form) != nullptr; }
    // Bands in print order (page header first), the way the designer lists them.
    void sortBands();

    // Parses the file's contents; `fileName` only names the file in messages. Throws Error.
    static ReportTemplate fromJson(const QByteArray &data, const QString &fileName);
    QByteArray toJson() const;
    // Checks the structure (bands, datasets, placeholders). Throws Error naming the file.
    void validate(const QString &fileName) const;

    // Reads and validates a template file. Throws Error naming the file: missing, unreadable,
    // an original binary template, or not our format.
    static ReportTemplate load(const QString &path);
    // Writes atomically: a failed save leaves the old file. Throws Error.
    void save(const QString &path) const;
};

} // namespace report
