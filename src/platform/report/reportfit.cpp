#include "platform/report/reportfit.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QTextLayout>
#include <QTextOption>

namespace report {
namespace {

constexpr double textPadding = 0.5; // mm between a text and its box's sides
constexpr double smallestSize = 3;  // points; below this a text is no longer legible
// Widths are measured on one device and printed on others; this much of the width stays free.
constexpr double widthReserve = 0.01;
constexpr double pointsPerMm = 72 / 25.4;

double pixelsToMm(double pixels)
{
    return pixels / referenceDotsPerMm;
}

double mmToPixels(double mm)
{
    return mm * referenceDotsPerMm;
}

QString fontKey(const FontSpec &fontSpec, double pointSize)
{
    return QStringLiteral("%1|%2|%3%4%5")
        .arg(fontSpec.family)
        .arg(pointSize, 0, 'f', 3)
        .arg(int(fontSpec.bold))
        .arg(int(fontSpec.italic))
        .arg(int(fontSpec.underline));
}

// Characters a number is written with; a line break between two of them splits the number.
bool isNumberChar(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.')
           || c == QLatin1Char(',');
}

} // namespace

QRectF textArea(const ReportItem &item, const QRectF &rect)
{
    const double pad = rect.width() > 4 * textPadding ? textPadding : 0;
    const double vpad
        = (item.align & (Qt::AlignTop | Qt::AlignBottom)) && rect.height() > 4 * textPadding
              ? textPadding / 2
              : 0;
    return rect.adjusted(pad, vpad, -pad, -vpad);
}

bool printsOnOneLine(const QString &text)
{
    static const QString numberSigns = QStringLiteral("+-.,:/%()¥$ ");
    bool digits = false;
    for (QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits = true;
        else if (!numberSigns.contains(c))
            return false;
    }
    return digits;
}

QFont printFont(const FontSpec &fontSpec, double pointSize)
{
    QFont font(fontSpec.family);
    font.setPixelSize(qMax(1, qRound(pointSize / pointsPerMm * referenceDotsPerMm)));
    font.setBold(fontSpec.bold);
    font.setItalic(fontSpec.italic);
    font.setUnderline(fontSpec.underline);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

struct TextFitter::Private
{
    QImage device{1, 1, QImage::Format_RGB32};
    QHash<QString, QFont> fonts;

    Private()
    {
        const int dotsPerMeter = qRound(referenceDotsPerMm * 1000);
        device.setDotsPerMeterX(dotsPerMeter);
        device.setDotsPerMeterY(dotsPerMeter);
    }

    const QFont &font(const FontSpec &fontSpec, double pointSize)
    {
        const QString key = fontKey(fontSpec, pointSize);
        auto it = fonts.find(key);
        if (it == fonts.end())
            it = fonts.insert(key, printFont(fontSpec, pointSize));
        return *it;
    }

    // Breaks each paragraph at word boundaries, or anywhere in a run too long for the width.
    // `splitsNumber` tells whether a break fell inside a run of digits.
    QStringList
    wrap(const QFont &font, const QStringList &paragraphs, double widthPx, bool *splitsNumber)
    {
        *splitsNumber = false;
        QStringList lines;
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        for (const QString &paragraph : paragraphs) {
            if (paragraph.isEmpty()) {
                lines.append(QString());
                continue;
            }
            QTextLayout layout(paragraph, font, &device);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(widthPx);
                const int start = line.textStart();
                if (start > 0 && isNumberChar(paragraph.at(start - 1))
                    && isNumberChar(paragraph.at(start)))
                    *splitsNumber = true;
                QString text = paragraph.mid(start, line.textLength());
                while (text.endsWith(QLatin1Char(' ')))
                    text.chop(1);
                lines.append(text);
            }
            layout.endLayout();
        }
        return lines;
    }
};

TextFitter::TextFitter()
    : d(std::make_unique<Private>())
{
}

TextFitter::~TextFitter() = default;

QSizeF TextFitter::measure(const FontSpec &fontSpec, double pointSize, const QStringList &lines)
{
    const QFontMetricsF metrics(d->font(fontSpec, pointSize), &d->device);
    double width = 0;
    for (const QString &line : lines)
        width = qMax(width, metrics.horizontalAdvance(line));
    const int n = int(lines.size());
    const double height
        = n == 0 ? 0 : n * metrics.height() + (n - 1) * qMax(0.0, metrics.leading());
    return {pixelsToMm(width), pixelsToMm(height)};
}

FittedText TextFitter::fit(const FontSpec &fontSpec, const QString &text, const QSizeF &area)
{
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList paragraphs = normalized.split(QLatin1Char('\n'));
    const bool oneLine = printsOnOneLine(normalized);
    const double room = area.width() * (1 - widthReserve);

    // A number within a text stays whole on its line, as a number of its own does.
    const auto attempt = [&](double pointSize, FittedText &fitted) {
        fitted.pointSize = pointSize;
        bool splitsNumber = false;
        fitted.lines
            = oneLine
                  ? paragraphs
                  : d->wrap(
                      d->font(fontSpec, pointSize), paragraphs, mmToPixels(room), &splitsNumber);
        const QSizeF size = measure(fontSpec, pointSize, fitted.lines);
        return !splitsNumber && size.width() <= room + 1e-9
               && size.height() <= area.height() + 1e-9;
    };

    FittedText best;
    if (attempt(fontSpec.size, best) || fontSpec.size <= smallestSize)
        return best;
    // The largest size that fits, to a twentieth of a point.
    double low = smallestSize;
    double high = fontSpec.size;
    if (!attempt(low, best))
        return best;
    while (high - low > 0.05) {
        const double middle = (low + high) / 2;
        FittedText candidate;
        if (attempt(middle, candidate)) {
            low = middle;
            best = candidate;
        } else {
            high = middle;
        }
    }
    return best;
}

} // namespace report
