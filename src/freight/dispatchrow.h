#pragma once

#include "common/money.h"

#include <QDate>
#include <QString>
#include <QVector>

class Query;

// The header of a loading-and-dispatch note, converted from the editor's boxes.
struct DispatchNoteHeader
{
    QString djh;
    QDate drq;
    QString toaddr, cphm, czxm, lxdh, bzsm;
    Money zxje, thje, glje, qtje;
    Money kzhjje; // the total box as it shows, not summed again
};

// One row of the note as the scratch table x_fhmxbls holds it; NULL numbers read as 0.
struct DispatchRow
{
    qint64 iid = 0;
    QString djh, hwbh, hwmc, bzsm, sfxhd, yfcdf, tydjh;
    double js = 0, zl = 0, tj = 0;
    Money yfje;
    QString shf; // receipt returned, carried for rows typed by hand
};

// A waybill the editor picked or dropped on this workstation (local dispatch_journal): its
// goods status may still have to go back to stock, with fhdh as given, while the editor named
// by holder (or no editor) holds it on the note djh.
struct JournalEntry
{
    qint64 iid = 0;
    QString djh, tydjh, fhdh;
    QString holder;
};

// Binds a row's own values: hwbh, hwmc, js, zl, tj, yfje, bzsm, sfxhd, yfcdf.
void bindRowGoods(Query &q, const DispatchRow &row);
// Reads those values from the current row of a scratch, stored or waybill row.
DispatchRow rowGoods(const Query &q);
// Reads a whole scratch or stored row: its goods, djh, tydjh and, where the row has them, iid
// and shf.
DispatchRow dispatchRowOf(const Query &q);
// Binds the header's values: djh, drq, toaddr, cphm, czxm, lxdh, the five amounts, bzsm.
void bindNoteHeader(Query &q, const DispatchNoteHeader &header);
// Reads those values from the current row of a stored header.
DispatchNoteHeader noteHeaderOf(const Query &q);

// A row that carries a picked waybill, not a blank or hand-typed one (those keep the note
// number in tydjh): tydjh is the row's waybill number, djh its note's.
bool carriesWaybill(const QString &tydjh, const QString &djh);
bool carriesWaybill(const DispatchRow &row);

// Goods status texts of x_tyb.hwzt.
QString inStockStatus();    // "在库"
QString dispatchedStatus(); // "已发货"

// Gives a query that several statements take in turn the next one; what it read is let go.
void setStatement(Query &q, const QString &statement);
