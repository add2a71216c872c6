#include "platform/report/reportlayout.h"

#include "platform/error.h"
#include "platform/report/reportfit.h"
#include "platform/report/reportformat.h"
#include "platform/text/conversions.h"

#include <QDate>
#include <QHash>
#include <algorithm>

namespace report {
namespace {

// Stands for [PAGES] until the page count is known.
const QChar pagesMarker(0xE000);
constexpr double tolerance = 1e-6;

int digitRunEnd(const QString &s, int i)
{
    while (i < s.size() && s.at(i).isDigit())
        ++i;
    return i;
}

class Layout
{
public:
    Layout(const ReportTemplate &t, const ReportData &data, const PageSetup &page, QString fileName)
        : m_template(t)
        , m_page(page)
        , m_fileName(std::move(fileName))
        , m_today(dateToText(QDate::currentDate()))
    {
        bind(data);
        compile();
    }

    QVector<PreparedPage> run();

private:
    struct Part
    {
        TextPart::Kind kind = TextPart::Literal;
        QString literal;
        int source = 0; // 0 master, 1 detail
        int column = -1;
        FieldType type = FieldType::Text;
    };
    struct Compiled
    {
        QVector<Part> parts;
        bool literal = true; // the text never changes
        bool pages = false;
    };

    void bind(const ReportData &data);
    void compile();
    QString evaluate(const ReportItem &item, const Compiled &c, int master, int detail) const;
    QVector<int> masterOrder() const;
    QVector<int> detailRows(int master) const;

    void startPage(int master);
    void finishPage();
    void ensureSpace(double height, int master, bool repeatGroupHeader);
    void place(const ReportBand *band, int master, int detail, double top, bool slotItems);
    void placeBand(const ReportBand *band, int master, int detail);
    void runList(const QVector<int> &order);
    void runForms(const QVector<int> &order);
    void fitTexts();

    const ReportTemplate &m_template;
    const PageSetup &m_page;
    QString m_fileName;
    QString m_today;
    const DatasetRows *m_master = nullptr;
    const DatasetRows *m_detail = nullptr;
    int m_masterLink = -1;
    QHash<QString, QVector<int>> m_detailByKey;
    QHash<const ReportItem *, Compiled> m_compiled;

    QVector<PreparedPage> m_pages;
    QVector<QPair<int, int>> m_pendingPages; // (page, item) still showing the marker
    bool m_pageOpen = false;
    bool m_pageHasBody = false;
    int m_pageMaster = -1;
    double m_y = 0;
    double m_bodyBottom = 0;
};

void Layout::bind(const ReportData &data)
{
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
        m_masterLink = m_master->fieldIndex(m_template.link);
        const int detailLink = m_detail->fieldIndex(m_template.link);
        if (m_masterLink < 0 || detailLink < 0)
            throw Error(QStringLiteral("报表模板 %1 有误：关联字段 %2 不在数据集 %3 中。")
                            .arg(m_fileName,
                                 m_template.link,
                                 m_masterLink < 0 ? m_master->name : m_detail->name));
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
            if (item.type != ItemType::Text)
                continue;
            Compiled c;
            for (const TextPart &tp : parseText(item.text)) {
                Part part;
                part.kind = tp.kind;
                part.literal = tp.text;
                if (tp.kind == TextPart::Field) {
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
                if (tp.kind == TextPart::Pages)
                    c.pages = true;
                c.parts.append(part);
            }
            m_compiled.insert(&item, c);
        }
    }
}

QString Layout::evaluate(const ReportItem &item, const Compiled &c, int master, int detail) const
{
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
            if (row >= 0)
                text += formatValue(rows->rows.at(row).at(part.column), part.type, item.format);
            break;
        }
        case TextPart::Page:
            text += QString::number(m_pages.size());
            break;
        case TextPart::Pages:
            text += pagesMarker;
            break;
        case TextPart::Date:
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
    return m_detailByKey.value(
        m_master->rows.at(master).at(m_masterLink).toString().toCaseFolded());
}

void Layout::startPage(int master)
{
    m_pages.append(PreparedPage());
    m_pageOpen = true;
    m_pageHasBody = false;
    m_pageMaster = master;
    m_y = m_page.margins.top();
    const ReportBand *footer = m_template.band(BandType::PageFooter);
    m_bodyBottom
        = m_page.paperSize().height() - m_page.margins.bottom() - (footer ? footer->height : 0);
    if (const ReportBand *header = m_template.band(BandType::PageHeader))
        placeBand(header, master, -1);
}

void Layout::finishPage()
{
    if (!m_pageOpen)
        return;
    if (const ReportBand *footer = m_template.band(BandType::PageFooter))
        place(footer, m_pageMaster, -1, m_bodyBottom, false);
    m_pageOpen = false;
}

void Layout::ensureSpace(double height, int master, bool repeatGroupHeader)
{
    if (!m_pageOpen) {
        startPage(master);
    } else if (m_pageHasBody && m_y + height > m_bodyBottom + tolerance) {
        finishPage();
        startPage(master);
    } else {
        return;
    }
    const ReportBand *groupHeader = m_template.band(BandType::GroupHeader);
    if (repeatGroupHeader && groupHeader) {
        const QVector<int> rows = detailRows(master);
        placeBand(groupHeader, master, rows.isEmpty() ? -1 : rows.first());
    }
}

