#include "platform/report/reportfit.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <string>
#include <vector>

namespace report {
namespace {

constexpr double textPadding = 0.5; // mm between a text and its box's sides
constexpr double smallestSize = 3;  // points; below this a text is no longer legible
// Widths are measured on one device and printed on others; this much of the width stays free.
constexpr double widthReserve = 0.01;
constexpr double pointsPerMm = 72 / 25.4;
// Glyphs are measured once per font at this pixel size; without hinting every other size is
// the same outline scaled, so its advances are these scaled.
constexpr int measuringPixels = 1000;

int pixelSize(double pointSize)
{
    return qMax(1, qRound(pointSize / pointsPerMm * referenceDotsPerMm));
}

// How many mm one measuring pixel is at a point size.
double mmPerMeasuringPixel(double pointSize)
{
    return double(pixelSize(pointSize)) / measuringPixels / referenceDotsPerMm;
}

// Characters a number is written with; a line break between two of them splits the number.
bool isNumberChar(char32_t c)
{
    return (c >= '0' && c <= '9') || c == '.' || c == ',';
}

bool isSpace(char32_t c)
{
    return c == ' ' || c == 0x3000;
}

// Chinese, Japanese and full-width characters: a line may break before or after each of them.
bool isWide(char32_t c)
{
    return c >= 0x2E80;
}

// Punctuation that never starts a line, and punctuation that never ends one.
bool closesPhrase(char32_t c)
{
    static const std::u32string closing = U"，。、；：？！）》」』】〉〕｝％…～,.;:?!)]}%";
    return closing.find(c) != std::u32string::npos;
}

bool opensPhrase(char32_t c)
{
    static const std::u32string opening = U"（《「『【〈〔｛￥([{¥$";
    return opening.find(c) != std::u32string::npos;
}

bool breaksBefore(char32_t previous, char32_t c)
{
    if (isSpace(c))
        return false;
    if (isSpace(previous))
        return true;
    return (isWide(previous) || isWide(c)) && !closesPhrase(c) && !opensPhrase(previous);
}

// Text whose width is the sum of its glyphs' advances: digits, the signs of numbers and dates,
// and wide characters never kern with one another. Latin letters may.
bool addsUp(QStringView text)
{
    static const QString plain = QStringLiteral("0123456789 .,-:/%+()¥$#*_=");
    for (QChar c : text) {
        if (c.isSurrogate() || (c.unicode() < 0x2E80 && !plain.contains(c)))
            return false;
    }
    return true;
}

QFont measuringFont(const FontStyle &style)
{
    QFont font = printFont(style, 0);
    font.setPixelSize(measuringPixels);
    return font;
}

// One font's glyph advances and line metrics, in measuring pixels.
class Face
{
public:
    Face(const FontStyle &style, QPaintDevice *device)
        : m_metrics(measuringFont(style), device)
        , m_family(style.family)
        , m_bold(style.bold)
        , m_italic(style.italic)
        , m_basic(0x10000, -1)
    {
        m_ascent = m_metrics.ascent();
        m_descent = m_metrics.descent();
        m_leading = qMax(0.0, m_metrics.leading());
    }

    bool is(const FontStyle &style) const
    {
        return style.bold == m_bold && style.italic == m_italic && style.family == m_family;
    }

    double advance(char32_t c)
    {
        if (c < 0x10000) {
            float &known = m_basic[c];
            if (known < 0)
                known = float(m_metrics.horizontalAdvance(QChar(char16_t(c))));
            return known;
        }
        auto it = m_others.find(c);
        if (it == m_others.end())
            it = m_others.insert(c, m_metrics.horizontalAdvance(QString::fromUcs4(&c, 1)));
        return *it;
    }

    // The exact width of a line as the painter sets it, given the sum of its advances.
    double width(const QString &line, double summed)
    {
        return addsUp(line) ? summed : shaped(line);
    }

    double width(const QString &line)
    {
        if (!addsUp(line))
            return shaped(line);
        double summed = 0;
        for (QChar c : line)
            summed += advance(c.unicode());
        return summed;
    }

