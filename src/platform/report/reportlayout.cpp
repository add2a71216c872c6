/*
 * Lays out a report template over its data into pages of positioned items. Layout binds the master
 * and detail datasets, indexes detail rows by link key, and compiles each text item once into
 * parts with resolved columns. run then walks master rows in digit-aware order, for a list or a
 * form. It builds band copies, each with its items evaluated and fitted and its growing boxes
 * stretched by grow, and places them at a cursor. ensureSpace decides when a page is closed and a
 * new one opened. Page numbers are filled in when a band lands on a page, and the page count after
 * the last page is finished.
 */
#include "platform/report/reportlayout.h"

#include "platform/error.h"
#include "platform/report/reportfit.h"
#include "platform/report/reportformat.h"
#include "platform/text/conversions.h"

#include <QDate>
#include <QHash>
#include <algorithm>
#include <limits>
#include <optional>

namespace report {
namespace {

// Stand for [PAGE] and [PAGES] until a band has its page and the page count is known.
const QChar pageMarker(0xE001);
const QChar pagesMarker(0xE000);
// Slack when comparing mm positions, so rounding in summed heights does not break a page or open a
// cut.
constexpr double tolerance = 1e-6;

// Index just past the run of digits starting at i; i itself when s[i] is no digit.
int digitRunEnd(const QString &s, int i)
{
    while (i < s.size() && s.at(i).isDigit())
        ++i;
    return i;
}

// One band as it prints for one row, its items relative to the band's top, before it has a page.
struct BandCopy
{
    QVector<PreparedItem> items;
    QVector<int> paged; // items whose text waits for the page number or count
    double height = 0;
    // Master row index, -1 when there is none; put uses it to record the page's keys.
    int master = -1;
};

class Layout
{
public:
    // bind must run before compile, which resolves field columns against the bound datasets; both
    // throw Error for a missing dataset or field.
    Layout(const ReportTemplate &t, const ReportData &data, const PageSetup &page, QString fileName)
        : m_template(t)
        , m_page(page)
        , m_fileName(std::move(fileName))
        , m_today(dateToText(QDate::currentDate()))
    {
        bind(data);
        compile();
        // The footer keeps its height: the body above it is measured against it.
        const ReportBand *footer = m_template.band(BandType::PageFooter);
        // Bottom of the body in mm from the paper's top; finishPage places the page footer at this
        // y.
        m_bodyBottom
            = m_page.paperSize().height() - m_page.margins.bottom() - (footer ? footer->height : 0);
    }

    QVector<PreparedPage> run();

private:
    struct Part
    {
        TextPart::Kind kind = TextPart::Literal;
        QString literal;
        int source = 0; // 0 master, 1 detail
        // Column index in the source dataset, resolved by compile.
        int column = -1;
        FieldType type = FieldType::Text;
    };
    struct Compiled
    {
        QVector<Part> parts;
        bool literal = true; // the text never changes
        bool paged = false;  // [PAGE] or [PAGES]
    };

    void bind(const ReportData &data);
    void compile();
    QString evaluate(const ReportItem &item, const Compiled &c, int master, int detail) const;
    QVector<int> masterOrder() const;
    QVector<int> detailRows(int master) const;
    const FittedText &fitted(const ReportItem &item, const QString &text, bool grows);

    BandCopy copyBand(const ReportBand *band, int master, int detail, bool grows = true);
    BandCopy copyForm(const ReportBand *form, int master, const QVector<int> &rows);
    void addItem(BandCopy &copy, const ReportItem &item, int detail, double top, bool grows);
    void grow(BandCopy &copy) const;
    void put(BandCopy &&copy, double top);
    void putAtCursor(BandCopy &&copy);

    void startPage(int master);
    void finishPage();
    double freshPageRoom(int master);
    void ensureSpace(double height, int master, bool repeatGroupHeader);
    void runList(const QVector<int> &order);
    void runForms(const QVector<int> &order);

    const ReportTemplate &m_template;
    const PageSetup &m_page;
    QString m_fileName;
    QString m_today;
    const DatasetRows *m_master = nullptr;
    const DatasetRows *m_detail = nullptr;
    // Column of the link field in the master dataset, -1 when there is none; masterOrder sorts by
    // it and put records it as page keys.
    int m_masterLink = -1;
    // Detail row indexes per case-folded link value, in dataset order; detailRows folds the
    // master's key the same way.
    QHash<QString, QVector<int>> m_detailByKey;
    QHash<const ReportItem *, Compiled> m_compiled;
    TextFitter m_fitter;
    // Captions and repeated values come back on every page and line: each is set once, by item,
    // whether it grows there, and text.
    QHash<QPair<QPair<const ReportItem *, bool>, QString>, FittedText> m_fitted;

