/*
 * Draws prepared report pages onto any QPainter device and writes them out as PDF or image files.
 * PageRenderer keeps a reference to one report and caches across pages: fonts by item and point
 * size, shaped lines by font, and pictures by item. A renderer reused for all pages of an output
 * therefore shapes each distinct line only once. render paints in three passes, pictures then
 * strokes grouped by pen width then text, inside save/restore with one scale from reference pixels
 * to device dots. The writers build a device and a renderer and loop over the pages; file output
 * goes through QSaveFile and throws Error on failure.
 */
#include "platform/report/reportrender.h"

#include "platform/error.h"
#include "platform/report/reportfit.h"

#include <QDir>
#include <QFileInfo>
#include <QGlyphRun>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextLayout>

namespace report {

// Only a reference to the report is kept, so the report must outlive the renderer.
PageRenderer::PageRenderer(const PreparedReport &report, double dotsPerMm)
    : m_report(report)
    , m_dotsPerMm(dotsPerMm)
{
}

// Two-level cache: (item, point size) maps to an index in m_fonts, and m_fonts holds one entry per
// distinct style and size. Items that share both get the same index, and indexes stay valid
// because entries are only appended.
int PageRenderer::fontFor(const ReportItem *item, double pointSize)
{
    const auto key = qMakePair(item, pointSize);
    auto it = m_fontOfItem.find(key);
    if (it != m_fontOfItem.end())
        return *it;
    int index = 0;
    while (index < m_fonts.size()
           && (m_fonts.at(index).style != item->font || m_fonts.at(index).pointSize != pointSize))
        ++index;
    if (index == m_fonts.size())
        m_fonts.append({item->font, pointSize, printFont(item->font, pointSize)});
    m_fontOfItem.insert(key, index);
    return index;
}

// Shapes a line once per (font, text) pair into glyph runs plus its ascent; later calls return the
// stored result.
const PageRenderer::ShapedLine &PageRenderer::shaped(int font, const QString &line)
{
    const auto key = qMakePair(font, line);
    auto it = m_shaped.find(key);
    if (it == m_shaped.end()) {
        QTextLayout layout(line, m_fonts.at(font).font);
        layout.beginLayout();
        QTextLine textLine = layout.createLine();
        textLine.setLineWidth(1e6); // one line, however long
        layout.endLayout();
        it = m_shaped.insert(key, {layout.glyphRuns(), textLine.ascent()});
    }
    return *it;
}

// Each item's picture is produced once; a null result is stored too, so it is not requested again
// for later pages.
const QImage &PageRenderer::pictureFor(const ReportItem *item)
{
    auto it = m_pictures.find(item);
    if (it == m_pictures.end())
        it = m_pictures.insert(item, item->picture());
    return *it;
}

void PageRenderer::render(QPainter &painter, int pageIndex)
{
    // An index outside the report draws nothing.
    if (pageIndex < 0 || pageIndex >= m_report.pages.size())
        return;
    const QVector<PreparedItem> &items = m_report.pages.at(pageIndex).items;
    // Everything is drawn in reference pixels, where the layout measured the texts.
    constexpr double r = referenceDotsPerMm;
    // scale converts reference pixels to device dots; when it is exactly 1 no transform is
    // applied.
    const double scale = m_dotsPerMm / r;
    const auto toPixels = [](const QRectF &mm) {
        return QRectF(mm.x() * r, mm.y() * r, mm.width() * r, mm.height() * r);
    };
    // save/restore returns the caller's painter state after the scale, brush, pen and font changes
    // made below.
    painter.save();
    if (scale != 1)
        painter.scale(scale, scale);
    painter.setBrush(Qt::NoBrush);

    // Pictures lie beneath the lines and the texts.
    for (const PreparedItem &prepared : items) {
        if (prepared.item->type != ItemType::Picture)
            continue;
        const QImage &image = pictureFor(prepared.item);
        if (image.isNull())
            continue;
        const QRectF box = toPixels(prepared.rect);
        QRectF target = box;
        // The image is scaled to fit inside the box and centred: a 200×100 image in a 50×50 box
        // becomes 50×25, offset by 12.5 from the top.
        if (prepared.item->keepAspect) {
            const QSizeF size = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatio);
            target = QRectF(box.x() + (box.width() - size.width()) / 2,
                            box.y() + (box.height() - size.height()) / 2,
                            size.width(),
                            size.height());
        }
        painter.drawImage(target, image);
    }

