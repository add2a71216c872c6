#pragma once

#include "common/documentversion.h"
#include "common/money.h"

#include <QDate>
#include <QString>
#include <QStringList>

// One waybill as the editor's boxes give it, every date and number already converted.
struct Waybill
{
    QString djh; // key number
    QDate drq;
    QString toaddr, sfsh, shdw, shlxdh, shaddr, fhdw, fhlxdh, fhaddr, ysfs, jsfs;
    QString hwbh, hwmc, bzfs, cx;
    double js = 0, zl = 0, tj = 0;
    Money yfje, yfje1, yfje2, dshk;
    QString yfcdf, sfxhd, bzsm;
    QString cphm, jsyxm, jsydh;
    QString smjg, bxjg, shjg, qtjg; // fees, stored as typed
    QString jjfs, sfaddr;
    QString hwbh2, hwmc2, bzfs2, cx2;
    double js2 = 0, zl2 = 0;
    QString sgdjh; // hand number
};

// What a save stored.
struct StoredWaybill
{
    QString djh;
    QString sgdjh;
    OpenedVersion held;      // the row as stored now: what the editor's next save updates
    bool inserted = false;   // a new row; false: the stored row was updated
    bool renumbered = false; // a new waybill whose number another waybill had taken meanwhile
    Money yfkje;             // the receipts recorded against it
};

// The tables that operations on waybills and their money lock to take their turn: the waybills,
// their receipts and the dispatch rows that carry them.
const QStringList &waybillTables();

struct SaveInputs;

// Stores the waybill on the caller's business connection in one transaction: the row itself
// (inserted as "在库" with the caller's operator as czy, or updated leaving status, dispatch
// number and creator alone), the dispatch rows that carry a stored waybill, the received and
// owed amounts from its receipts, and the stations, units, vehicle and goods names it names,
// each replaced by delete-then-insert. `opened` is the row the editor opened or stored, at the
// version it holds (iid 0 for a new waybill): that row is updated, to the next version, only
// while it still holds that version; saved or deleted on another workstation since, nothing is
// written and DocumentChanged says who saved it. A new waybill is inserted at version 1 and never
// overwrites another: when its number is taken it draws a fresh number for the caller's operator
// and day inside the transaction (the hand number follows when it still held the old number).
// Nothing stays written when a statement fails.
StoredWaybill
storeWaybill(const SaveInputs &inputs, const Waybill &waybill, const OpenedVersion &opened);
