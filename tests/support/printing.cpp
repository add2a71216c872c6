#include "support/printing.h"

#include <QPrinter>

PdfPrintDialog::PdfPrintDialog(const QString &path)
    : pdf(path)
{
    report::setPrintDialog([this](report::PrintRequest &request, QWidget *) {
        ++calls;
        if (!answers.isEmpty() && !answers.dequeue())
            return false;
        request.printer->setOutputFormat(QPrinter::PdfFormat);
        request.printer->setOutputFileName(pdf);
        request.range = range;
        request.pages = pages;
        return true;
    });
}

PdfPrintDialog::~PdfPrintDialog()
{
    report::setPrintDialog({});
}