    QVector<PreparedPage> m_pages;
    QVector<QPair<int, int>> m_pendingPages; // (page, item) still waiting for the page count
    // Open: a page was started and its footer not yet placed. HasBody: something besides the page
    // header is on it, which ensureSpace requires before it breaks.
    bool m_pageOpen = false;
    bool m_pageHasBody = false;
    // The master row the current page was started for; its footer is evaluated with that row.
    int m_pageMaster = -1;
    // Cursor in mm from the paper's top where the next band goes.
    double m_y = 0;
    double m_bodyBottom = 0;
};

void Layout::bind(const ReportData &data)
{
    // An empty name means the template uses no such dataset; a named one must be present in data.
    auto need = [&](const QString &name) -> const DatasetRows * {
        if (name.isEmpty())
            return nullptr;
        const DatasetRows *rows = data.find(name);
        if (!rows)
            throw Error(QStringLiteral("报表 %1 需要的数据集 %2 没有读取。").arg(m_fileName, name));
        return rows;
    };
    m_master = need(m_template.master);
    m_detail = need(m_template.detail);
    if (m_detail) {
        // Both datasets must carry the link field under the same name.
        m_masterLink = m_master->fieldIndex(m_template.link);
        const int detailLink = m_detail->fieldIndex(m_template.link);
        if (m_masterLink < 0 || detailLink < 0)
            throw Error(QStringLiteral("报表模板 %1 有误：关联字段 %2 不在数据集 %3 中。")
                            .arg(m_fileName,
                                 m_template.link,
                                 m_masterLink < 0 ? m_master->name : m_detail->name));
        // Keys compare as case-folded text, so "A1" and "a1" link to each other.
        for (int r = 0; r < m_detail->rows.size(); ++r)
            m_detailByKey[m_detail->rows.at(r).at(detailLink).toString().toCaseFolded()].append(r);
    } else if (m_master && !m_template.link.isEmpty()) {
        m_masterLink = m_master->fieldIndex(m_template.link);
    }
}

void Layout::compile()
{
    for (const ReportBand &band : m_template.bands) {
        for (const ReportItem &item : band.items) {
            // Only text items are compiled; addItem looks up m_compiled only for them.
            if (item.type != ItemType::Text)
                continue;
            Compiled c;
            for (const TextPart &tp : parseText(item.text)) {
                Part part;
                part.kind = tp.kind;
                part.literal = tp.text;
                if (tp.kind == TextPart::Field) {
                    // A field reads the master dataset when its dataset name matches the master's,
                    // ignoring case; any other name is read from the detail dataset.
                    const bool isMaster
                        = tp.text.compare(m_template.master, Qt::CaseInsensitive) == 0;
                    const DatasetRows *rows = isMaster ? m_master : m_detail;
                    part.source = isMaster ? 0 : 1;
                    part.column = rows ? rows->fieldIndex(tp.field) : -1;
                    if (part.column < 0)
                        throw Error(QStringLiteral("报表模板 %1 有误：数据集 %2 没有字段 %3。")
                                        .arg(m_fileName, tp.text, tp.field));
                    part.type = rows->types.at(part.column);
                }
                if (tp.kind != TextPart::Literal)
                    c.literal = false;
                if (tp.kind == TextPart::Page || tp.kind == TextPart::Pages)
                    c.paged = true;
                c.parts.append(part);
            }
            // Keyed by the item's address inside the template, which stays in place while the
            // layout runs.
            m_compiled.insert(&item, c);
        }
    }
}

QString Layout::evaluate(const ReportItem &item, const Compiled &c, int master, int detail) const
{
    // Literal text is returned as it stands, including bracket runs that form no placeholder.
    if (c.literal)
        return item.text;
    QString text;
    for (const Part &part : c.parts) {
        switch (part.kind) {
        case TextPart::Literal:
            text += part.literal;
            break;
        case TextPart::Field: {
            const DatasetRows *rows = part.source == 0 ? m_master : m_detail;
            const int row = part.source == 0 ? master : detail;
            // A row of -1 (no master, or a group without lines) leaves the field blank, while the
            // literal parts around it still print.
            if (row >= 0)
                text += formatValue(rows->rows.at(row).at(part.column), part.type, item.format);
            break;
        }
        case TextPart::Page:
            text += pageMarker;
            break;
        case TextPart::Pages:
            text += pagesMarker;
            break;
        case TextPart::Date:
            // [DATE] takes the item's format like a field; without one it prints m_today, set once
            // when the layout is built.
            text += item.format.isEmpty() ? m_today
                                          : formatValue(QDate::currentDate().startOfDay(),
                                                        FieldType::DateTime,
                                                        item.format);
            break;
        }
    }
    return text;
}

QVector<int> Layout::masterOrder() const
{
    QVector<int> order;
    if (!m_master)
        return {-1}; // a report without data prints its bands once
    order.reserve(m_master->rows.size());
    for (int r = 0; r < m_master->rows.size(); ++r)
        order.append(r);
    // stable_sort keeps dataset order among equal keys, and digit runs compare as numbers, so
    // "X_9" comes before "X_10".
    if (m_masterLink >= 0) {
        const int column = m_masterLink;
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return compareDigitAware(m_master->rows.at(a).at(column).toString(),
                                     m_master->rows.at(b).at(column).toString())
                   < 0;
        });
    }
    return order;
}

