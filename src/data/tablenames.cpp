/*
 * Holds one fixed lookup from table name to the name the clerk sees, built once and shared by
 * every caller; the first group covers the business database, the second the workstation's local
 * one.
 */
#include "data/tablenames.h"

// Several tables share one clerk name (fcd and scd, tb_khb and tb_mxb, the two dy tables, and
// dispatch_journal and dispatch_holder with x_fhmxbls), so the map cannot be turned round to find
// a single table.
const QHash<QString, QString> &tableNames()
{
    // A function-local static is initialised on the first call only, and C++ makes that
    // initialisation happen once even with concurrent first calls. Keys are lower case and QHash
    // compares them exactly, so a name spelt in another case is not found.
    static const QHash<QString, QString> names = {
        // The business database.
        {QStringLiteral("dd_ckhzb"), QStringLiteral("物流单")},
        {QStringLiteral("dd_ckmxb"), QStringLiteral("物流单明细")},
        {QStringLiteral("x_tyb"), QStringLiteral("托运单")},
        {QStringLiteral("x_fhhzb"), QStringLiteral("装车发货单")},
        {QStringLiteral("x_fhmxb"), QStringLiteral("装车发货明细")},
        {QStringLiteral("dd_hkb"), QStringLiteral("收款记录")},
        {QStringLiteral("x_zyb"), QStringLiteral("收款摘要")},
        {QStringLiteral("w_jsaddrb"), QStringLiteral("站点")},
        {QStringLiteral("x_bzfsb"), QStringLiteral("发货站点")},
        {QStringLiteral("w_clxxb"), QStringLiteral("车辆")},
        {QStringLiteral("x_dwmcb"), QStringLiteral("收发货单位")},
        {QStringLiteral("x_hwmcb"), QStringLiteral("货物名称")},
        {QStringLiteral("x_jsfsb"), QStringLiteral("结算方式")},
        {QStringLiteral("x_jjfsb"), QStringLiteral("交接方式")},
        {QStringLiteral("x_cxmcb"), QStringLiteral("车型")},
        {QStringLiteral("jf_ygb"), QStringLiteral("员工")},
        {QStringLiteral("dd_fzb"), QStringLiteral("固定选项")},
        {QStringLiteral("w_khmcb"), QStringLiteral("客户")},
        {QStringLiteral("w_wxcmcb"), QStringLiteral("修理厂")},
        {QStringLiteral("w_gysmcb"), QStringLiteral("配件供应商")},
        {QStringLiteral("w_ysmxb"), QStringLiteral("车辆运输记录")},
        {QStringLiteral("w_yshzb"), QStringLiteral("司机工资")},
        {QStringLiteral("w_hchzb"), QStringLiteral("外调回车")},
        {QStringLiteral("w_hcmxb"), QStringLiteral("外调回车明细")},
        {QStringLiteral("w_wxhzb"), QStringLiteral("车辆维修")},
        {QStringLiteral("w_wxmxb"), QStringLiteral("车辆维修明细")},
        {QStringLiteral("userk"), QStringLiteral("操作员")},
        {QStringLiteral("yhqxb"), QStringLiteral("操作员权限")},
        {QStringLiteral("fcd"), QStringLiteral("功能目录")},
        {QStringLiteral("scd"), QStringLiteral("功能目录")},
        {QStringLiteral("yhczrz"), QStringLiteral("登录记录")},
        // The workstation's local database.
        {QStringLiteral("dd_rkmxbls"), QStringLiteral("物流单临时明细")},
        {QStringLiteral("tb_khb"), QStringLiteral("物流单打印数据")},
        {QStringLiteral("tb_mxb"), QStringLiteral("物流单打印数据")},
        {QStringLiteral("x_fhmxbls"), QStringLiteral("装车发货临时明细")},
        {QStringLiteral("x_tyddy"), QStringLiteral("托运单打印数据")},
        {QStringLiteral("x_fhhzbdy"), QStringLiteral("装车发货单打印数据")},
        {QStringLiteral("x_fhmxbdy"), QStringLiteral("装车发货单打印数据")},
        {QStringLiteral("dispatch_journal"), QStringLiteral("装车发货临时明细")},
        {QStringLiteral("dispatch_holder"), QStringLiteral("装车发货临时明细")},
    };
    // The reference stays valid for the rest of the program's run.
    return names;
}
