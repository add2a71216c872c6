#pragma once

#include "platform/report/reportlayout.h"

#include <QByteArray>
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QStringList>

class QIODevice;
class QPainter;

// Render: one painter routine for the printer, the preview, PDF files and images.
namespace report {

// Draws the pages of one prepared report. The painter's origin must be the paper's top-left
// corner; `dotsPerMm` is the device's resolution. Fonts and pictures are built once per
// renderer, so keep one for all pages of a run.
class PageRenderer
{
public:
    PageRenderer(const PreparedReport &report, double dotsPerMm);
    void render(QPainter &painter, int pageIndex);

private:
    // A line shaped once and drawn again wherever it comes back: the captions on every page,
    // the values that repeat from line to line.
    struct ShapedLine
    {
        QList<QGlyphRun> runs;
        double ascent = 0;
    };

    // The font's index in m_fonts; items of the same font share one.
    int fontFor(const ReportItem *item, double pointSize);
    const ShapedLine &shaped(int font, const QString &line);
    const QImage &pictureFor(const ReportItem *item);

    struct PrintedFont
    {
        FontStyle style;
        double pointSize;
        QFont font;
    };

    const PreparedReport &m_report;
    double m_dotsPerMm;
    QVector<PrintedFont> m_fonts;
    QHash<QPair<const ReportItem *, double>, int> m_fontOfItem;
    QHash<QPair<int, QString>, ShapedLine> m_shaped;
    QHash<const ReportItem *, QImage> m_pictures;
};

// Writes every page to a PDF with its fonts embedded. The file is replaced only when the
// whole document was written. Throws Error naming the file.
void writePdf(const PreparedReport &report, const QString &path);
void writePdf(const PreparedReport &report, QIODevice *device);

// One page as an image on a white background.
QImage renderPageImage(const PreparedReport &report, int pageIndex, int dotsPerInch);

// Writes the pages as images in `format` ("PNG", "JPEG", "BMP"): a one-page report to `path`
// itself, a longer one to <name>_1.<ext>, <name>_2.<ext>, ... Returns the files written.
// Throws Error naming the file that could not be written.
QStringList writeImages(const PreparedReport &report,
                        const QString &path,
                        const QByteArray &format,
                        int dotsPerInch = 150);
// The files writeImages would write.
QStringList imageFileNames(const PreparedReport &report, const QString &path);

} // namespace report