    double ascent() const { return m_ascent; }
    double descent() const { return m_descent; }
    double leading() const { return m_leading; }

private:
    double shaped(const QString &line)
    {
        auto it = m_shaped.find(line);
        if (it == m_shaped.end())
            it = m_shaped.insert(line, m_metrics.horizontalAdvance(line));
        return *it;
    }

    QFontMetricsF m_metrics;
    QString m_family;
    bool m_bold;
    bool m_italic;
    std::vector<float> m_basic; // by code point; negative until measured
    QHash<char32_t, double> m_others;
    QHash<QString, double> m_shaped;
    double m_ascent = 0;
    double m_descent = 0;
    double m_leading = 0;
};

// A paragraph split into characters, with the advance of each and the running sums.
struct Paragraph
{
    QString text;
    QVector<char32_t> chars;
    QVector<int> offsets; // where each character starts in `text`; one more at the end
    QVector<double> sums; // advance of the characters before each; one more at the end

    Paragraph(const QString &paragraph, Face &face)
        : text(paragraph)
    {
        chars.reserve(text.size());
        offsets.reserve(text.size() + 1);
        sums.reserve(text.size() + 1);
        sums.append(0);
        for (int i = 0; i < text.size();) {
            char32_t c = text.at(i).unicode();
            int length = 1;
            if (text.at(i).isHighSurrogate() && i + 1 < text.size()
                && text.at(i + 1).isLowSurrogate()) {
                c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
                length = 2;
            }
            chars.append(c);
            offsets.append(i);
            sums.append(sums.last() + face.advance(c));
            i += length;
        }
        offsets.append(int(text.size()));
    }