QVector<int> Layout::detailRows(int master) const
{
    if (!m_detail || master < 0)
        return {};
    // A master row with no detail rows gets an empty list.
    return m_detailByKey.value(
        m_master->rows.at(master).at(m_masterLink).toString().toCaseFolded());
}

// A growing box has all the height its text needs at its own size.
const FittedText &Layout::fitted(const ReportItem &item, const QString &text, bool grows)
{
    // A box grows only where the item may grow and the caller allows it: page footers and paged
    // texts pass false.
    const bool growing = item.grow && grows;
    const auto key = qMakePair(qMakePair(&item, growing), text);
    auto it = m_fitted.find(key);
    if (it == m_fitted.end()) {
        QSizeF area = textArea(item, item.rect).size();
        // An unbounded height lets the fitter keep the item's own size and wrap to as many lines
        // as the text needs.
        if (growing)
            area.setHeight(std::numeric_limits<double>::infinity());
        // QHash may move its values when it inserts, so the returned reference holds only until
        // the next call; addItem and run copy it at once.
        it = m_fitted.insert(key, m_fitter.fit(item.font, text, area));
    }
    return *it;
}

void Layout::addItem(BandCopy &copy, const ReportItem &item, int detail, double top, bool grows)
{
    PreparedItem prepared;
    prepared.item = &item;
    // Relative to the band's top plus `top`, the slot offset in forms; put adds the margin and the
    // page position later.
    prepared.rect = item.rect.translated(0, top);
    if (item.type == ItemType::Text) {
        const Compiled &c = m_compiled[&item];
        prepared.text = evaluate(item, c, copy.master, detail);
        // Paged text is not fitted here: its final text is known only after put and run replace
        // the markers, and run fits it then, without growth.
        if (c.paged)
            copy.paged.append(int(copy.items.size()));
        else if (!prepared.text.isEmpty())
            prepared.fitted = fitted(item, prepared.text, grows);
    }
    copy.items.append(std::move(prepared));
}

BandCopy Layout::copyBand(const ReportBand *band, int master, int detail, bool grows)
{
    BandCopy copy;
    copy.master = master;
    // Starts at the template's height; grow adds to it.
    copy.height = band->height;
    copy.items.reserve(band->items.size());
    for (const ReportItem &item : band->items)
        addItem(copy, item, detail, 0, grows);
    if (grows)
        grow(copy);
    return copy;
}

// A form with its lines in the slots; a slot without its line stays blank: no captions under
// an empty line.
BandCopy Layout::copyForm(const ReportBand *form, int master, const QVector<int> &rows)
{
    BandCopy copy;
    copy.master = master;
    copy.height = form->height;
    // Items outside the slots read detail fields from the chunk's first line, or none for an empty
    // chunk.
    const int first = rows.isEmpty() ? -1 : rows.first();
    for (const ReportItem &item : form->items) {
        if (!item.slot)
            addItem(copy, item, first, 0, true);
    }
    // Slots past the chunk's rows get no items; slot s sits at slotTop + s * slotHeight, e.g. slot
    // 2 of 8 mm slots starting at 40 sits at 56.
    for (int s = 0; s < form->slotCount && s < rows.size(); ++s) {
        for (const ReportItem &item : form->items) {
            if (item.slot)
                addItem(copy, item, rows.at(s), form->slotTop + s * form->slotHeight, true);
        }
    }
    grow(copy);
    return copy;
}

