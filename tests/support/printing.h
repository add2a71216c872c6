#pragma once

#include "platform/report/reportprint.h"

#include <QPageRanges>
#include <QQueue>
#include <QString>

// Prints to a PDF file in place of the print dialog; each call takes the next answer (OK when
// none is queued) and asks for `range` and `pages`.
struct PdfPrintDialog
{
    QString pdf;
    QQueue<bool> answers;
    int calls = 0;
    report::PrintRequest::Range range = report::PrintRequest::AllPages;
    QPageRanges pages;

    explicit PdfPrintDialog(const QString &path);
    ~PdfPrintDialog();
    PdfPrintDialog(const PdfPrintDialog &) = delete;
    PdfPrintDialog &operator=(const PdfPrintDialog &) = delete;
};
