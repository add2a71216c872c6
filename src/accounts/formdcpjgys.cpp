/*
 * Hands NameLookup a fixed setup that searches parts suppliers in w_gysmcb by gysmc alone and
 * lists them ordered by that name.
 */
#include "accounts/formdcpjgys.h"

TFormdcpjgys::TFormdcpjgys(QWidget *owner)
    : NameLookup(
        {QStringLiteral("Formdcpjgys"),
         QStringLiteral("配件供应商查询"),
         QStringLiteral("请输入供应商"),
         QStringLiteral("gysmc"),
         QStringLiteral("供应商名称"),
         {QStringLiteral(
              "select * from w_gysmcb where gysmc like :gysmc escape '\\'  order by  gysmc "),
          {QStringLiteral("gysmc")}}},
        owner)
{
}
