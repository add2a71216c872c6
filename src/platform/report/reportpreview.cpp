/*
 * Shows a prepared report in a print-preview dialog and routes its toolbar commands to printing,
 * page setup and export. The constructor puts a QPrintPreviewWidget on a private preview printer.
 * The widget's paintRequested signal calls paintPages, which draws every page through
 * PageRenderer. Both previewChanged and setCurrentPage refresh the page label and the enabled
 * state of the four navigation actions. Page setup passes the chosen layout to the Relayout
 * callback, replaces m_report and makes the widget paint again. Print goes through printReport
 * with a second printer kept across calls, and both exports share a file-scope folder that is
 * remembered after each successful export.
 */
#include "platform/report/reportpreview.h"

#include "platform/error.h"
#include "platform/report/reportrender.h"
#include "platform/ui/guard.h"
#include "platform/ui/prompter.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace report {
namespace {

// Shared by every preview in the process; it stays empty until the first export succeeds, and from
// then on both exports start in the folder last written to.
QString lastExportFolder;

// Builds the save dialog's starting path from the remembered folder (or the home directory), the
// title (or a fixed default name when the title is empty) and the suffix; title "Sales" with
// ".pdf" and no folder yet gives "<home>/Sales.pdf".
QString exportStart(const QString &title, const QString &suffix)
{
    const QString folder = lastExportFolder.isEmpty() ? QDir::homePath() : lastExportFolder;
    const QString name = title.isEmpty() ? QStringLiteral("报表") : title;
    return QDir(folder).filePath(name + suffix);
}

// Appends the dotted suffix unless the path already has that extension, compared
// case-insensitively: "a.PDF" stays as it is, "a.txt" becomes "a.txt.pdf", and for ".jpg" a
// ".jpeg" ending is also kept.
QString withSuffix(const QString &path, const QString &suffix)
{
    // mid(1) drops the leading dot, because QFileInfo::suffix returns the extension without one.
    const QString wanted = suffix.mid(1);
    const QString have = QFileInfo(path).suffix().toLower();
    if (have == wanted || (wanted == QLatin1String("jpg") && have == QLatin1String("jpeg")))
        return path;
    return path + suffix;
}

} // namespace

