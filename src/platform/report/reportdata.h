#pragma once

#include "platform/sql/query.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class Connection;

// The report datasets the templates name, and the rows a report prints from.
namespace report {

// A name a template may use, bound to one SELECT on the local database.
struct DatasetBinding
{
    QString name;
    QString table;
    QString sql;
};

// qkhdb_s (tb_khb), qdddb_s (tb_mxb by zdjh, iid), qtyd_s (x_tyddy), qkdst_s (w_pcbdy),
// qfhhzdb_s (x_fhhzbdy) and qfhmxdb_s (x_fhmxbdy by zdjh, iid).
const QVector<DatasetBinding> &datasetBindings();
const DatasetBinding *findDataset(const QString &name);

// The rows of one dataset, read once when a report is prepared.
struct DatasetRows
{
    QString name;
    QStringList fields;
    QVector<FieldType> types;
    QVector<QVector<QVariant>> rows;

    // Field names compare without regard to case, as the databases do; -1 when missing.
    int fieldIndex(const QString &field) const;
};

struct ReportData
{
    QVector<DatasetRows> datasets;
    const DatasetRows *find(const QString &name) const;
};

// Reads the named datasets from the local database. Throws Error for an unknown name and
// DatabaseError when a statement fails.
ReportData readReportData(Connection &connection, const QStringList &names);

} // namespace report
