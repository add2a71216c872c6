#pragma once

#include <QDate>
#include <QString>

// Receipts against waybills (dd_hkb) and the money they move on their waybill (x_tyb): a
// receipt adds its amount to the waybill's received total yfkje and takes it off the owed total
// wfkje; deleting it moves the same amount back. Both run relative to the stored figures, so
// receipts saved meanwhile from other workstations are kept.

// One receipt as the receipt dialog stores it, already converted and checked.
struct ReceiptEntry
{
    QString number;    // zddh, proposed when the dialog opened
    QString waybill;   // qkdh = x_tyb.djh
    QString summary;   // zy
    double amount = 0; // hkje, as typed
    QDate date;        // djrq
    QString payer;     // khmc
    QString phone;     // lxdh
    QString method;    // skfs
    QString bearer;    // yfcdf
};

// Stores the receipt and moves its amount on the waybill in one transaction. When the proposed
// number was taken meanwhile, a fresh one is drawn inside the transaction. Returns the number
// the receipt was stored under. Throws Error (nothing stored) when the waybill no longer exists
// or a statement fails.
QString storeReceipt(const ReceiptEntry &entry);

// Deletes the receipt and moves its stored amount back onto its waybill in one transaction.
// False when no receipt of that number is stored (deleted meanwhile): nothing is moved.
bool deleteReceipt(const QString &number);

// Adds the summary text to x_zyb unless it is stored already; a failure is ignored, the summary
// list is only a convenience.
void learnSummary(const QString &summary);
