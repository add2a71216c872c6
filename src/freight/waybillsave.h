#pragma once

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
    double js = 0, zl = 0, tj = 0, yfje = 0, yfje1 = 0, yfje2 = 0, dshk = 0;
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
    qint64 iid = 0;          // the row it was stored as
    bool inserted = false;   // a new row; false: the stored row was updated
    bool renumbered = false; // a new waybill whose number another waybill had taken meanwhile
    double yfkje = 0;        // the receipts recorded against it
};

// Stores the waybill on the business database in one transaction: the row itself (inserted as
// "在库" with the operator `czy`, or updated leaving status, dispatch number and creator alone),
// the dispatch rows that carry a stored waybill, the received and owed amounts from its receipts,
// and the stations, units, vehicle and goods names it names, each replaced by delete-then-insert.
// The stored row is updated only while its number still names the row `storedIid` (the one the
// editor opened or stored; 0 for a new waybill); otherwise the waybill is inserted as a new one
// and never overwrites another: when its number is taken it draws a fresh number inside the
// transaction (the hand number follows when it still held the old number). Nothing stays
// written when a statement fails.
// The tables that operations on waybills and their money lock to take their turn: the waybills,
// their receipts and the dispatch rows that carry them.
const QStringList &waybillTables();

StoredWaybill storeWaybill(const Waybill &waybill, qint64 storedIid, const QString &czy);
