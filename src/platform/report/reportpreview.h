#pragma once

#include "platform/report/reportlayout.h"
#include "platform/report/reportprint.h"

#include <QDialog>
#include <QPrinter>
#include <functional>

class QAction;
class QLabel;
class QPrintPreviewWidget;

namespace report {

// The print preview: pages of a prepared report with zoom, fit, page navigation, page setup,
// export to PDF and images, print and close. Its print command shows the print dialog and,
// on OK, starts the job, runs the hook of the session that opened it, then prints.
// Shown through ui::execModal, so tests drive it from FakePrompter::onDialog: every command
// is a QAction with an object name ("printAction", "pageSetupAction", "exportPdfAction",
// "exportImageAction", "zoomInAction", "zoomOutAction", "fitWidthAction", "fitPageAction",
// "firstPageAction", "previousPageAction", "nextPageAction", "lastPageAction", "closeAction").
class ReportPreview : public QDialog
{
    Q_OBJECT
public:
    // Lays the report out again for another page setup.
    using Relayout = std::function<PreparedReport(const PageSetup &page)>;

    ReportPreview(PreparedReport report,
                  PrintHook hook,
                  bool collate,
                  Relayout relayout,
                  QWidget *parent = nullptr);
    ~ReportPreview() override;

    const PreparedReport &report() const { return m_report; }
    int pageCount() const { return m_report.pageCount(); }
    int currentPage() const; // from 1
    void setCurrentPage(int page);

    // The commands; they throw, their actions run them guarded.
    void print();
    void pageSetup();
    void exportPdf();
    void exportImages();

private:
    QAction *addCommand(const QString &name, const QString &text, const QKeySequence &key);
    void paintPages(QPrinter *printer);
    void updateNavigation();
    bool confirmOverwrite(const QStringList &files);

    PreparedReport m_report;
    PrintHook m_hook;
    bool m_collate;
    Relayout m_relayout;
    QPrinter m_previewPrinter;
    QPrinter m_printer; // keeps the operator's choices for the next print of this session
    QPrintPreviewWidget *m_preview = nullptr;
    QLabel *m_pageLabel = nullptr;
    QAction *m_first = nullptr;
    QAction *m_previous = nullptr;
    QAction *m_next = nullptr;
    QAction *m_last = nullptr;
};

} // namespace report
