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
// From the workstations' save logs: a save told "saved" that opened the same version as another
// one told "saved" undid that one's change unseen; a document's stored version must be the last
// one a save was told (or one that a save cut short by a kill may have stored after it). Only
// the recorded saves move a version among the operations the tool runs: receipts and picks leave
// it, and the writes beside the editors that do move one (the list's printed marks, a hand-typed
// row's return flag) are not run, so they need no line in the logs.
inline const QString saveUndoneUnseen
    = QStringLiteral("saves that undid another saved change unseen");
inline const QString versionNotLastSaved
    = QStringLiteral("documents whose version is not the last one saved");
QString numbersTwice(const QString &table);
} // namespace invariant

// Reads the business database and the workstations' save logs under the run's folder after a
// run and reports every invariant that does not hold.
class Checker
{
public:
    Checker(const ConnectionParams &params, const QString &folder);

    // Prints one line per broken invariant, the table counts and the verdict; returns the
    // names of the broken invariants, each once.
    QStringList run();

private:
    QVector<QVector<QVariant>> rows(const QString &sql);
    void broken(const QString &name, int count, const QString &example);
    void expectNone(const QString &name, const QString &sql);
    void checkBillTotals();
    void checkMoney();
    void checkSaves();

    Connection m_connection{QStringLiteral("check")};
    QString m_folder;
    QStringList m_broken;
};
