#pragma once

#include "platform/report/reportlayout.h"

#include <QPageRanges>
#include <functional>

class QPrinter;
class QWidget;

// Printing a prepared report: the print dialog, the job, and the hook that runs between them.
namespace report {

// What one print puts on paper: the pages it prints (from 0, each once, ascending) and the link
// field (the page key) of every master row laid out on those pages.
struct PrintSelection
{
    QVector<int> pages;
    QStringList keys;
};

// Runs after the print dialog's OK and the start of the job, before any page is printed, and
// is told which pages print. Throwing abandons the job: nothing is printed and the error
// reaches the caller.
using PrintHook = std::function<void(const PrintSelection &printed)>;

// What the print dialog is asked and what it answers.
struct PrintRequest
{
    QPrinter *printer = nullptr; // the dialog sets the printer, or a file, on it
    int pageCount = 0;
    int currentPage = 1; // from 1: the page the preview shows
    enum Range { AllPages, CurrentPage, PageRange } range = AllPages;
    QPageRanges pages; // PageRange: the pages typed, from 1
    int copies = 1;
    bool collate = true; // in: the report's default
};

// Shows the print dialog for the request; true when the operator chose to print.
using PrintDialog = std::function<bool(PrintRequest &request, QWidget *parent)>;
// Replaces the print dialog (tests: print to a PDF file, accept or cancel); an empty
// function restores the standard one, which runs through ui::execModal.
void setPrintDialog(PrintDialog dialog);

// The page indexes (from 0) the request prints, in print order, copies included: collated
// copies repeat the whole range, uncollated ones repeat each page.
QVector<int> pagesToPrint(const PrintRequest &request);
// The distinct pages of a print and the page keys on them.
PrintSelection printSelection(const PreparedReport &report, const QVector<int> &pages);

// The print command. Shows the print dialog (defaults: all pages, one copy, `collate`); on OK
// starts the job, runs `hook` (may be empty), then prints the chosen pages. Returns false when
// the dialog was cancelled: nothing ran. A job that cannot start throws Error before the hook;
// an error thrown by the hook abandons the job and propagates.
bool printReport(const PreparedReport &report,
                 QPrinter &printer,
                 int currentPage,
                 bool collate,
                 const PrintHook &hook,
                 QWidget *parent);

} // namespace report
