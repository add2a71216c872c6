#pragma once

#include "common/money.h"

#include <QDate>
#include <QString>

// Receipts against waybills (dd_hkb) and the money they move on their waybill (x_tyb): a
// receipt adds its amount to the waybill's received total yfkje and takes it off the owed total
// wfkje; deleting it moves the same amount back. Both run relative to the stored figures, in
// whole cents, so receipts saved meanwhile from other workstations are kept and the figures
// stay exact to the cent.

// One receipt as the receipt dialog stores it, already converted and checked.
struct ReceiptEntry
{
    QString number;  // zddh, proposed when the dialog opened
    QString waybill; // qkdh = x_tyb.djh
    QString summary; // zy
    Money amount;    // hkje, as typed
    QDate date;      // djrq
    QString payer;   // khmc
    QString phone;   // lxdh
    QString method;  // skfs
    QString bearer;  // yfcdf
};

class Connection;
struct SaveInputs;

// Stores the receipt under the caller's operator (czy) and moves its amount on the waybill, in
// one transaction in the waybills' turn on the caller's business connection. When the proposed
// number was taken meanwhile, a fresh one is drawn for the caller's operator and day inside the
// transaction. Returns the number the receipt was stored under. Throws Error (nothing stored)
// when the waybill no longer exists or a statement fails.
QString storeReceipt(const SaveInputs &inputs, const ReceiptEntry &entry);

// Deletes the receipt row `iid` and moves its stored amount back onto its waybill, in one
// transaction in the waybills' turn. False when the delete did not remove that one row (deleted
// meanwhile): nothing is moved.
bool deleteReceipt(Connection &business, qint64 iid);

// Adds the summary text to x_zyb unless it is stored already; a failure is ignored, the summary
// list is only a convenience.
void learnSummary(Connection &business, const QString &summary);
