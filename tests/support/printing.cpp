/*
 * Test doubles for report printing. PdfPrintDialog swaps the global print dialog for one that
 * writes a PDF. scriptPreview scripts the fake prompter to read a report preview, press its print
 * action and close it.
 */
#include "support/printing.h"

#include "platform/report/reportpreview.h"
#include "platform/ui/prompter.h"
#include "support/fakeprompter.h"

#include <QAction>
#include <QPrinter>
#include <QTest>

PdfPrintDialog::PdfPrintDialog(const QString &path)
    : pdf(path)
{
    report::setPrintDialog([this](report::PrintRequest &request, QWidget *) {
        ++calls;
        // An empty queue means OK. A queued false cancels before the printer is touched, but the
        // call is still counted.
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
    // Resets the global hook, so later prints do not reach this object after it is gone.
    report::setPrintDialog({});
}

namespace {

QStringList pageTexts(const report::PreparedPage &page)
{
    QStringList texts;
    for (const report::PreparedItem &item : page.items)
        texts.append(item.text);
    return texts;
}

} // namespace

QStringList reportTexts(const report::PreparedReport &report)
{
    QStringList texts;
    for (const report::PreparedPage &page : report.pages)
        texts += pageTexts(page);
    return texts;
}

void scriptPreview(FakePrompter &fake,
                   SeenPreview &seen,
                   int prints,
                   const std::function<void()> &before)
{
    // seen is captured by reference, so it must outlive the dialog call; prints and before are
    // copied.
    fake.onDialog([&seen, prints, before](QDialog *dialog) {
        auto *preview = qobject_cast<report::ReportPreview *>(dialog);
        if (!preview) {
            QTest::qFail("a preview was expected", __FILE__, __LINE__);
            return int(ui::mrCancel);
        }
        ++seen.shown;
        seen.pages = preview->pageCount();
        seen.texts = reportTexts(preview->report());
        seen.pageTexts.clear();
        for (const report::PreparedPage &page : preview->report().pages)
            seen.pageTexts.append(pageTexts(page));
        seen.title = preview->report().title();
        if (before)
            before();
        // The action is found by object name and pressed while the preview is still open, before
        // mrOk closes it.
        for (int i = 0; i < prints; ++i)
            preview->findChild<QAction *>(QStringLiteral("printAction"))->trigger();
        return int(ui::mrOk);
    });
}