ReportPreview::ReportPreview(
    PreparedReport report, PrintHook hook, bool collate, Relayout relayout, QWidget *parent)
    : QDialog(parent)
    , m_report(std::move(report))
    , m_hook(std::move(hook))
    , m_collate(collate)
    , m_relayout(std::move(relayout))
    , m_previewPrinter(QPrinter::HighResolution)
    , m_printer(QPrinter::HighResolution)
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(m_report.title().isEmpty() ? QStringLiteral("打印预览")
                                              : QStringLiteral("打印预览 - ") + m_report.title());
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(1000, 760);

    // The preview printer takes the report's own layout; full-page mode puts the painter origin at
    // the paper corner rather than inside the printer's margins, matching the paper-relative
    // millimetre rectangles the renderer draws.
    m_previewPrinter.setPageLayout(m_report.page.pageLayout());
    m_previewPrinter.setFullPage(true);
    m_preview = new QPrintPreviewWidget(&m_previewPrinter, this);
    m_preview->setObjectName(QStringLiteral("previewWidget"));
    // paintRequested fires whenever the widget needs pages, on first show and after updatePreview,
    // so paintPages must redraw the whole report each time.
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, &ReportPreview::paintPages);
    connect(
        m_preview, &QPrintPreviewWidget::previewChanged, this, &ReportPreview::updateNavigation);

    auto *toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("previewToolbar"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Each command is added to the dialog by addCommand and then to the toolbar; the lambda
    // returns the action so the caller can connect it or keep it for navigation.
    auto add = [&](const QString &name, const QString &text, const QKeySequence &key) {
        QAction *action = addCommand(name, text, key);
        toolbar->addAction(action);
        return action;
    };
    QAction *printAction
        = add(QStringLiteral("printAction"), QStringLiteral("打印"), QKeySequence::Print);
    ui::connectGuarded(printAction, &QAction::triggered, this, [this] { print(); });
    QAction *setupAction = add(QStringLiteral("pageSetupAction"), QStringLiteral("页面设置"), {});
    ui::connectGuarded(setupAction, &QAction::triggered, this, [this] { pageSetup(); });
    QAction *pdfAction = add(QStringLiteral("exportPdfAction"), QStringLiteral("导出PDF"), {});
    ui::connectGuarded(pdfAction, &QAction::triggered, this, [this] { exportPdf(); });
    QAction *imageAction = add(QStringLiteral("exportImageAction"), QStringLiteral("导出图片"), {});
    ui::connectGuarded(imageAction, &QAction::triggered, this, [this] { exportImages(); });
    toolbar->addSeparator();
    QAction *zoomIn
        = add(QStringLiteral("zoomInAction"), QStringLiteral("放大"), QKeySequence::ZoomIn);
    // Each press multiplies the zoom by 1.25, so two presses of zoom in give 1.5625 times the
    // starting size.
    ui::connectGuarded(zoomIn, &QAction::triggered, this, [this] { m_preview->zoomIn(1.25); });
    QAction *zoomOut
        = add(QStringLiteral("zoomOutAction"), QStringLiteral("缩小"), QKeySequence::ZoomOut);
    ui::connectGuarded(zoomOut, &QAction::triggered, this, [this] { m_preview->zoomOut(1.25); });
    QAction *fitWidth = add(QStringLiteral("fitWidthAction"), QStringLiteral("适合宽度"), {});
    ui::connectGuarded(fitWidth, &QAction::triggered, this, [this] { m_preview->fitToWidth(); });
    QAction *fitPage = add(QStringLiteral("fitPageAction"), QStringLiteral("整页"), {});
    ui::connectGuarded(fitPage, &QAction::triggered, this, [this] { m_preview->fitInView(); });
    toolbar->addSeparator();
    m_first = add(QStringLiteral("firstPageAction"), QStringLiteral("首页"), Qt::Key_Home);
    // Pages are counted from 1; setCurrentPage clamps its argument, so previous on page 1 or next
    // on the last page leaves the page unchanged.
    ui::connectGuarded(m_first, &QAction::triggered, this, [this] { setCurrentPage(1); });
    m_previous
        = add(QStringLiteral("previousPageAction"), QStringLiteral("上一页"), Qt::Key_PageUp);
    ui::connectGuarded(
        m_previous, &QAction::triggered, this, [this] { setCurrentPage(currentPage() - 1); });
    // The label sits between the previous and next buttons and shows the current page and the
    // total.
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("pageLabel"));
    toolbar->addWidget(m_pageLabel);
    m_next = add(QStringLiteral("nextPageAction"), QStringLiteral("下一页"), Qt::Key_PageDown);
    ui::connectGuarded(
        m_next, &QAction::triggered, this, [this] { setCurrentPage(currentPage() + 1); });
    m_last = add(QStringLiteral("lastPageAction"), QStringLiteral("末页"), Qt::Key_End);
    ui::connectGuarded(m_last, &QAction::triggered, this, [this] { setCurrentPage(pageCount()); });
    toolbar->addSeparator();
    QAction *closeAction = add(QStringLiteral("closeAction"), QStringLiteral("关闭"), {});
    ui::connectGuarded(closeAction, &QAction::triggered, this, [this] { accept(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar);
    layout->addWidget(m_preview, 1);

    // The initial zoom fits the page width; the label and the enabled states are set here so they
    // are right before any preview signal arrives.
    m_preview->setZoomMode(QPrintPreviewWidget::FitToWidth);
    updateNavigation();
}

ReportPreview::~ReportPreview() = default;

QAction *
ReportPreview::addCommand(const QString &name, const QString &text, const QKeySequence &key)
{
    // The dialog owns the action; adding it to the dialog ties its shortcut to the dialog window,
    // not only to the toolbar.
    auto *action = new QAction(text, this);
    action->setObjectName(name);
    // An empty sequence means no shortcut, so the commands created with {} can only be run from
    // the toolbar or by code.
    if (!key.isEmpty())
        action->setShortcut(key);
    addAction(action);
    return action;
}

// Draws every page onto the printer the widget supplies, calling newPage only between pages,
// because a call before the first page would leave a blank sheet; at 1200 dpi the renderer gets
// 1200 / 25.4 ≈ 47.24 dots per millimetre.
void ReportPreview::paintPages(QPrinter *printer)
{
    QPainter painter(printer);
    PageRenderer renderer(m_report, printer->resolution() / 25.4);
    for (int i = 0; i < m_report.pageCount(); ++i) {
        if (i > 0)
            printer->newPage();
        renderer.render(painter, i);
    }
}

int ReportPreview::currentPage() const
{
    // Clamps the widget's page into 1..max(1, pageCount); with no pages this returns 1, so the
    // label then reads page 1 of 0.
    return qBound(1, m_preview->currentPage(), qMax(1, pageCount()));
}

void ReportPreview::setCurrentPage(int page)
{
    m_preview->setCurrentPage(qBound(1, page, qMax(1, pageCount())));
    updateNavigation();
}

void ReportPreview::updateNavigation()
{
    // On page 1 of 3, first and previous are disabled and next and last are enabled; with 0 pages
    // all four are disabled, because both 1 > 1 and 1 < 0 are false.
    const int page = currentPage();
    m_pageLabel->setText(QStringLiteral(" 第 %1 / %2 页 ").arg(page).arg(pageCount()));
    m_first->setEnabled(page > 1);
    m_previous->setEnabled(page > 1);
    m_next->setEnabled(page < pageCount());
    m_last->setEnabled(page < pageCount());
}

void ReportPreview::print()
{
    // A report without pages returns here, before any print dialog is shown.
    if (pageCount() == 0)
        return;
    // The prepared pages do not change by printing, so the preview is not drawn again.
    printReport(m_report, m_printer, currentPage(), m_collate, m_hook, this);
}

void ReportPreview::pageSetup()
{
    // A temporary printer carries the current paper size, orientation and margins into
    // QPageSetupDialog; m_printer and m_previewPrinter stay untouched if the dialog is cancelled.
    QPrinter printer(QPrinter::HighResolution);
    QPageLayout layout(m_report.page.pageSize(),
                       m_report.page.orientation,
                       m_report.page.margins,
                       QPageLayout::Millimeter);
    printer.setPageLayout(layout);
    QPageSetupDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("页面设置"));
    if (ui::execModal(&dialog) != ui::mrOk)
        return;
    QPageLayout chosen = printer.pageLayout();
    // The units are set to millimetres before the conversion to PageSetup, the same units the
    // layout was built from above.
    chosen.setUnits(QPageLayout::Millimeter);
    const PageSetup setup = PageSetup::fromPageLayout(chosen);
    // The callback returns a newly laid-out report that replaces m_report, so the page count may
    // change; the preview printer is given the new layout before updatePreview, which triggers
    // paintPages, and the navigation is then refreshed.
    m_report = m_relayout(setup);
    m_previewPrinter.setPageLayout(m_report.page.pageLayout());
    m_previewPrinter.setFullPage(true);
    m_preview->updatePreview();
    updateNavigation();
}