    int size() const { return int(chars.size()); }
    double width(int from, int to) const { return sums.at(to) - sums.at(from); }
    QString line(int from, int to) const
    {
        return text.mid(offsets.at(from), offsets.at(to) - offsets.at(from));
    }
};

struct Lines
{
    QStringList texts;
    QVector<double> widths; // measuring pixels
    bool splitsNumber = false;
};

// Breaks a paragraph at the last opportunity that keeps each line within `room` (measuring
// pixels): after a space, beside a wide character; a run too long for a line breaks anywhere.
void wrap(const Paragraph &p, double room, Face &face, Lines &out)
{
    auto addLine = [&](int from, int to) {
        while (to > from && isSpace(p.chars.at(to - 1)))
            --to;
        const QString line = p.line(from, to);
        out.texts.append(line);
        out.widths.append(face.width(line, p.width(from, to)));
    };
    int start = 0;
    int lastBreak = -1; // where the current line could end and the next begin
    for (int i = 0; i < p.size(); ++i) {
        if (i > start && breaksBefore(p.chars.at(i - 1), p.chars.at(i)))
            lastBreak = i;
        // Spaces hang past the end of a line.
        if (isSpace(p.chars.at(i)))
            continue;
        while (i > start && p.width(start, i + 1) > room) {
            const int end = lastBreak > start ? lastBreak : i;
            if (end == i && isNumberChar(p.chars.at(i - 1)) && isNumberChar(p.chars.at(i)))
                out.splitsNumber = true;
            addLine(start, end);
            start = end;
            lastBreak = -1;
            for (int j = start + 1; j <= i; ++j) {
                if (breaksBefore(p.chars.at(j - 1), p.chars.at(j)))
                    lastBreak = j;
            }
        }
    }
    addLine(start, p.size());
}

QStringList paragraphsOf(const QString &text)
{
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return normalized.split(QLatin1Char('\n'));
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

double growPadding()
{
    return textPadding / 2;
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

QFont printFont(const FontStyle &fontSpec, double pointSize)
{
    QFont font(fontSpec.family);
    font.setPixelSize(pixelSize(pointSize));
    font.setBold(fontSpec.bold);
    font.setItalic(fontSpec.italic);
    font.setUnderline(fontSpec.underline);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

double FittedText::width() const
{
    double result = 0;
    for (double w : widths)
        result = qMax(result, w);
    return result;
}

double FittedText::height() const
{
    const int n = int(lines.size());
    return n == 0 ? 0 : (n - 1) * lineHeight + ascent + descent;
}

QPointF FittedText::origin(int index, const QRectF &area, Qt::Alignment align) const
{
    double top = area.top();
    if (align & Qt::AlignBottom)
        top = area.bottom() - height();
    else if (!(align & Qt::AlignTop))
        top = area.top() + (area.height() - height()) / 2;
    const double width = widths.value(index);
    double left = area.left();
    if (align & Qt::AlignRight)
        left = area.right() - width;
    else if (align & Qt::AlignHCenter)
        left = area.left() + (area.width() - width) / 2;
    return {left, top + index * lineHeight + ascent};
}

struct TextFitter::Private
{
    QImage device{1, 1, QImage::Format_RGB32};
    std::vector<std::unique_ptr<Face>> faces;

    Private()
    {
        const int dotsPerMeter = qRound(referenceDotsPerMm * 1000);
        device.setDotsPerMeterX(dotsPerMeter);
        device.setDotsPerMeterY(dotsPerMeter);
    }

    Face &face(const FontStyle &style)
    {
        for (const auto &face : faces) {
            if (face->is(style))
                return *face;
        }
        faces.push_back(std::make_unique<Face>(style, &device));
        return *faces.back();
    }

    // The lines' metrics at a point size, in mm.
    static void setSize(FittedText &fitted, const Face &face, double pointSize)
    {
        const double scale = mmPerMeasuringPixel(pointSize);
        fitted.pointSize = pointSize;
        fitted.ascent = face.ascent() * scale;
        fitted.descent = face.descent() * scale;
        fitted.lineHeight = (face.ascent() + face.descent() + face.leading()) * scale;
        for (double &width : fitted.widths)
            width *= scale;
    }
};

TextFitter::TextFitter()
    : d(std::make_unique<Private>())
{
}

TextFitter::~TextFitter() = default;

QSizeF TextFitter::measure(const FontStyle &fontSpec, double pointSize, const QStringList &lines)
{
    Face &face = d->face(fontSpec);
    FittedText fitted;
    fitted.lines = lines;
    for (const QString &line : lines)
        fitted.widths.append(face.width(line));
    Private::setSize(fitted, face, pointSize);
    return {fitted.width(), fitted.height()};
}

FittedText TextFitter::fit(const FontStyle &fontSpec, const QString &text, const QSizeF &area)
{
    Face &face = d->face(fontSpec);
    const double room = area.width() * (1 - widthReserve);
    const auto fits = [&](const FittedText &fitted) {
        return fitted.width() <= room + 1e-9 && fitted.height() <= area.height() + 1e-9;
    };
    // Most texts fit one line at their own size: nothing to break.
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'))) {
        FittedText whole;
        whole.lines.append(text);
        whole.widths.append(face.width(text));
        Private::setSize(whole, face, fontSpec.size);
        if (fits(whole))
            return whole;
    }

    const QStringList texts = paragraphsOf(text);
    const bool oneLine = printsOnOneLine(text);
    QVector<Paragraph> paragraphs;
    Lines unbroken;
    for (const QString &paragraph : texts) {
        paragraphs.append(Paragraph(paragraph, face));
        if (oneLine) {
            const Paragraph &p = paragraphs.last();
            unbroken.texts.append(paragraph);
            unbroken.widths.append(face.width(paragraph, p.width(0, p.size())));
        }
    }

    // A number within a text stays whole on its line, as a number of its own does.
    const auto attempt = [&](double pointSize, FittedText &fitted) {
        const double scale = mmPerMeasuringPixel(pointSize);
        Lines lines;
        if (oneLine) {
            lines = unbroken;
        } else {
            for (const Paragraph &p : std::as_const(paragraphs))
                wrap(p, room / scale, face, lines);
        }
        fitted.lines = lines.texts;
        fitted.widths = lines.widths;
        Private::setSize(fitted, face, pointSize);
        return !lines.splitsNumber && fits(fitted);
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
