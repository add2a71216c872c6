#include "accounts/formdcpjgys.h"

#include "data/dbhouse.h"
#include "platform/sql/likepattern.h"

TFormdcpjgys::TFormdcpjgys(QWidget *owner)
    : LookupDialog({QStringLiteral("Formdcpjgys"),
                    QStringLiteral("配件供应商查询"),
                    dbhouse->qty,
                    QStringLiteral("请输入供应商"),
                    {{QStringLiteral("gysmc"), QStringLiteral("供应商名称"), 260}},
                    QStringLiteral("选择"),
                    QStringLiteral("取消"),
                    QStringLiteral("BitBtn2"),
                    QStringLiteral("BitBtn3"),
                    QStringLiteral("BitBtn1")},
                   owner)
{
}

void TFormdcpjgys::runSearch(Query &query, const QString &text)
{
    query.close();
    query.setSql(QStringLiteral(
        "select * from w_gysmcb where gysmc like :gysmc escape '\\'  order by  gysmc "));
    query.setText(QStringLiteral("gysmc"), likepattern::contains(text));
    query.open();
}
