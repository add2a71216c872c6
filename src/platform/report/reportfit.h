#pragma once

#include "platform/report/reporttemplate.h"

#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

// How a text item's text is set into its box. The layout chooses the lines, the point size and
// where each line stands; the renderer draws exactly those: nothing is cut off at the box's
// edge. A number stays on one line and shrinks until it fits; other text wraps within the box's
// width first, then shrinks, unless its box grows with it.
namespace report {

// The part of an item's rectangle (mm) that its text may fill: a small padding from the sides
// keeps the text off the borders.
QRectF textArea(const ReportItem &item, const QRectF &rect);

// What a box that grows with its text keeps free above and below the text (mm).
double growPadding();

// Text that must never be broken across lines: numbers, amounts, dates, telephones.
bool printsOnOneLine(const QString &text);

// Text is laid out in the pixels of one fine reference resolution, whatever the device: the
// renderer scales the painter to it, so the screen, the printer and a PDF place every glyph
// where the layout measured it.
constexpr double referenceDotsPerMm = 1200 / 25.4;

// The font an item prints in at a point size, sized in reference pixels, without hinting.
QFont printFont(const FontStyle &fontSpec, double pointSize);

struct FittedText
{
    double pointSize = 0;   // at most the item's own size
    QStringList lines;      // the text as printed, one entry per line
    QVector<double> widths; // mm, the advance of each line
    double ascent = 0;      // mm, from a line's top to its baseline
    double descent = 0;     // mm, from a line's baseline to its bottom
    double lineHeight = 0;  // mm, from one line's top to the next one's

    // The space the lines take (mm): the widest line, and the lines' height.
    double width() const;
    double height() const;
    // Where line `index` starts, on its baseline, when the lines are set into `area` (mm) as
    // `align` says.
    QPointF origin(int index, const QRectF &area, Qt::Alignment align) const;
};

// Measures text in mm with the metrics the layout uses. Keep one for a whole layout: it holds
// the glyph advances and the widths it has measured, per font.
class TextFitter
{
public:
    TextFitter();
    ~TextFitter();
    TextFitter(const TextFitter &) = delete;
    TextFitter &operator=(const TextFitter &) = delete;

    // The largest size up to the font's own at which the text fits `area` (mm). Text that does
    // not fit even at the smallest size prints at that size, whole, past the box. An area of
    // unbounded height (growing boxes) keeps the font's own size unless a number is too wide.
    FittedText fit(const FontStyle &font, const QString &text, const QSizeF &area);
    // The space the lines take at a point size (mm): the widest line, and the lines' height.
    QSizeF measure(const FontStyle &font, double pointSize, const QStringList &lines);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace report
