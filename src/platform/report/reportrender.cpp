#include "platform/report/reportrender.h"

#include "platform/error.h"
#include "platform/report/reportfit.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace report {

PageRenderer::PageRenderer(const PreparedReport &report, double dotsPerMm)
    : m_report(report)
    , m_dotsPerMm(dotsPerMm)
{
}

const QFont &PageRenderer::fontFor(const ReportItem *item, double pointSize)
{
    const auto key = qMakePair(item, pointSize);
    auto it = m_fonts.find(key);
    if (it == m_fonts.end())
        it = m_fonts.insert(key, printFont(item->font, pointSize));
    return *it;
}

const QImage &PageRenderer::pictureFor(const ReportItem *item)
{
    auto it = m_pictures.find(item);
    if (it == m_pictures.end())
        it = m_pictures.insert(item, item->picture());
    return *it;
}

void PageRenderer::render(QPainter &painter, int pageIndex)
{
    if (pageIndex < 0 || pageIndex >= m_report.pages.size())
        return;
    const double k = m_dotsPerMm;
    painter.save();
    painter.setBrush(Qt::NoBrush);
    QPen pen(Qt::black);
    double currentWidth = -1;
    auto usePen = [&](double widthMm) {
        if (widthMm != currentWidth) {
            currentWidth = widthMm;
            pen.setWidthF(qMax(1.0, widthMm * k));
            painter.setPen(pen);
        }
    };
    QFont currentFont;
    bool fontSet = false;

    for (const PreparedItem &prepared : m_report.pages.at(pageIndex).items) {
        const ReportItem *item = prepared.item;
        const QRectF r(prepared.rect.x() * k,
                       prepared.rect.y() * k,
                       prepared.rect.width() * k,
                       prepared.rect.height() * k);
        switch (item->type) {
        case ItemType::Text: {
            if (item->borders) {
                usePen(item->lineWidth);
                if (item->borders == BorderAll) {
                    painter.drawRect(r);
                } else {
                    if (item->borders & BorderLeft)
                        painter.drawLine(r.topLeft(), r.bottomLeft());
                    if (item->borders & BorderTop)
                        painter.drawLine(r.topLeft(), r.topRight());
                    if (item->borders & BorderRight)
                        painter.drawLine(r.topRight(), r.bottomRight());
                    if (item->borders & BorderBottom)
                        painter.drawLine(r.bottomLeft(), r.bottomRight());
                }
            }
            if (prepared.text.isEmpty())
                break;
            const QFont &font
                = fontFor(item, prepared.pointSize > 0 ? prepared.pointSize : item->font.size);
            if (!fontSet || currentFont != font) {
                painter.setFont(font);
                currentFont = font;
                fontSet = true;
            }
            usePen(item->lineWidth);
            const QRectF area = textArea(*item, prepared.rect);
            // The layout has broken the lines and chosen the size in reference pixels; never
            // clip what it set.
            const QString text
                = prepared.lines.isEmpty() ? prepared.text : prepared.lines.join(QLatin1Char('\n'));
            const double scale = k / referenceDotsPerMm;
            painter.save();
            painter.scale(scale, scale);
            painter.drawText(QRectF(area.x() * referenceDotsPerMm,
                                    area.y() * referenceDotsPerMm,
                                    area.width() * referenceDotsPerMm,
                                    area.height() * referenceDotsPerMm),
                             int(item->align) | Qt::TextDontClip,
                             text);
            painter.restore();
            break;
        }
        case ItemType::Line:
            usePen(item->lineWidth);
            painter.drawLine(r.topLeft(), r.bottomRight());
            break;
        case ItemType::Rect:
            usePen(item->lineWidth);
            painter.drawRect(r);
            break;
        case ItemType::Picture: {
            const QImage &image = pictureFor(item);
            if (image.isNull())
                break;
            QRectF target = r;
            if (item->keepAspect) {
                const QSizeF size = QSizeF(image.size()).scaled(r.size(), Qt::KeepAspectRatio);
                target = QRectF(r.x() + (r.width() - size.width()) / 2,
                                r.y() + (r.height() - size.height()) / 2,
                                size.width(),
                                size.height());
            }
            painter.drawImage(target, image);
            break;
        }
        }
    }
    painter.restore();
}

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

QImage renderPageImage(const PreparedReport &report, int pageIndex, int dotsPerInch)
{
    const double dotsPerMm = dotsPerInch / 25.4;
    const QSizeF paper = report.page.paperSize();
    QImage image(qRound(paper.width() * dotsPerMm),
                 qRound(paper.height() * dotsPerMm),
                 QImage::Format_RGB32);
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
