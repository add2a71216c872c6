/*
 * Runs the print command. A print dialog fills a PrintRequest, and pagesToPrint turns it into an
 * ordered list of 0-based page indexes with the copies expanded. printSelection reduces that list
 * to the distinct pages and their keys for the hook. PrintJob claims the target before the hook
 * runs and paints only after it. printReport calls these in that order, so a cancelled dialog or a
 * throwing hook puts nothing on paper. A replacement dialog can be installed in a file-scope
 * function, and the Qt dialog is the fallback.
 */
#include "platform/report/reportprint.h"

#include "platform/error.h"
#include "platform/report/reportrender.h"
#include "platform/ui/prompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>

namespace report {
namespace {

// Stays empty until setPrintDialog installs a function; printReport tests it and otherwise uses
// standardPrintDialog.
PrintDialog installedDialog;

// Copies and collate are written to the printer before the dialog opens, so the dialog shows the
// request's defaults, and they are read back after OK.
bool standardPrintDialog(PrintRequest &request, QWidget *parent)
{
    QPrintDialog dialog(request.printer, parent);
    dialog.setWindowTitle(QStringLiteral("打印"));
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange
                      | QAbstractPrintDialog::PrintCollateCopies
                      | QAbstractPrintDialog::PrintCurrentPage
                      | QAbstractPrintDialog::PrintShowPageSize);
    dialog.setMinMax(1, request.pageCount);
    request.printer->setCopyCount(request.copies);
    request.printer->setCollateCopies(request.collate);
    if (ui::execModal(&dialog) != ui::mrOk)
        return false;
    switch (dialog.printRange()) {
    case QAbstractPrintDialog::PageRange:
        request.range = PrintRequest::PageRange;
        // The printer's page ranges are preferred, for example "1-3,5"; when they are empty, the
        // dialog's single from/to pair is used.
        request.pages = request.printer->pageRanges();
        if (request.pages.isEmpty())
            request.pages.addRange(dialog.fromPage(), dialog.toPage());
        break;
    case QAbstractPrintDialog::CurrentPage:
        request.range = PrintRequest::CurrentPage;
        break;
    // Any other range the dialog reports, including all pages, is treated as all pages.
    default:
        request.range = PrintRequest::AllPages;
        break;
    }
    request.copies = request.printer->copyCount();
    request.collate = request.printer->collateCopies();
    return true;
}

// The name used in messages: the output file's display name when printing to a file, otherwise the
// printer's name.
QString printerName(const QPrinter &printer)
{
    return printer.outputFileName().isEmpty() ? printer.printerName()
                                              : displayFileName(printer.outputFileName());
}

// A print job. Qt cannot withdraw pages once its painter has begun on a printer (the spooled
// document goes to the print system when the painter ends), so starting the job claims its
// target (the printer must exist, an output file must be writable) and the pages are drawn
// only after the hook: a failing hook leaves nothing behind.
class PrintJob
{
public:
    explicit PrintJob(QPrinter &printer)
        : m_printer(printer)
    {
    }

    // Checks the target without painting. An output file is opened in append mode, which tests
    // that it can be written without truncating an existing file. A printer must have a name, be
    // valid and be known to QPrinterInfo. Any failure throws Error.
    void start()
    {
        const QString file = m_printer.outputFileName();
        if (!file.isEmpty()) {
            // Only a file that did not exist before is recorded for removal, so abandoning never
            // deletes a file that was already there.
            m_createdFile = !QFileInfo::exists(file);
            QFile probe(file);
            if (!probe.open(QIODevice::WriteOnly | QIODevice::Append)) {
                throw Error(QStringLiteral("无法开始打印：文件 %1 不能写入（%2）。")
                                .arg(printerName(m_printer), probe.errorString()));
            }
            probe.close();
            if (m_createdFile)
                m_file = file;
        } else if (m_printer.printerName().isEmpty()) {
            throw Error(QStringLiteral("无法开始打印：没有可用的打印机。"));
        } else if (!m_printer.isValid()
                   || QPrinterInfo::printerInfo(m_printer.printerName()).isNull()) {
            throw Error(
                QStringLiteral("无法开始打印：打印机“%1”不可用。").arg(printerName(m_printer)));
        }
    }

    // Removes the file start() created, if any; clearing the name makes a second call do nothing.
    void abandon()
    {
        if (!m_file.isEmpty())
            QFile::remove(m_file);
        m_file.clear();
    }

