#pragma once

#include "common/lookupdialog.h"

// The kind of unit the unit lookup searches: consignors ("发货单位") or consignees ("收货单位").
enum class UnitKind { Consignor, Consignee };

// The value of x_dwmcb.bz for the kind.
QString unitKindText(UnitKind kind);

// "车辆查询": vehicles with their driver over the data module's qdcty.
class TFormdcld : public LookupDialog
{
    Q_OBJECT
public:
    explicit TFormdcld(QWidget *owner = nullptr);

protected:
    void runSearch(Query &query, const QString &text) override;
};

// "单位信息查询": consignor or consignee units (as its kind says) over qwty.
class TFormdcdwxx : public LookupDialog
{
    Q_OBJECT
public:
    explicit TFormdcdwxx(UnitKind kind, QWidget *owner = nullptr);

    UnitKind kind() const { return m_kind; }

protected:
    void runSearch(Query &query, const QString &text) override;

private:
    UnitKind m_kind;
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

struct UnitLookup
{
    UnitLookupResult result = UnitLookupResult::NoRows;
    std::optional<LookupRow> chosen; // the unit, when Chosen
};

// The unit lookup of the waybill screens, on qwty: runs the statement (its lines in order) for
// units of one kind whose name contains `text`, then, when it found rows, lets the operator
// choose one in TFormdcdwxx.
UnitLookup
lookupUnit(QWidget *owner, bool consignee, const QStringList &statement, const QString &text);
