#pragma once

#include "platform/report/reportdata.h"
#include "platform/report/reportfit.h"
#include "platform/report/reporttemplate.h"

#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

// Prepare: turns a template and its rows into pages of positioned items.
namespace report {

struct PreparedItem
{
    const ReportItem *item = nullptr; // style and kind; owned by PreparedReport::source
    QRectF rect;                      // mm from the paper's top-left corner
    QString text;                     // text items: the final text
    FittedText fitted;                // text items: its size and lines as printed
};

} // namespace report

// A page's items grow by thousands; moved in memory whole, they need no copy when it grows.
Q_DECLARE_TYPEINFO(report::PreparedItem, Q_RELOCATABLE_TYPE);

namespace report {

struct PreparedPage
{
    QVector<PreparedItem> items;
    QStringList keys; // the link field of the master rows printed on this page, in order
};

struct PreparedReport
{
    std::shared_ptr<const ReportTemplate> source;
    PageSetup page;
    QVector<PreparedPage> pages;

    int pageCount() const { return int(pages.size()); }
    QString title() const { return source ? source->title : QString(); }
};

// Lays out the pages: page header and footer on every page; in a list, each master row's
// group header, its detail rows and its group footer, the group header repeated on every page
// the group runs onto. A group header starts a page together with its first line, and the group
// footer with the last line, so that no page shows the group header without a line; a footer
// that no page can hold with its last line goes alone, without the group header. In a form
// report, one form per master row and per `slotCount` detail rows;
// a slot without a detail row prints nothing. Every text is set into its box whole: see
// TextFitter.
// A text item that grows takes the height its wrapped text needs at its own size; whatever lies
// below its bottom edge in the same band (or form, later slots included) moves down by as much,
// and what reaches across that edge (the other cells of its row, a frame) stretches with it.
// The band takes the added height, and the page breaks before a band that no longer fits.
// Page footers and texts with [PAGE] or [PAGES] never grow.
// Master rows are printed in the digit-aware order of the link field (X_9 before X_10), detail
// rows in the order their dataset gives. There is always at least one page.
// `page` may differ from the template's own (the preview's page setup). Throws Error naming
// `fileName` when the template reads a field the data does not have.
PreparedReport layoutReport(std::shared_ptr<const ReportTemplate> source,
                            const ReportData &data,
                            const PageSetup &page,
                            const QString &fileName);

// Compares text with runs of digits taken as numbers: "X_9" < "X_10"; other characters
// compare without regard to case. Returns <0, 0 or >0.
int compareDigitAware(const QString &a, const QString &b);

} // namespace report
