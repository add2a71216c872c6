#pragma once

#include "platform/sql/query.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class Connection;

// The report datasets the templates name, and the rows a report prints from.
//
// The report layer knows no table: each area that fills print tables registers the datasets
// its templates read, with their statements, once at start-up (the program's main, the test
// environment, a benchmark's main), before any template is loaded or the designer opens.
namespace report {

// A name a template may use, bound to one SELECT on the database the report engine is given
// (the workstation's local database, which holds the print tables).
struct DatasetBinding
{
    QString name;    // as templates write it; compared without regard to case
    QString caption; // what the designer shows beside the name: what the statement reads
    QString sql;
};

// Adds a dataset, or replaces the one registered under the same name, so registering again
// is harmless.
void registerDataset(const DatasetBinding &binding);
// Every registered dataset, in the order first registered.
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

// Reads the named datasets from `connection`. Throws Error for a name nobody registered and
// DatabaseError when a statement fails.
ReportData readReportData(Connection &connection, const QStringList &names);

} // namespace report
