#include "accounts/formdcwxc.h"

#include "data/dbhouse.h"
#include "platform/sql/likepattern.h"

TFormdcwxc::TFormdcwxc(QWidget *owner)
    : LookupDialog({QStringLiteral("Formdcwxc"),
                    QStringLiteral("维修厂查询"),
                    dbhouse->qty,
                    QStringLiteral("请输入维修厂名"),
                    {{QStringLiteral("wxcmc"), QStringLiteral("维修厂名称"), 260}},
                    QStringLiteral("选择"),
                    QStringLiteral("取消"),
                    QStringLiteral("BitBtn2"),
                    QStringLiteral("BitBtn3"),
                    QStringLiteral("BitBtn1")},
                   owner)
{
}

void TFormdcwxc::runSearch(Query &query, const QString &text)
{
    const QString pattern = likepattern::contains(text);
    query.close();
    query.setSql(QStringLiteral("select * from w_wxcmcb where wxcmc like :wxcmc escape '\\' or "
                                "pyzjh like :pyzjh escape '\\' order by wxcmc "));
    query.setText(QStringLiteral("wxcmc"), pattern);
    query.setText(QStringLiteral("pyzjh"), pattern);
    query.open();
}
