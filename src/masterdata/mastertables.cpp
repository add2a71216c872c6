/*
 * Builds the statement sets that keep one row per key in each master table, one function per
 * table. Each returns a KeyedStatements in field order table, count, remove, insert, key, kind, so
 * an empty `{}` leaves that statement blank. replaceRow and insertNewRow in masterwrites.cpp bind
 * the `key` parameters into count and remove and every row value into insert.
 */
#include "masterdata/mastertables.h"

namespace mastertables {

// Counts by bzfs before an insert; its remove statement is left blank.
KeyedStatements dispatchStations()
{
    return {QStringLiteral("x_bzfsb"),
            QStringLiteral("select count(*) as expr1001 from x_bzfsb where  bzfs= :bzfs  "),
            {},
            {QStringLiteral("insert into x_bzfsb(bzfs )"), QStringLiteral(" values(:bzfs)")},
            {QStringLiteral("bzfs")},
            QStringLiteral("发货站点")};
}

KeyedStatements stations()
{
    // The key is jsaddr with bz, so one station name can stand once under each bz; pyzjh is
    // written by the insert but is not part of the key.
    return {QStringLiteral("w_jsaddrb"),
            QStringLiteral(
                "select count(*) as expr1001 from w_jsaddrb where  jsaddr= :jsaddr and bz= :bz "),
            {},
            {QStringLiteral("insert into w_jsaddrb(jsaddr,pyzjh,bz )"),
             QStringLiteral(" values(:jsaddr,:pyzjh,:bz)")},
            {QStringLiteral("jsaddr"), QStringLiteral("bz")},
            QStringLiteral("站名称")};
}

KeyedStatements vehicles()
{
    // For a vehicle row {cphm, czxm, lxdh, bzsm}, count and delete bind only cphm while the insert
    // binds all four, so a second add of the same plate replaces the driver and phone instead of
    // adding a row.
    return {QStringLiteral("w_clxxb"),
            QStringLiteral("select count(*) as expr1001 from w_clxxb where cphm= :cphm "),
            QStringLiteral("delete from w_clxxb where cphm= :cphm "),
            {QStringLiteral("insert into w_clxxb(cphm,czxm,lxdh,bzsm)"),
             QStringLiteral(" values(:cphm,:czxm,:lxdh,:bzsm) ")},
            {QStringLiteral("cphm")},
            QStringLiteral("车辆")};
}

KeyedStatements units()
{
    // The key is bz with dwmc; lxdh, bzsm and addr are written only by the insert.
    return {
        QStringLiteral("x_dwmcb"),

        QStringLiteral("select count(*) as expr1001 from x_dwmcb where bz= :bz and dwmc= :dwmc "),
        QStringLiteral("delete from x_dwmcb where bz= :bz and dwmc= :dwmc  "),
        {QStringLiteral("insert into x_dwmcb(bz,dwmc,lxdh,bzsm,addr)"),
         QStringLiteral(" values(:bz,:dwmc,:lxdh,:bzsm,:addr) ")},
        {QStringLiteral("bz"), QStringLiteral("dwmc")},
        QStringLiteral("收发货单位")};
}

KeyedStatements goodsNames()
{
    // With no count statement, replaceRow treats the key as present and runs the delete before
    // every insert.
    return {QStringLiteral("x_hwmcb"),
            {},
            QStringLiteral("delete from x_hwmcb where hwmc= :hwmc and xhgg= :xhgg "),
            {QStringLiteral("insert into x_hwmcb(hwmc,xhgg) values(:hwmc,:xhgg)")},
            {QStringLiteral("hwmc"), QStringLiteral("xhgg")},
            QStringLiteral("货物名称")};
}

// The code lists and the employees: one value column as key, deleted without counting.
static KeyedStatements singleKey(const QString &table,
                                 const QString &remove,
                                 const QString &insert,
                                 const QString &key,
                                 const QString &kind)
{
    // Leaves count empty, so replaceRow reports `existed` as true and deletes the key's rows
    // without counting them first.
    return {table, {}, remove, {insert}, {key}, kind};
}

KeyedStatements settlementMethods()
{
    return singleKey(QStringLiteral("x_jsfsb"),
                     QStringLiteral("delete from x_jsfsb where jsfs= :jsfs "),
                     QStringLiteral("insert into x_jsfsb(jsfs) values(:jsfs)"),
                     QStringLiteral("jsfs"),
                     QStringLiteral("结算方式"));
}

KeyedStatements handoverMethods()
{
    return singleKey(QStringLiteral("x_jjfsb"),
                     QStringLiteral("delete from x_jjfsb where jjfs= :jjfs "),
                     QStringLiteral("insert into x_jjfsb(jjfs) values(:jjfs)"),
                     QStringLiteral("jjfs"),
                     QStringLiteral("交接方式"));
}

KeyedStatements vehicleTypes()
{
    return singleKey(QStringLiteral("x_cxmcb"),
                     QStringLiteral("delete from x_cxmcb where cxmc= :cxmc "),
                     QStringLiteral("insert into x_cxmcb(cxmc) values(:cxmc)"),
                     QStringLiteral("cxmc"),
                     QStringLiteral("车型"));
}

KeyedStatements employees()
{
    // Only ygxm is the key: pyzjh, lxdh and bzsm are replaced along with it.
    return singleKey(
        QStringLiteral("jf_ygb"),

        QStringLiteral("delete from jf_ygb where ygxm= :ygxm "),
        QStringLiteral("insert into jf_ygb(ygxm,pyzjh,lxdh,bzsm) values(:ygxm,:pyzjh,:lxdh,:bzsm)"),
        QStringLiteral("ygxm"),
        QStringLiteral("员工"));
}

} // namespace mastertables
