#pragma once

#include "platform/report/reportlayout.h"
#include "platform/report/reportprint.h"

#include <QString>
#include <memory>
#include <optional>

class Connection;
class QWidget;

namespace report {

// The report engine the print commands use. A template (report/<name>.qrep, see
// templatePath()) is loaded, prepared from the registered datasets it names (reportdata.h) on
// the local database, then shown in the preview, printed directly, or opened in the designer:
//
//     report::ReportEngine engine(&localDatabase);
//     engine.load(report::templatePath(programFolder, templateName));
//     engine.prepare();
//     engine.preview([&](const report::PrintSelection &printed) { mark(printed.keys); });
//
// Every step throws Error with a message for the operator (the caller's guarded handler shows
// it); a missing or unreadable template is reported with its file name and nothing is shown
// or printed.
class ReportEngine
{
public:
    // `localDatabase` is where the registered datasets' statements run; it is borrowed.
    explicit ReportEngine(Connection *localDatabase, QWidget *parent = nullptr);
    ~ReportEngine();
    ReportEngine(const ReportEngine &) = delete;
    ReportEngine &operator=(const ReportEngine &) = delete;

    // Reads the template at `path` and remembers the path. Returns false when the file does
    // not exist: prepare(), preview() and printDirect() then report it, design() starts a new
    // template there. Throws Error for a file that exists but cannot be used (unreadable, an
    // original ".rmf" template, not our format, a broken layout).
    bool load(const QString &path);
    QString path() const { return m_path; }

    // Reads the template's datasets and lays out the pages. Throws Error (missing template,
    // unknown field) or DatabaseError.
    void prepare();
    const PreparedReport &prepared() const;

    // Shows the prepared report (prepares it first when needed) in the modal preview and
    // returns when the operator closes it. Its print command runs `hook` after the print
    // dialog's OK and the start of the job, before any page prints; a hook that throws aborts
    // that print and its error is shown. Without a hook, printing marks nothing.
    void preview(const PrintHook &hook = {});
    // Prints without the preview: the print dialog first, no hook.
    void printDirect();
    // Opens the modal designer on the loaded path; a missing file opens a new empty template
    // that saving writes there. Afterwards the engine holds what the designer saved.
    void design();

    // The print dialog's default for collating copies; the template's own unless set here.
    void setDefaultCollate(bool collate) { m_collate = collate; }

private:
    std::shared_ptr<const ReportTemplate> requireTemplate() const;
    bool collate() const;

    Connection *m_connection;
    QWidget *m_parent;
    QString m_path;
    std::shared_ptr<const ReportTemplate> m_template;
    ReportData m_data;
    std::optional<PreparedReport> m_prepared;
    std::optional<bool> m_collate;
};

} // namespace report
