/*
 * Keeps one template, the rows read for it and the laid-out pages. load() clears both caches,
 * prepare() fills them from the connection, and preview() and printDirect() call prepare() only
 * when no pages are held yet. design() drops the caches and reads the file again after the
 * designer closes.
 */
#include "platform/report/reportengine.h"

#include "platform/error.h"
#include "platform/report/reportdesigner.h"
#include "platform/report/reportpreview.h"
#include "platform/ui/prompter.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>

namespace report {
ReportEngine::ReportEngine(Connection *localDatabase, QWidget *parent)
    : m_connection(localDatabase)
    , m_parent(parent)
{
}

ReportEngine::~ReportEngine() = default;

bool ReportEngine::load(const QString &path)
{
    m_path = path;
    m_template.reset();
    m_prepared.reset();
    // Returns false only for a missing file whose suffix is not "rmf"; any other path goes to
    // ReportTemplate::load.
    if (!QFileInfo::exists(path)
        && QFileInfo(path).suffix().compare(QLatin1String("rmf"), Qt::CaseInsensitive) != 0)
        return false;
    m_template = std::make_shared<const ReportTemplate>(ReportTemplate::load(path));
    return true;
}

std::shared_ptr<const ReportTemplate> ReportEngine::requireTemplate() const
{
    if (m_template)
        return m_template;
    if (m_path.isEmpty())
        throw Error(QStringLiteral("没有装入报表模板。"));
    // Reports the missing file (or why it cannot be read) with its name.
    return std::make_shared<const ReportTemplate>(ReportTemplate::load(m_path));
}

bool ReportEngine::collate() const
{
    // A value from setDefaultCollate wins; otherwise the loaded template's setting, or true when
    // none is loaded.
    return m_collate.value_or(m_template ? m_template->collate : true);
}

void ReportEngine::prepare()
{
    m_prepared.reset();
    // Keeps a template read here from m_path, so preview's relayout and collate() see it.
    m_template = requireTemplate();
    if (!m_connection)
        throw Error(QStringLiteral("报表没有数据库连接。"));
    m_data = readReportData(*m_connection, {m_template->master, m_template->detail});
    m_prepared = layoutReport(m_template, m_data, m_template->page, displayFileName(m_path));
}

const PreparedReport &ReportEngine::prepared() const
{
    if (!m_prepared)
        throw Error(QStringLiteral("报表还没有准备好。"));
    return *m_prepared;
}

void ReportEngine::preview(const PrintHook &hook)
{
    if (!m_prepared)
        prepare();
    // The closure holds its own template pointer and row copy, so a new page setup is laid out
    // again without reading the database.
    const std::shared_ptr<const ReportTemplate> source = m_template;
    const ReportData data = m_data;
    const QString name = displayFileName(m_path);
    ReportPreview dialog(
        *m_prepared,
        hook,
        collate(),
        [source, data, name](const PageSetup &page) {
            return layoutReport(source, data, page, name);
        },
        m_parent);
    ui::execModal(&dialog);
}

void ReportEngine::printDirect()
{
    if (!m_prepared)
        prepare();
    QPrinter printer(QPrinter::HighResolution);
    printReport(*m_prepared, printer, 1, collate(), {}, m_parent);
}

void ReportEngine::design()
{
    if (m_path.isEmpty())
        throw Error(QStringLiteral("没有指定报表模板文件。"));
    ReportDesigner designer(m_path, m_connection, m_parent);
    ui::execModal(&designer);
    // Drops the old pages so the next preview prepares the saved template; if no file exists, no
    // template is held.
    m_prepared.reset();
    m_template.reset();
    if (QFileInfo::exists(m_path))
        m_template = std::make_shared<const ReportTemplate>(ReportTemplate::load(m_path));
}

} // namespace report