void Layout::place(const ReportBand *band, int master, int detail, double top, bool slotItems)
{
    PreparedPage &page = m_pages.last();
    const double left = m_page.margins.left();
    if (master >= 0 && m_masterLink >= 0) {
        const QString key = m_master->rows.at(master).at(m_masterLink).toString();
        if (!page.keys.contains(key))
            page.keys.append(key);
    }
    // A slot without its line stays blank: no captions under an empty line.
    if (slotItems && detail < 0)
        return;
    for (const ReportItem &item : band->items) {
        if (item.slot != slotItems)
            continue;
        PreparedItem prepared;
        prepared.item = &item;
        prepared.rect = item.rect.translated(left, top);
        if (item.type == ItemType::Text) {
            const Compiled &c = m_compiled[&item];
            prepared.text = evaluate(item, c, master, detail);
            if (c.pages)
                m_pendingPages.append({int(m_pages.size()) - 1, int(page.items.size())});
        }
        page.items.append(std::move(prepared));
    }
}

// Places a band at the cursor and moves the cursor below it.
void Layout::placeBand(const ReportBand *band, int master, int detail)
{
    place(band, master, detail, m_y, false);
    m_y += band->height;
}

void Layout::runList(const QVector<int> &order)
{
    const ReportBand *groupHeader = m_template.band(BandType::GroupHeader);
    const ReportBand *detailBand = m_template.band(BandType::Detail);
    const ReportBand *groupFooter = m_template.band(BandType::GroupFooter);
    for (int master : order) {
        const QVector<int> rows = m_detail ? detailRows(master) : QVector<int>{-1};
        const int first = rows.isEmpty() ? -1 : rows.first();
        if (groupHeader) {
            if (groupHeader->newPage && m_pageOpen && m_pageHasBody) {
                finishPage();
                startPage(master);
            }
            // Keep the header together with its first line.
            const double firstLine = detailBand && !rows.isEmpty() ? detailBand->height : 0;
            ensureSpace(groupHeader->height + firstLine, master, false);
            placeBand(groupHeader, master, first);
            m_pageHasBody = true;
        }
        if (detailBand) {
            for (int detail : rows) {
                ensureSpace(detailBand->height, master, true);
                placeBand(detailBand, master, detail);
                m_pageHasBody = true;
            }
        }
        if (groupFooter) {
            ensureSpace(groupFooter->height, master, true);
            placeBand(groupFooter, master, first);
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
        if (perForm <= 0 || rows.isEmpty()) {
            chunks.append(rows);
        } else {
            for (int i = 0; i < rows.size(); i += perForm)
                chunks.append(rows.mid(i, perForm));
        }
        for (const QVector<int> &chunk : chunks) {
            if (form->newPage && m_pageOpen && m_pageHasBody) {
                finishPage();
                startPage(master);
            }
            ensureSpace(form->height, master, false);
            place(form, master, chunk.isEmpty() ? -1 : chunk.first(), m_y, false);
            for (int s = 0; s < perForm; ++s) {
                const int detail = s < chunk.size() ? chunk.at(s) : -1;
                place(form, master, detail, m_y + form->slotTop + s * form->slotHeight, true);
            }
            m_y += form->height;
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
    if (m_pages.isEmpty())
        startPage(order.isEmpty() ? -1 : order.first());
    finishPage();

    const QString total = QString::number(m_pages.size());
    for (const auto &[page, item] : m_pendingPages)
        m_pages[page].items[item].text.replace(pagesMarker, total);
    fitTexts();
    return m_pages;
}

// Runs once the texts are final ([PAGES] is only known at the end).
void Layout::fitTexts()
{
    TextFitter fitter;
    // Captions and repeated values come back on every page and line: each is measured once.
    QHash<QPair<const ReportItem *, QString>, FittedText> fitted;
    for (PreparedPage &page : m_pages) {
        for (PreparedItem &prepared : page.items) {
            if (prepared.item->type != ItemType::Text || prepared.text.isEmpty())
                continue;
            const auto key = qMakePair(prepared.item, prepared.text);
            auto it = fitted.find(key);
            if (it == fitted.end()) {
                const QRectF area = textArea(*prepared.item, prepared.rect);
                it = fitted.insert(key,
                                   fitter.fit(prepared.item->font, prepared.text, area.size()));
            }
            prepared.pointSize = it->pointSize;
            prepared.lines = it->lines;
        }
    }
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
            while (ia < ie - 1 && a.at(ia) == QLatin1Char('0'))
                ++ia;
            while (jb < je - 1 && b.at(jb) == QLatin1Char('0'))
                ++jb;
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
    return (a.size() - i) - (b.size() - j);
}

PreparedReport layoutReport(std::shared_ptr<const ReportTemplate> source,
                            const ReportData &data,
                            const PageSetup &page,
                            const QString &fileName)
{
    PreparedReport report;
    report.page = page;
    Layout layout(*source, data, report.page, fileName);
    report.pages = layout.run();
    report.source = std::move(source);
    return report;
}

} // namespace report
