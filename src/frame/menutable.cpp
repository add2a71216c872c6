/*
 * Holds the main menu and the navigation panel as two static tables, handed out by reference
 * through mainMenuTable and navigationButtons. findMenuEntry looks a row up by component name, and
 * isSeparator tells a separator row by its caption. Each sub-item row names its top-level row in
 * parent, and the top-level row comes before its sub-items.
 */
#include "frame/menutable.h"

#include <cstring>

namespace frame {

bool MenuEntry::isSeparator() const
{
    // A separator is a caption of exactly "-". The caption must not be null, which holds for every
    // row below.
    return std::strcmp(caption, "-") == 0;
}

namespace {

// Short aliases that keep the rows below on one line each.
constexpr MenuCommand none = MenuCommand::None;
constexpr MenuCommand open = MenuCommand::OpenScreen;

// Fields in order are name, parent, caption, enabled, visible, command and screen. Names must stay
// unique, because findMenuEntry returns the first match and a duplicate would hide the later row.
// Separator rows have names too, so the grants can address them like any other item.
const QVector<MenuEntry> menuTable = {
    {"m_jcsjgl", nullptr, "基础数据管理", true, true, none, nullptr},
    {"N34", "m_jcsjgl", "到达站和发站和中转站设置", false, true, open, "TFormjsaddrgl"},
    {"N30", "m_jcsjgl", "司机/车辆信息设置", false, true, open, "TFormclxxgl"},
    {"N31", "m_jcsjgl", "收发货单位设置", false, true, open, "TFormwdclgl"},
    {"N6", "m_jcsjgl", "货物名称设置", false, true, open, "TFormhwmcgl"},
    {"N33", "m_jcsjgl", "所在发货站点名称设置", false, true, open, "TFormksaddrgl"},
    {"N7", "m_jcsjgl", "结算方式设置", false, false, open, "TFormsfxmgl"},
    {"N2", "m_jcsjgl", "交接方式设置", false, false, open, "TFormjjgl"},
    {"N12", "m_jcsjgl", "车型设置", false, false, open, "TFormcxgl"},
    {"s_qtsz", "m_jcsjgl", "报表抬头名称设置", true, false, open, "TFormqtcs"},
    {"N47", "m_jcsjgl", "-", false, false, none, nullptr},
    {"N5", "m_jcsjgl", "员工设置", false, false, open, "TFormygcx"},

    {"m_rccl", nullptr, "日常业务管理", true, true, none, nullptr},
    {"N38", "m_rccl", "物流单管理", false, true, open, "TFormrkgl"},
    {"N8", "m_rccl", "装车发货管理", false, false, open, "TFormfhdgl"},
    {"N3", "m_rccl", "回单登记", false, false, open, "TFormhdgl"},
    {"N16", "m_rccl", "货物状态查询", false, false, open, "TFormhwztcx"},

    {"N11", nullptr, "查询管理", true, true, none, nullptr},
    {"N13", "N11", "运输应收款管理", false, false, open, "TFormysyskgl"},
    {"N14", "N11", "-", false, false, none, nullptr},
    {"n118", "N11", "运费收款明细查询", false, false, open, "TFormkhhkmx"},
    {"N15", "N11", "运费欠款统计", false, false, open, "TFormkhysktj"},
    {"N19", "N11", "-", false, false, none, nullptr},
    {"N20", "N11", "车辆支出统计", false, false, open, "TFormclzccx"},
    {"N17", "N11", "物流单明细查询", false, true, open, "TFormtydcx"},

    // Hidden as a whole, so none of its items can be reached.
    {"m_sjtj", nullptr, "数据统计管理", true, false, none, nullptr},
    {"s_sjtj", "m_sjtj", "运输单查询", false, true, open, "TFormclyscx"},
    {"N53", "m_sjtj", "按车牌号工资查询", false, true, open, "TFormsjgzcx"},
    {"N555", "m_sjtj", "利润查询统计", false, true, open, "TFormclllcx"},
    {"N49", "m_sjtj", "-", false, false, none, nullptr},
    {"s_xhmxcx", "m_sjtj", "外调回车明细查询", false, false, open, "TFormwdhcmx"},
    {"N50", "m_sjtj", "车辆维修查询(按车牌号和维修厂)", false, false, open, "TFormclwxcx"},
    {"N51", "m_sjtj", "车辆维修查询(按供应商查询)", false, false, open, "TFormclwxcxgys"},
    {"N52", "m_sjtj", "-", true, true, none, nullptr},

    {"m_czygl", nullptr, "操作员管理", true, true, none, nullptr},
    {"s_xzczy", "m_czygl", "编辑操作员", false, true, open, "Tuserfm"},
    {"s_czysqgl", "m_czygl", "操作员授权管理", false, true, open, "Tyhsqglfm"},

    {"m_xtwh", nullptr, "系统维护", true, true, none, nullptr},
    {"s_csh", "m_xtwh", "系统初始化", false, true, open, "TFormxtcsh"},

    {"About", nullptr, "在线帮助", true, true, none, nullptr},
    {"N9", "About", "软件操作帮助", true, true, MenuCommand::OpenManual, nullptr},
    {"N4", "About", "在线帮助", true, true, open, "TFormzxbz"},
    {"N116", "About", "-", true, true, none, nullptr},
    {"N1", "About", "-", true, true, none, nullptr},
    {"n22", "About", "退出", true, true, MenuCommand::Exit, nullptr},
};

// Fields in order are name, caption, visible, requiredItem and screen. Two buttons can require the
// same item and still open different screens: spSkinButton2 and spSkinButton13 both require N38.
// spSkinButton3 has no required item, so it is never refused.
const QVector<NavigationButton> buttons = {
    {"spSkinButton2", "物流单管理", true, "N38", "TFormrkgl"},
    {"spSkinButton15", "物流单明细查询", true, "N17", "TFormtydcx"},
    {"spSkinButton1", "车辆驾驶员设置", true, "N30", "TFormclxxgl"},
    {"spSkinButton4", "收发货单位设置", true, "N31", "TFormwdclgl"},
    {"spSkinButton13", "托运单管理", false, "N38", "Tformtydgl"},
    {"BitBtn1", "托运单查询", false, "N17", "TFormtydcx"},
    {"spSkinButton3", "运费对账统计", false, nullptr, "TFormkhysktj"},
    {"spSkinButton14", "车辆支出统计", false, "N20", "TFormclzccx"},
    {"spSkinButton6", "装车发货管理", false, "N8", "TFormfhdgl"},
};

} // namespace

// The tables are namespace-scope statics, so the returned references stay valid for the whole run.
const QVector<MenuEntry> &mainMenuTable()
{
    return menuTable;
}

const QVector<NavigationButton> &navigationButtons()
{
    return buttons;
}

// Linear search with strcmp, so name must not be null. For example, "N17" returns the 物流单明细查询 row
// and an unknown name falls through to nullptr.
const MenuEntry *findMenuEntry(const char *name)
{
    for (const MenuEntry &entry : menuTable) {
        if (std::strcmp(entry.name, name) == 0)
            return &entry;
    }
    return nullptr;
}

} // namespace frame
