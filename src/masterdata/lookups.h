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
};

enum class UnitLookupResult { NoRows, Cancelled, Chosen };

struct UnitLookup
{
    UnitLookupResult result = UnitLookupResult::NoRows;
    std::optional<LookupRow> chosen; // the unit, when Chosen
};

// The unit lookup of the editors and lists, on qwty: finds the units of one kind whose name
// contains `text` (the dialog's own search), then, when it found some, lets the operator choose
// one in TFormdcdwxx. The rows are closed again: the choice comes back as a value.
UnitLookup lookupUnit(QWidget *owner, UnitKind kind, const QString &text);