    // Lines, frames and borders, gathered by pen width: one call draws all of one width.
    struct Strokes
    {
        double width;
        QVector<QRectF> rects;
        QVector<QLineF> lines;
    };
    QVector<Strokes> strokes;
    // Looks up the group for a width by exact comparison and appends a new group when none
    // matches; the reference stays in use only until the next call.
    const auto strokesOf = [&strokes](double width) -> Strokes & {
        for (Strokes &s : strokes) {
            if (s.width == width)
                return s;
        }
        strokes.append({width, {}, {}});
        return strokes.last();
    };
    for (const PreparedItem &prepared : items) {
        const ReportItem *item = prepared.item;
        const QRectF box = toPixels(prepared.rect);
        switch (item->type) {
        case ItemType::Text:
            // A full border is drawn as one rectangle; partial borders become separate side lines
            // in the same width group.
            if (item->borders == BorderAll) {
                strokesOf(item->lineWidth).rects.append(box);
            } else if (item->borders) {
                QVector<QLineF> &lines = strokesOf(item->lineWidth).lines;
                if (item->borders & BorderLeft)
                    lines.append(QLineF(box.topLeft(), box.bottomLeft()));
                if (item->borders & BorderTop)
                    lines.append(QLineF(box.topLeft(), box.topRight()));
                if (item->borders & BorderRight)
                    lines.append(QLineF(box.topRight(), box.bottomRight()));
                if (item->borders & BorderBottom)
                    lines.append(QLineF(box.bottomLeft(), box.bottomRight()));
            }
            break;
        case ItemType::Line:
            // A line item runs from the top-left to the bottom-right corner of its rectangle.
            strokesOf(item->lineWidth).lines.append(QLineF(box.topLeft(), box.bottomRight()));
            break;
        case ItemType::Rect:
            strokesOf(item->lineWidth).rects.append(box);
            break;
        case ItemType::Picture:
            break;
        }
    }
    QPen pen(Qt::black);
    for (const Strokes &s : std::as_const(strokes)) {
        // Never thinner than one dot of the device.
        pen.setWidthF(qMax(1 / scale, s.width * r));
        painter.setPen(pen);
        if (!s.rects.isEmpty())
            painter.drawRects(s.rects);
        if (!s.lines.isEmpty())
            painter.drawLines(s.lines);
    }

    // The texts, line by line where the layout set them; nothing is clipped. PDF, printers and
    // images take glyphs shaped once; the preview's recorded pictures want the text itself.
    painter.setPen(QPen(Qt::black));
    const bool glyphs
        = painter.paintEngine() && painter.paintEngine()->type() != QPaintEngine::Picture;
    int currentFont = -1;
    for (const PreparedItem &prepared : items) {
        const FittedText &fitted = prepared.fitted;
        if (prepared.item->type != ItemType::Text || fitted.lines.isEmpty())
            continue;
        const int font = fontFor(prepared.item, fitted.pointSize);
        // The font is set only when the index changes between items, not for every line.
        if (font != currentFont) {
            painter.setFont(m_fonts.at(font).font);
            currentFont = font;
        }
        const QRectF area = textArea(*prepared.item, prepared.rect);
        for (int i = 0; i < fitted.lines.size(); ++i) {
            const QString &line = fitted.lines.at(i);
            if (line.isEmpty())
                continue;
            const QPointF origin = fitted.origin(i, area, prepared.item->align);
            // Converts the millimetre origin to reference pixels. Glyph runs are placed relative
            // to the top of the line, so they are drawn at baseline minus ascent to land on the
            // baseline.
            const QPointF baseline(origin.x() * r, origin.y() * r);
            if (!glyphs) {
                painter.drawText(baseline, line);
                continue;
            }
            const ShapedLine &shapedLine = shaped(font, line);
            for (const QGlyphRun &run : shapedLine.runs)
                painter.drawGlyphRun(baseline - QPointF(0, shapedLine.ascent), run);
        }
    }
    painter.restore();
}

