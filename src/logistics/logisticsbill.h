#pragma once

#include "common/documentversion.h"
#include "common/money.h"
// The statements on the scratch lines, which callers of the save use beside it.
#include "logistics/scratchlines.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

// The header of the bill in the editor, converted from its boxes.
struct LogisticsBillHeader
{
    QString ddbh;                       // automatic number
    QString sgdh;                       // hand number
    QString khbh;                       // driver
    QString khmc;                       // plate
    QString lxdh;                       // telephone
    QString bzsm;                       // the bill's remark
    QString khdz;                       // the header address (hidden box)
    QString lxr, ywy, htbh, cgdh, ckmc; // hidden boxes the stamp writes
    QDate drq;
    QString zdmc; // dispatch station of the operator who saves
};

// One consignment line as the scratch table holds it.
struct LogisticsBillLine
{
    qint64 iid = 0;
    QString khdz, spbh, spmc, xhgg, sppyzjh, fhr, fhrdh, shr, shrdh, zzmc, dzmc, czy, bzsm, sfdyld;
    double sl = 0, zl = 0; // pieces and weight
    Money xfje, tfje, hfje, dsje, hjje, yfje;
    bool sfxz = false; // ticked for the joint forms
};

// A line's freight and total follow from its four amounts as typed.
inline Money lineFreight(Money xfje, Money tfje, Money hfje)
{
    return xfje + tfje + hfje;
}
inline Money lineTotal(Money xfje, Money tfje, Money hfje, Money dsje)
{
    return lineFreight(xfje, tfje, hfje) + dsje;
}

// The sums the editor's status bar shows over its scratch lines, as the lines hold them.
struct BillTotals
{
    double sl = 0;
    double yfje = 0;
    double dsje = 0;
};

// Nine integer digits at most for every amount a bill stores or prints: each check refuses, with
// the message of a box's amount, the first total past them, named as the operator finds it.
//
// A typed line before it is added or changed: its freight ("本行运费") and total ("本行合计"),
// which follow from its four amounts.
void requireLineFits(Money xfje, Money tfje, Money hfje, Money dsje);
// The lines of a bill in iid order, as the save stores them and the delivery list prints them:
// each line's freight and total ("第2行的合计"), then "总运费" and "总代收".
void requireBillFits(const QVector<LogisticsBillLine> &lines);
// The lines of a bill in iid order, of which the joint forms print the ticked ones: each ticked
// line's freight and total, then "提付合计", "代收合计" and their sum "应收合计".
void requireJointFormsFit(const QVector<LogisticsBillLine> &lines);

class Query;

// The statement that writes a whole line into table (dd_ckmxb with zdmc, or the scratch lines
// without it) and the binding of the line's own columns; the caller binds the header's.
void prepareLineInsert(Query &q, const QString &table, bool withStation);
void bindLineValues(Query &q, const LogisticsBillLine &line);
// The columns an operator types or changes on a line beside its goods and amounts: parties,
// stations, address, remark, pieces and weight.
void bindLineParties(Query &q, const LogisticsBillLine &line);

// The number and hand number a bill was stored under.
struct StoredBill
{
    QString ddbh;
    QString sgdh;
    OpenedVersion held;      // its header row as stored now: what the editor's next save replaces
    bool renumbered = false; // a new bill whose number another bill had taken meanwhile
};

// The tables a bill's save and delete lock to take their turn.
const QStringList &logisticsBillTables();

class Connection;
struct SaveInputs;

// Stores one bill on the caller's business connection in one transaction: every line in the
// given order, then the header, under the caller's operator (czy), whose totals are the sums of
// those lines. `opened` is the header row the editor opened or stored, at the version it holds
// (iid 0 for a new bill): that bill is replaced, its header row kept at the next version, only
// while it still holds that version; saved or deleted on another workstation since, nothing is
// written and DocumentChanged says who saved it. A new bill starts at version 1; when another
// bill took its number, it is stored under a fresh number drawn for the caller's operator and day
// inside the transaction (the hand number follows when it still held the old number). Nothing
// stays written when a statement fails.
StoredBill storeLogisticsBill(const SaveInputs &inputs,
                              const LogisticsBillHeader &header,
                              const QVector<LogisticsBillLine> &lines,
                              const OpenedVersion &opened);

// Deletes a stored bill's lines and header; the caller holds the transaction.
void deleteStoredBill(Connection &business, const QString &ddbh);
// The list's delete: lines and header in one transaction, in the bill's turn.
void removeLogisticsBill(Connection &business, const QString &ddbh);
