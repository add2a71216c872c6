#pragma once

#include "platform/sql/connection.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>
#include <functional>
#include <random>

class QSqlQuery;

// Generated business data for the benchmarks: logistics bills with their lines and the master
// lists they refer to, with the volumes and the spread of a busy office over two years.
namespace benchdata {

struct Volume
{
    int bills = 100000;
    int lines = 1000000;
};

// The volume of the full benchmark run.
Volume fullVolume();
// A volume quick enough for a smoke run.
Volume smallVolume();
// Reads "--bills N", "--lines N" and "--small" from the arguments (full volume otherwise);
// throws Error on a bad value.
Volume volumeFromArguments(const QStringList &arguments);

// The folder the benchmarks work in: QUENLOR_BENCH_DIR (created when missing), or a folder
// below the system's temporary folder.
QString workFolder();

struct BillLine
{
    QString khdz, fhr, fhrdh, shr, shrdh, dzmc, zzmc, spbh, spmc, sppyzjh, xhgg, bzsm, sfdyld;
    double sl = 0, zl = 0, xfje = 0, tfje = 0, hfje = 0, yfje = 0, dsje = 0, hjje = 0;
};

struct Bill
{
    QString ddbh, sgdh, khbh, khmc, pyzjh, lxdh, czy, bzsm, zdmc;
    QDate drq;
    QVector<BillLine> lines;
    // Sums of the lines, as the save stores them on the header.
    double sl = 0, dsje = 0, yfje = 0;
};

// Makes bills and lines from fixed pools of Chinese names; the same seed makes the same data.
class BillMaker
{
public:
    explicit BillMaker(quint32 seed = 20240601);

    // A bill of the day, numbered "TY" + yymmdd + operator id + 4-digit serial.
    Bill bill(const QDate &date, int operatorIndex, int serial, int lineCount);
    BillLine line();

    static int operatorCount();
    static QString operatorId(int operatorIndex);
    static QString operatorName(int operatorIndex);

private:
    int pick(int size);
    double amount(double low, double high, double step);
    QString phone();
    QString person();
    QString company();

    std::mt19937 m_random;
};

// The columns of a stored line and of a stored header as the save writes them, and the values
// of one row in that order; drq is the bill's date as the engine takes it
// (Connection::dateValue).
QStringList lineColumns();
QVariantList lineValues(const QVariant &drq, const Bill &bill, const BillLine &line);
QStringList billColumns();
QVariantList billValues(const QVariant &drq, const Bill &bill);

struct Summary
{
    qint64 bills = 0;
    qint64 lines = 0;
    QDate firstDate;
    QDate lastDate;
};

// Fills the logistics-bill tables and the master lists of a business database whose schema is
// installed and whose bill tables are empty, in one transaction. Dates run over the two years
// that end on lastDate. Throws DatabaseError.
Summary fillBusinessDatabase(Connection &connection,
                             const Volume &volume,
                             const QDate &lastDate = QDate::currentDate());

// What the bill tables of a database hold.
Summary summarise(Connection &connection);

// The SQLite business file of the volume in folder; made (slowly) only when it is not there yet.
// A run that is interrupted leaves no file behind that a later run could take for complete.
QString sqliteBusinessDatabase(const QString &folder, const Volume &volume, bool *made = nullptr);

// The PostgreSQL server named by QUENLOR_TEST_PGHOST, QUENLOR_TEST_PGPORT and
// QUENLOR_TEST_PGUSER, if any; the password comes from libpq's own sources.
bool postgresConfigured();
ConnectionParams postgresServer();

// A database of our own on that server with the business schema installed, dropped again when
// this object goes.
class ScratchPostgresDatabase
{
public:
    explicit ScratchPostgresDatabase(const QString &prefix);
    ~ScratchPostgresDatabase();
    ScratchPostgresDatabase(const ScratchPostgresDatabase &) = delete;
    ScratchPostgresDatabase &operator=(const ScratchPostgresDatabase &) = delete;

    const QString &name() const { return m_name; }
    ConnectionParams params() const;

private:
    static void drop(const QString &name);

    QString m_name;
};

// What every benchmark prints and times with.
void print(const QString &text);       // one line, flushed at once
double median(QVector<double> values); // 0 for no values
double milliseconds(const std::function<void()> &body);
QString ms(double value); // "   123.4 ms"
// A bare statement's result: throws DatabaseError with the driver's text when it failed.
void check(bool ok, const QSqlQuery &query);

// A program folder below workFolder() with its settings and a fresh local file, and the data
// module over the business database that `server` names; closeDataModule frees both again.
void openDataModule(const QString &folderName, const ConnectionParams &server);
void closeDataModule();

} // namespace benchdata