// Asks once, naming only the first file that exists: yes allows every listed file to be replaced,
// and no cancels the whole export. When none exists, it returns true without asking.
bool ReportPreview::confirmOverwrite(const QStringList &files)
{
    for (const QString &file : files) {
        if (QFileInfo::exists(file))
            return ui::askYesNoDefaultNo(
                QStringLiteral("文件 %1 已存在，要替换它吗？").arg(displayFileName(file)));
    }
    return true;
}

void ReportPreview::exportPdf()
{
    QString path = ui::getSaveFileName(this,
                                       QStringLiteral("导出PDF"),
                                       exportStart(m_report.title(), QStringLiteral(".pdf")),
                                       {QStringLiteral("PDF 文件 (*.pdf)")});
    // An empty path means the save dialog was cancelled.
    if (path.isEmpty())
        return;
    // The suffix is added after the dialog, so the overwrite check below runs on the name that
    // will actually be written.
    path = withSuffix(path, QStringLiteral(".pdf"));
    if (!confirmOverwrite({path}))
        return;
    // On failure writePdf throws, so the folder is remembered only after a successful write.
    writePdf(m_report, path);
    lastExportFolder = QFileInfo(path).absolutePath();
}

void ReportPreview::exportImages()
{
    // Both arrays are indexed by the same filter number (0 PNG, 1 JPEG, 2 BMP), in the order the
    // filters are offered below.
    static const char *const formats[] = {"PNG", "JPEG", "BMP"};
    static const char *const suffixes[] = {".png", ".jpg", ".bmp"};
    // getSaveFileName stores the chosen filter's index here; it starts at PNG.
    int filter = 0;
    QString path = ui::getSaveFileName(this,
                                       QStringLiteral("导出图片"),
                                       exportStart(m_report.title(), QStringLiteral(".png")),
                                       {QStringLiteral("PNG 图片 (*.png)"),
                                        QStringLiteral("JPEG 图片 (*.jpg *.jpeg)"),
                                        QStringLiteral("BMP 图片 (*.bmp)")},
                                       &filter);
    if (path.isEmpty())
        return;
    // The typed extension wins over the chosen filter.
    const QString typed = QFileInfo(path).suffix().toLower();
    // For example, "p.jpeg" typed with the PNG filter selected gives filter 1 and keeps ".jpeg".
    // "p.gif" keeps the selected filter, so with PNG selected it becomes "p.gif.png".
    if (typed == QLatin1String("png"))
        filter = 0;
    else if (typed == QLatin1String("jpg") || typed == QLatin1String("jpeg"))
        filter = 1;
    else if (typed == QLatin1String("bmp"))
        filter = 2;
    // The clamp keeps the index inside the three-entry arrays.
    filter = qBound(0, filter, 2);
    path = withSuffix(path, QLatin1String(suffixes[filter]));
    // For a multi-page report the per-page names are checked: "r.png" with 3 pages checks r_1.png,
    // r_2.png and r_3.png, not r.png.
    if (!confirmOverwrite(imageFileNames(m_report, path)))
        return;
    writeImages(m_report, path, formats[filter]);
    lastExportFolder = QFileInfo(path).absolutePath();
}

} // namespace report
