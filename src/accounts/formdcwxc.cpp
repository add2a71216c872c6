/*
 * Hands NameLookup a fixed setup that searches repair shops in w_wxcmcb. The text is matched
 * against wxcmc or pyzjh, the two placeholders the statement names.
 */
#include "accounts/formdcwxc.h"

TFormdcwxc::TFormdcwxc(QWidget *owner)
    : NameLookup({QStringLiteral("Formdcwxc"),
                  QStringLiteral("维修厂查询"),
                  QStringLiteral("请输入维修厂名"),
                  QStringLiteral("wxcmc"),
                  QStringLiteral("维修厂名称"),
                  {QStringLiteral("select * from w_wxcmcb where wxcmc like :wxcmc escape '\\' or "
                                  "pyzjh like :pyzjh escape '\\' order by wxcmc "),
                   {QStringLiteral("wxcmc"), QStringLiteral("pyzjh")}}},
                 owner)
{
}