// Each growing text that needs more room than its box opens a cut at its box's bottom edge:
// everything at or below the cut moves down by the room missing, so whatever reaches across
// it stretches. A grower's room already counts the cuts above its bottom.
void Layout::grow(BandCopy &copy) const
{
    struct Grower
    {
        double top;
        double bottom;
        double needed;
    };
    QVector<Grower> growers;
    for (const PreparedItem &prepared : std::as_const(copy.items)) {
        if (!prepared.item->grow || prepared.fitted.lines.isEmpty())
            continue;
        const QRectF &rect = prepared.rect;
        // room is the padded text area inside the box. needed is the box height the text requires:
        // the text's height, plus the box's own padding (rect height minus room), plus growPadding
        // above and below.
        const double room = textArea(*prepared.item, rect).height();
        const double height = prepared.fitted.height();
        if (height > room + tolerance)
            growers.append(
                {rect.top(), rect.bottom(), height + rect.height() - room + 2 * growPadding()});
    }
    if (growers.isEmpty())
        return;
    // Sorted by bottom edge so cuts open top to bottom, and each grower's room already includes
    // the cuts above it.
    std::sort(growers.begin(), growers.end(), [](const Grower &a, const Grower &b) {
        return a.bottom < b.bottom;
    });
    QVector<QPair<double, double>> cuts; // (edge, added height), top to bottom
    // Total height added by cuts at or above y; a cut exactly at y counts, so an item whose top
    // lies on a cut moves down whole.
    const auto shift = [&cuts](double y) {
        double added = 0;
        for (const auto &[edge, height] : std::as_const(cuts)) {
            if (edge <= y + tolerance)
                added += height;
        }
        return added;
    };
    // Growers sharing a bottom edge open one cut, sized by the one missing the most room. E.g.
    // boxes 10..20 needing 15 and 10..20 needing 12 open one 5 mm cut at 20; a box 15..30 needing
    // 20 then has room 30+5-15-0 = 20 and opens none.
    for (int i = 0; i < growers.size();) {
        const double edge = growers.at(i).bottom;
        double missing = 0;
        for (; i < growers.size() && growers.at(i).bottom <= edge + tolerance; ++i) {
            const Grower &g = growers.at(i);
            const double room = g.bottom + shift(g.bottom) - g.top - shift(g.top);
            missing = qMax(missing, g.needed - room);
        }
        if (missing > tolerance)
            cuts.append({edge, missing});
    }
    for (PreparedItem &prepared : copy.items) {
        QRectF &rect = prepared.rect;
        // Top and bottom shift separately, so an item crossing a cut keeps its top and stretches,
        // while one wholly below it moves.
        const double top = rect.top() + shift(rect.top());
        const double bottom = rect.bottom() + shift(rect.bottom());
        rect.setTop(top);
        rect.setBottom(bottom);
    }
    // The band's height read as its bottom edge, so it moves by every cut inside the band.
    copy.height += shift(copy.height);
}

// Puts a band copy on the current page with its top at `top` (mm below the top margin's edge
// of the paper).
void Layout::put(BandCopy &&copy, double top)
{
    PreparedPage &page = m_pages.last();
    // Each key is recorded once per page, in the order first seen.
    if (copy.master >= 0 && m_masterLink >= 0) {
        const QString key = m_master->rows.at(copy.master).at(m_masterLink).toString();
        if (!page.keys.contains(key))
            page.keys.append(key);
    }
    const int pageIndex = int(m_pages.size()) - 1;
    const int first = int(page.items.size());
    // Numbers count from 1: the page just appended has number m_pages.size().
    const QString pageNumber = QString::number(m_pages.size());
    for (PreparedItem &prepared : copy.items) {
        prepared.rect.translate(m_page.margins.left(), top);
        page.items.append(std::move(prepared));
    }
    for (int index : std::as_const(copy.paged)) {
        PreparedItem &prepared = page.items[first + index];
        prepared.text.replace(pageMarker, pageNumber);
        // Stored as an index because page.items keeps growing; an index stays valid where a
        // reference would not.
        m_pendingPages.append({pageIndex, first + index});
    }
}

void Layout::putAtCursor(BandCopy &&copy)
{
    const double height = copy.height;
    put(std::move(copy), m_y);
    m_y += height;
}

