#pragma once

#include "platform/report/reportlayout.h"
#include "platform/report/reportprint.h"

#include <QPageRanges>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class FakePrompter;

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

// Every text a prepared report prints, page by page.
QStringList reportTexts(const report::PreparedReport &report);

// What a preview showed before it was closed.
struct SeenPreview
{
    int shown = 0;
    int pages = 0;
    QStringList texts;
    QVector<QStringList> pageTexts; // the same texts, page by page
    QString title;
};

// Scripts the next preview: `before` runs first, then its print command is pressed `prints`
// times, then it is closed. Any other dialog in its place fails the test.
void scriptPreview(FakePrompter &fake,
                   SeenPreview &seen,
                   int prints,
                   const std::function<void()> &before = {});
