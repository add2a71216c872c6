/*
 * Fills the Setup of the common lookup dialog to search customers in w_khmcb. The typed search is
 * matched against either khmc or pyzjh, and the results show name and phone columns ordered by
 * khmc. All behaviour beyond this setup, such as searching, choosing and cancelling, comes from
 * LookupDialog.
 */
#include "accounts/formdckh.h"

#include "data/dbhouse.h"

namespace {

LookupDialog::Setup customerSetup()
{
    LookupDialog::Setup setup;
    setup.formName = QStringLiteral("Formdckh");
    setup.caption = QStringLiteral("客户信息查询");
    setup.query = dbhouse->qdckh;
    setup.prompt = QStringLiteral("请输入客户名称");
    setup.columns = {{QStringLiteral("khmc"), QStringLiteral("客户名称"), 220},
                     {QStringLiteral("lxdh"), QStringLiteral("联系电话"), 140}};
    setup.search = {QStringLiteral("select * from w_khmcb where khmc like :khmc escape '\\' or  "
                                   "pyzjh like :pyzjh escape '\\' order by khmc "),
                    {QStringLiteral("khmc"), QStringLiteral("pyzjh")}};
    setup.acceptText = QStringLiteral("选择");
    setup.acceptName = QStringLiteral("BitBtn2");
    setup.cancelName = QStringLiteral("BitBtn3");
    setup.searchName = QStringLiteral("BitBtn1");
    setup.focusGridOnShow = false;
    return setup;
}

} // namespace

TFormdckh::TFormdckh(QWidget *owner)
    : LookupDialog(customerSetup(), owner)
{
}