void Layout::startPage(int master)
{
    m_pages.append(PreparedPage());
    m_pageOpen = true;
    m_pageHasBody = false;
    m_pageMaster = master;
    // The cursor starts at the top margin; all positions are mm from the paper's top.
    m_y = m_page.margins.top();
    if (const ReportBand *header = m_template.band(BandType::PageHeader))
        putAtCursor(copyBand(header, master, -1));
}

void Layout::finishPage()
{
    if (!m_pageOpen)
        return;
    if (const ReportBand *footer = m_template.band(BandType::PageFooter))
        put(copyBand(footer, m_pageMaster, -1, false), m_bodyBottom);
    m_pageOpen = false;
}

void Layout::ensureSpace(double height, int master, bool repeatGroupHeader)
{
    // A break needs body on the page, so a band taller than the whole body is still placed on a
    // fresh page instead of opening empty ones.
    if (!m_pageOpen) {
        startPage(master);
    } else if (m_pageHasBody && m_y + height > m_bodyBottom + tolerance) {
        finishPage();
        startPage(master);
    } else {
        return;
    }
    // Only after a new page: the group header repeats with the master's first detail row, so its
    // fields read as they did the first time.
    const ReportBand *groupHeader = m_template.band(BandType::GroupHeader);
    if (repeatGroupHeader && groupHeader) {
        const QVector<int> rows = detailRows(master);
        putAtCursor(copyBand(groupHeader, master, rows.isEmpty() ? -1 : rows.first()));
    }
}

// The height a page started for this master offers below its page header.
double Layout::freshPageRoom(int master)
{
    const ReportBand *header = m_template.band(BandType::PageHeader);
    // Builds the header copy only to learn its grown height for this master.
    const double top = m_page.margins.top() + (header ? copyBand(header, master, -1).height : 0);
    return m_bodyBottom - top;
}

void Layout::runList(const QVector<int> &order)
{
    const ReportBand *groupHeader = m_template.band(BandType::GroupHeader);
    const ReportBand *detailBand = m_template.band(BandType::Detail);
    const ReportBand *groupFooter = m_template.band(BandType::GroupFooter);
    for (int master : order) {
        // Without a detail dataset each master prints the detail band once, with row -1.
        const QVector<int> rows = m_detail ? detailRows(master) : QVector<int>{-1};
        const int first = rows.isEmpty() ? -1 : rows.first();
        // Without a detail band there are no lines, even when rows exist.
        const int lineCount = detailBand ? int(rows.size()) : 0;
        std::optional<BandCopy> header;
        if (groupHeader)
            header = copyBand(groupHeader, master, first);
        const double headerHeight = header ? header->height : 0;
        // The group footer (signatures, totals) ends the group and takes at least the last line
        // with it onto the next page: no page holds the column headings without a line. Only
        // where a fresh page, which repeats the group header, cannot hold both does it go alone.
        std::optional<BandCopy> footer;
        double room = 0;
        if (groupFooter) {
            footer = copyBand(groupFooter, master, first);
            room = freshPageRoom(master);
        }
        const auto withFooter = [&](double height) {
            if (!footer || headerHeight + height + footer->height > room + tolerance)
                return height;
            return height + footer->height;
        };

        std::optional<BandCopy> firstLine;
        if (header) {
            // newPage breaks only after body on the open page, so the first group leaves no blank
            // page.
            if (groupHeader->newPage && m_pageOpen && m_pageHasBody) {
                finishPage();
                startPage(master);
            }
            // The header keeps its first line with it.
            double keep = headerHeight;
            if (lineCount > 0) {
                firstLine = copyBand(detailBand, master, first);
                // A single line is also the last, so the footer's height is kept with it.
                keep += lineCount == 1 ? withFooter(firstLine->height) : firstLine->height;
            } else {
                keep += withFooter(0);
            }
            // No repeat: the group header is placed right after this anyway.
            ensureSpace(keep, master, false);
            putAtCursor(std::move(*header));
            m_pageHasBody = true;
        }
        for (int i = 0; i < lineCount; ++i) {
            const bool placedWithHeader = i == 0 && firstLine;
            BandCopy line = placedWithHeader ? std::move(*firstLine)
                                             : copyBand(detailBand, master, rows.at(i));
            if (!placedWithHeader) {
                const bool last = i == lineCount - 1;
                // Later lines repeat the group header when they start a page; the last line also
                // keeps the footer's height.
                ensureSpace(last ? withFooter(line.height) : line.height, master, true);
            }
            putAtCursor(std::move(line));
            m_pageHasBody = true;
        }
        if (footer) {
            // Room was kept with the last line; a footer that still starts a page starts it
            // without the column headings.
            ensureSpace(footer->height, master, false);
            putAtCursor(std::move(*footer));
            m_pageHasBody = true;
        }
    }
}