// Paints every page into the given device; the device is neither opened nor closed here.
void writePdf(const PreparedReport &report, QIODevice *device)
{
    QPdfWriter writer(device);
    writer.setTitle(report.title());
    writer.setCreator(QStringLiteral("Quenlor"));
    writer.setPageLayout(report.page.pageLayout());
    QPainter painter;
    if (!painter.begin(&writer))
        throw Error(QStringLiteral("无法生成 PDF 文件。"));
    PageRenderer renderer(report, writer.resolution() / 25.4);
    for (int i = 0; i < report.pageCount(); ++i) {
        if (i > 0)
            writer.newPage();
        renderer.render(painter, i);
    }
    painter.end();
}

// QSaveFile writes to a temporary file and replaces the target only on commit. If writePdf throws,
// commit is never reached and any existing file stays as it was.
void writePdf(const PreparedReport &report, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(
            QStringLiteral("无法写入文件 %1：%2").arg(displayFileName(path), file.errorString()));
    writePdf(report, &file);
    if (!file.commit())
        throw Error(
            QStringLiteral("无法写入文件 %1：%2").arg(displayFileName(path), file.errorString()));
}

// The image size is the paper in millimetres times dots per millimetre: 210 mm at 96 dpi is 210 ×
// 3.7795 ≈ 793.7, rounded to 794 pixels. The white fill is needed because a new QImage's pixels
// are not initialised.
QImage renderPageImage(const PreparedReport &report, int pageIndex, int dotsPerInch)
{
    const double dotsPerMm = dotsPerInch / 25.4;
    const QSizeF paper = report.page.paperSize();
    QImage image(qRound(paper.width() * dotsPerMm),
                 qRound(paper.height() * dotsPerMm),
                 QImage::Format_RGB32);
    // Stores the resolution in the image, in dots per metre (millimetres × 1000).
    image.setDotsPerMeterX(qRound(dotsPerMm * 1000));
    image.setDotsPerMeterY(qRound(dotsPerMm * 1000));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    PageRenderer(report, dotsPerMm).render(painter, pageIndex);
    painter.end();
    return image;
}

// A report of one page or none keeps the path. Otherwise pages get numbered names from 1:
// "out/r.png" with 3 pages gives out/r_1.png to out/r_3.png.
QStringList imageFileNames(const PreparedReport &report, const QString &path)
{
    if (report.pageCount() <= 1)
        return {path};
    const QFileInfo info(path);
    QStringList names;
    for (int i = 1; i <= report.pageCount(); ++i)
        names.append(info.dir().filePath(
            QStringLiteral("%1_%2.%3").arg(info.completeBaseName()).arg(i).arg(info.suffix())));
    return names;
}

// Each page is rendered by renderPageImage with its own renderer, so the caches are not shared
// between pages. Files already written stay in place if a later page fails. The names written are
// returned.
QStringList writeImages(const PreparedReport &report,
                        const QString &path,
                        const QByteArray &format,
                        int dotsPerInch)
{
    const QStringList names = imageFileNames(report, path);
    for (int i = 0; i < names.size(); ++i) {
        const QImage image = renderPageImage(report, i, dotsPerInch);
        QSaveFile file(names.at(i));
        if (!file.open(QIODevice::WriteOnly) || !image.save(&file, format.constData(), 90)
            || !file.commit())
            throw Error(QStringLiteral("无法写入文件 %1：%2")
                            .arg(displayFileName(names.at(i)), file.errorString()));
    }
    return names;
}

} // namespace report
