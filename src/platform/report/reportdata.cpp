/*
 * Keeps one process-wide list of dataset bindings and reads the rows for the datasets a report
 * names. Registration and lookup both match names case-insensitively against the same static list.
 * readReportData runs each named binding's SELECT once and copies the field names, the field types
 * and every cell into a ReportData.
 */
#include "platform/report/reportdata.h"

#include "platform/error.h"
#include "platform/sql/connection.h"

namespace report {

namespace {

QVector<DatasetBinding> &registry()
{
    // Function-local static, built on first use, so registrations from any start-up code find it
    // ready.
    static QVector<DatasetBinding> bindings;
    return bindings;
}

} // namespace

void registerDataset(const DatasetBinding &binding)
{
    for (DatasetBinding &registered : registry()) {
        if (registered.name.compare(binding.name, Qt::CaseInsensitive) == 0) {
            // Replacing in place keeps the first registration's position, which is the order
            // datasetBindings reports.
            registered = binding;
            return;
        }
    }
    registry().append(binding);
}

const QVector<DatasetBinding> &datasetBindings()
{
    return registry();
}

const DatasetBinding *findDataset(const QString &name)
{
    for (const DatasetBinding &binding : datasetBindings()) {
        if (binding.name.compare(name, Qt::CaseInsensitive) == 0)
            return &binding;
    }
    return nullptr;
}

int DatasetRows::fieldIndex(const QString &field) const
{
    for (int i = 0; i < fields.size(); ++i) {
        if (fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

const DatasetRows *ReportData::find(const QString &name) const
{
    for (const DatasetRows &rows : datasets) {
        if (rows.name.compare(name, Qt::CaseInsensitive) == 0)
            return &rows;
    }
    return nullptr;
}

ReportData readReportData(Connection &connection, const QStringList &names)
{
    ReportData data;
    for (const QString &name : names) {
        // Empty names and names already read, in any case, are skipped, so each dataset's
        // statement runs only once.
        if (name.isEmpty() || data.find(name))
            continue;
        const DatasetBinding *binding = findDataset(name);
        if (!binding)
            throw Error(QStringLiteral("报表数据集 %1 不存在。").arg(name));
        Query query(&connection, QStringLiteral("report"));
        query.setSql(binding->sql);
        query.open();
        DatasetRows rows;
        // The registered spelling of the name is kept, not the caller's spelling.
        rows.name = binding->name;
        const int columns = query.fieldCount();
        for (int c = 0; c < columns; ++c) {
            rows.fields.append(query.fieldName(c));
            rows.types.append(query.fieldTypeAt(c));
        }
        rows.rows.reserve(query.recordCount());
        // Every record is copied into plain rows, so the result does not depend on the query once
        // this loop ends.
        for (int r = 0; r < query.recordCount(); ++r) {
            QVector<QVariant> row(columns);
            for (int c = 0; c < columns; ++c)
                row[c] = query.valueAt(r, c);
            rows.rows.append(std::move(row));
        }
        data.datasets.append(std::move(rows));
    }
    return data;
}

} // namespace report
