#pragma once

#include "platform/sql/connection.h"

#include <QStringList>
#include <QVariant>
#include <QVector>

// The names of the invariants, as the checker reports them.
namespace invariant {
inline const QString linesWithoutBill = QStringLiteral("lines without their bill");
inline const QString billTotals = QStringLiteral("bill totals not the sum of their lines");
inline const QString waybillOnTwoNotes
    = QStringLiteral("waybills on two stored notes or twice on one");
inline const QString rowNotDispatchedOnNote
    = QStringLiteral("note rows whose waybill is not dispatched on that note");
inline const QString rowsWithoutNote = QStringLiteral("note rows without their note");
inline const QString dispatchedOnNoNote = QStringLiteral("waybills dispatched on no stored note");
// Checked once every editor has closed: what an editor held is stored or back in stock by then.
inline const QString heldByAnEditor = QStringLiteral("waybills still held by an editor");
inline const QString receiptsWithoutWaybill = QStringLiteral("receipts for no stored waybill");
inline const QString moneyPastCent = QStringLiteral("money past the cent");
inline const QString receivedNotReceipts = QStringLiteral("received not the sum of the receipts");
inline const QString receivedAndOwedNotFreight
    = QStringLiteral("received and owed not the freight");
QString numbersTwice(const QString &table);
} // namespace invariant

// Reads the business database after a run and reports every invariant that does not hold.
class Checker
{
public:
    explicit Checker(const ConnectionParams &params);

    // Prints one line per broken invariant, the table counts and the verdict; returns the
    // names of the broken invariants, each once.
    QStringList run();

private:
    QVector<QVector<QVariant>> rows(const QString &sql);
    void broken(const QString &name, int count, const QString &example);
    void expectNone(const QString &name, const QString &sql);
    void checkBillTotals();
    void checkMoney();

    Connection m_connection{QStringLiteral("check")};
    QStringList m_broken;
};