    // pages are 0-based and may repeat for copies. If the painter cannot begin, the claimed file
    // is removed before the throw. A printer error reported after end() throws, but the file is
    // kept.
    void print(const PreparedReport &report, const QVector<int> &pages)
    {
        QPainter painter;
        if (!painter.begin(&m_printer)) {
            abandon();
            throw Error(
                QStringLiteral("无法开始打印：打印机“%1”没有响应。").arg(printerName(m_printer)));
        }
        PageRenderer renderer(report, m_printer.resolution() / 25.4);
        for (int i = 0; i < pages.size(); ++i) {
            if (i > 0)
                m_printer.newPage();
            renderer.render(painter, pages.at(i));
        }
        painter.end();
        if (m_printer.printerState() == QPrinter::Error)
            throw Error(QStringLiteral("打印失败：%1").arg(printerName(m_printer)));
    }

private:
    QPrinter &m_printer;
    QString m_file; // created by start(); removed when the job is abandoned
    bool m_createdFile = false;
};

} // namespace

void setPrintDialog(PrintDialog dialog)
{
    installedDialog = std::move(dialog);
}

// Example with pageCount 4, range "2-3,9" and 2 copies: the range becomes [1,2] because 9 is past
// the end; collated gives [1,2,1,2] and uncollated gives [1,1,2,2]. A current page outside
// 1..pageCount gives an empty list, and copies below 1 count as 1.
QVector<int> pagesToPrint(const PrintRequest &request)
{
    QVector<int> range;
    switch (request.range) {
    case PrintRequest::AllPages:
        for (int p = 0; p < request.pageCount; ++p)
            range.append(p);
        break;
    case PrintRequest::CurrentPage:
        if (request.currentPage >= 1 && request.currentPage <= request.pageCount)
            range.append(request.currentPage - 1);
        break;
    case PrintRequest::PageRange:
        for (const QPageRanges::Range &r : request.pages.toRangeList()) {
            for (int p = qMax(1, r.from); p <= qMin(request.pageCount, r.to); ++p)
                range.append(p - 1);
        }
        break;
    }
    const int copies = qMax(1, request.copies);
    QVector<int> pages;
    if (request.collate) {
        for (int c = 0; c < copies; ++c)
            pages += range;
    } else {
        for (int p : range) {
            for (int c = 0; c < copies; ++c)
                pages.append(p);
        }
    }
    return pages;
}

// Drops indexes out of range and repeats, then sorts, so [2,0,2] gives pages [0,2]. Keys are
// collected from those pages in order, each kept once at its first appearance.
PrintSelection printSelection(const PreparedReport &report, const QVector<int> &pages)
{
    PrintSelection selection;
    for (int page : pages) {
        if (page >= 0 && page < report.pageCount() && !selection.pages.contains(page))
            selection.pages.append(page);
    }
    std::sort(selection.pages.begin(), selection.pages.end());
    for (int page : std::as_const(selection.pages)) {
        for (const QString &key : report.pages.at(page).keys) {
            if (!selection.keys.contains(key))
                selection.keys.append(key);
        }
    }
    return selection;
}

bool printReport(const PreparedReport &report,
                 QPrinter &printer,
                 int currentPage,
                 bool collate,
                 const PrintHook &hook,
                 QWidget *parent)
{
    // The report's layout and full-page mode are set on every call, so the dialog starts from the
    // report's paper even when the printer was reused.
    printer.setPageLayout(report.page.pageLayout());
    printer.setFullPage(true);
    printer.setDocName(report.title());

    PrintRequest request;
    request.printer = &printer;
    request.pageCount = report.pageCount();
    request.currentPage = currentPage;
    request.collate = collate;
    const bool accepted
        = installedDialog ? installedDialog(request, parent) : standardPrintDialog(request, parent);
    if (!accepted)
        return false;
    // Copies are drawn here, so every printer and file gets the same pages.
    printer.setCopyCount(1);
    const QVector<int> pages = pagesToPrint(request);
    // An empty list, such as a range lying wholly past the last page, throws before the job claims
    // anything.
    if (pages.isEmpty())
        throw Error(
            QStringLiteral("所选的打印范围内没有页（本报表共 %1 页）。").arg(report.pageCount()));

    PrintJob job(printer);
    // start() runs before the hook, so an unusable target throws first. If the hook throws, the
    // job is abandoned and the exception is rethrown unchanged.
    job.start();
    if (hook) {
        try {
            hook(printSelection(report, pages));
        } catch (...) {
            job.abandon();
            throw;
        }
    }
    job.print(report, pages);
    return true;
}

} // namespace report
