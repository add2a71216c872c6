#pragma once

#include "common/lookupdialog.h"

// Set by every caller just before it opens TFormdcdwxx: true when the operator looks for a
// consignee unit ("收货单位"), false for a consignor unit ("发货单位").
extern bool UnitLookupKind;

// "车辆查询": vehicles with their driver over the data module's qdcty.
class TFormdcld : public LookupDialog
{
    Q_OBJECT
public:
    explicit TFormdcld(QWidget *owner = nullptr);

protected:
    void runSearch(Query &query, const QString &text) override;
};

// "单位信息查询": consignor or consignee units (as UnitLookupKind says) over qwty.
class TFormdcdwxx : public LookupDialog
{
    Q_OBJECT
public:
    explicit TFormdcdwxx(QWidget *owner = nullptr);

protected:
    void runSearch(Query &query, const QString &text) override;
};

// "货物名称查询": goods names over qdchw, found by name, pinyin initials or number.
class TFormdchwxx : public LookupDialog
{
    Q_OBJECT
public:
    explicit TFormdchwxx(QWidget *owner = nullptr);

protected:
    void runSearch(Query &query, const QString &text) override;
};

enum class UnitLookupResult { NoRows, Cancelled, Chosen };

// The unit lookup of the waybill screens, on qwty: runs the statement (its lines in order) for
// units of one kind whose name contains `text`, then, when it found rows, lets the operator
// choose one in TFormdcdwxx. On Chosen the caller reads the current row of qwty.
UnitLookupResult
lookupUnit(QWidget *owner, bool consignee, const QStringList &statement, const QString &text);