void Layout::runForms(const QVector<int> &order)
{
    const ReportBand *form = m_template.band(BandType::Form);
    const int perForm = form->slotCount;
    for (int master : order) {
        const QVector<int> rows = detailRows(master);
        QVector<QVector<int>> chunks;
        // With no slot count or no rows, the master gets one form holding all its rows, possibly
        // none, so every master row prints at least once.
        if (perForm <= 0 || rows.isEmpty()) {
            chunks.append(rows);
        } else {
            // E.g. 7 rows and 3 slots give chunks of 3, 3 and 1.
            for (int i = 0; i < rows.size(); i += perForm)
                chunks.append(rows.mid(i, perForm));
        }
        for (const QVector<int> &chunk : chunks) {
            if (form->newPage && m_pageOpen && m_pageHasBody) {
                finishPage();
                startPage(master);
            }
            BandCopy copy = copyForm(form, master, chunk);
            ensureSpace(copy.height, master, false);
            putAtCursor(std::move(copy));
            m_pageHasBody = true;
        }
    }
}

QVector<PreparedPage> Layout::run()
{
    const QVector<int> order = masterOrder();
    if (m_template.isForm())
        runForms(order);
    else
        runList(order);
    // A report that placed nothing still gets one page with its header and footer.
    if (m_pages.isEmpty())
        startPage(order.isEmpty() ? -1 : order.first());
    finishPage();

    // Texts with the page count are set once it is known.
    const QString total = QString::number(m_pages.size());
    // Each paged text is fitted here once both markers are replaced, without growth.
    for (const auto &[page, item] : std::as_const(m_pendingPages)) {
        PreparedItem &prepared = m_pages[page].items[item];
        prepared.text.replace(pagesMarker, total);
        if (!prepared.text.isEmpty())
            prepared.fitted = fitted(*prepared.item, prepared.text, false);
    }
    return m_pages;
}

} // namespace

int compareDigitAware(const QString &a, const QString &b)
{
    int i = 0;
    int j = 0;
    while (i < a.size() && j < b.size()) {
        if (a.at(i).isDigit() && b.at(j).isDigit()) {
            const int ie = digitRunEnd(a, i);
            const int je = digitRunEnd(b, j);
            // Compare the runs as numbers without converting: skip leading zeros, then the
            // longer run is larger, then the first differing digit decides.
            int ia = i;
            int jb = j;
            // Stops one short of the run's end so a run of zeros keeps one digit: "007" and "7"
            // both compare as "7".
            while (ia < ie - 1 && a.at(ia) == QLatin1Char('0'))
                ++ia;
            while (jb < je - 1 && b.at(jb) == QLatin1Char('0'))
                ++jb;
            // E.g. "X_9" against "X_10": runs "9" and "10" have lengths 1 and 2, giving -1, so
            // "X_9" sorts first.
            if (ie - ia != je - jb)
                return (ie - ia) - (je - jb);
            for (; ia < ie; ++ia, ++jb) {
                if (a.at(ia) != b.at(jb))
                    return a.at(ia).unicode() - b.at(jb).unicode();
            }
            i = ie;
            j = je;
            continue;
        }
        const QChar ca = a.at(i).toCaseFolded();
        const QChar cb = b.at(j).toCaseFolded();
        if (ca != cb)
            return ca.unicode() - cb.unicode();
        ++i;
        ++j;
    }
    // When one string ends, the one with more left over is larger; runs differing only in leading
    // zeros ("07", "7") compare equal.
    return (a.size() - i) - (b.size() - j);
}

PreparedReport layoutReport(std::shared_ptr<const ReportTemplate> source,
                            const ReportData &data,
                            const PageSetup &page,
                            const QString &fileName)
{
    PreparedReport report;
    report.page = page;
    // Layout keeps a reference to report.page, so the setup is stored first; report.source then
    // keeps the template, and with it every PreparedItem::item, alive.
    Layout layout(*source, data, report.page, fileName);
    report.pages = layout.run();
    report.source = std::move(source);
    return report;
}

} // namespace report
