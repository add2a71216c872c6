#pragma once

#include <QDate>
#include <QString>
#include <QVector>

// The types are those of logistics/logisticsbill.h, which includes this header.
class Connection;
struct LogisticsBillHeader;
struct LogisticsBillLine;
struct BillTotals;

// Every statement on the workstation's scratch lines of the logistics-bill editor (dd_rkmxbls,
// shown through qrkbd). Each runs on a query of its own on the local database.
namespace scratch {

// Reopens qrkbd on all lines in iid order, or on the lines of one printed mark ("是", "否").
void showLines(const QString &printedMark = QString());

int lineCount();
int tickedLineCount();
// Sums of pieces, freight and collection over all lines, or over the lines of one printed mark.
BillTotals totals(const QString &printedMark = QString());

// Appends a typed line under the bill's number, hand number and date. The line's freight and
// total follow from its four amounts; its goods pinyin from its goods number.
void appendLine(const QString &ddbh,
                const QString &sgdh,
                const QDate &drq,
                const LogisticsBillLine &line);
// Writes back a changed line (by its iid): its parties, stations, address, remark, pieces,
// weight and amounts; freight and total follow from the amounts.
void changeLine(const LogisticsBillLine &line);
void deleteLine(qint64 iid);
void clearLines();

void tickLine(qint64 iid, bool ticked);
// Ticks or unticks the lines; one line that cannot be ticked does not keep the others from it.
void tickLines(const QVector<qint64> &iids, bool ticked);
void untickAll();

// Writes the vehicle, telephone and date of the editor's header into every line, as a print
// from the editor reads them.
void stampPrintHeader(const QString &khbh,
                      const QString &khmc,
                      const QString &lxdh,
                      const QDate &drq);

// Writes the header and the operator who saves it (czy) into every line. Running it twice
// changes nothing, so a failed save can simply be repeated.
void stampHeader(const LogisticsBillHeader &header, const QString &czy);
// Every line in iid order. A number column that holds no number is a ConversionError.
QVector<LogisticsBillLine> readLines();
// The stored lines of bill `ddbh` on the business connection in iid order, read as readLines()
// reads the scratch lines.
QVector<LogisticsBillLine> readStoredLines(Connection &business, const QString &ddbh);
// Empties the scratch lines and copies the lines of the stored bill into them, in iid order,
// with the number and date of its header, in one local transaction.
void copyStoredBill(Connection &business, const QString &ddbh, const QDate &drq);

} // namespace scratch
