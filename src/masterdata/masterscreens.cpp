/*
 * Describes the nine master-data list screens and builds each one as a MasterListScreen from its
 * Description. Each description function names the screen's dataset, table, filters, grid columns
 * and statement builder. It also names the buttons, the delete statements, and the dialogs that
 * add, change or import rows. The TForm constructors at the end only pass one of these in. Two
 * templates share the change paths: changeCurrentRow updates a row by iid through a change dialog,
 * while changeThroughAddDialog reuses an add-or-replace dialog and then finds the row again.
 */
#include "masterdata/masterscreens.h"

#include "common/openedrow.h"
#include "data/dbhouse.h"
#include "frame/commandregistry.h"
#include "frame/formmain.h"
#include "masterdata/editdialogs.h"
#include "masterdata/gridcolumns.h"
#include "masterdata/imports.h"
#include "masterdata/mastertables.h"
#include "masterdata/masterwrites.h"
#include "platform/pinyin/pinyin.h"
#include "platform/sql/likepattern.h"
#include "platform/ui/prompter.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

using Op = MasterListScreen::Operation;
using Refresh = MasterListScreen::Refresh;
using Description = MasterListScreen::Description;

using likepattern::contains;
using likepattern::startsWith;
using masterdata::column;

// The dispatch-station, station, vehicle and unit lists ask this question before deleting a row.
// The goods-name and code lists ask deleteChosenRow, and the employee list asks its own.
const QString deleteThisRow = QStringLiteral("您确定要删除此条记录吗？");
const QString deleteChosenRow = QStringLiteral("您确定要删除你选择的这条记录吗？");

// The buttons of the dispatch-station and employee lists.
QVector<MasterListScreen::Button> skinButtons()
{
    // These buttons include no "修改", delete-all or import button. The dispatch-station and
    // employee lists therefore leave change, tableDelete and import unset.
    return {{QStringLiteral("spSkinButton4"), QStringLiteral("查询"), Op::Query},
            {QStringLiteral("spSkinButton1"), QStringLiteral("新增"), Op::Add},
            {QStringLiteral("spSkinButton3"), QStringLiteral("删除"), Op::Delete},
            {QStringLiteral("spSkinButton7"), QStringLiteral("导出Excel"), Op::Export},
            {QStringLiteral("spSkinButton6"), QStringLiteral("返回"), Op::Close}};
}

// The buttons of the vehicle and unit lists.
QVector<MasterListScreen::Button> vehicleButtons(const QString &deleteAllCaption)
{
    // The two lists differ only in the caption of the delete-all button. The object names do not
    // follow the order of the buttons: "删除" is BitBtn6 and "导出Excel" is BitBtn4.
    return {{QStringLiteral("BitBtn1"), QStringLiteral("查询"), Op::Query},
            {QStringLiteral("BitBtn2"), QStringLiteral("新增"), Op::Add},
            {QStringLiteral("BitBtn3"), QStringLiteral("修改"), Op::Change},
            {QStringLiteral("BitBtn6"), QStringLiteral("删除"), Op::Delete},
            {QStringLiteral("BitBtn8"), deleteAllCaption, Op::DeleteAll},
            {QStringLiteral("BitBtn7"), QStringLiteral("导入数据"), Op::Import},
            {QStringLiteral("BitBtn4"), QStringLiteral("导出Excel"), Op::Export},
            {QStringLiteral("BitBtn5"), QStringLiteral("返回"), Op::Close}};
}

// A change dialog on the list's current row: "确定" updates that row by its iid, unless another
// workstation changed or deleted it after the dialog opened; then the list is opened again.
template<typename Dialog>
void changeCurrentRow(MasterListScreen &screen,
                      const OpenedRow &opened,
                      const std::function<void(Dialog &)> &fill,
                      const QString &statement,
                      const std::function<QVector<QPair<QString, QString>>(Dialog &)> &parameters)
{
    // Both callbacks run inside openDialog while the dialog is alive. The references captured by
    // write therefore stay valid for every press of "确定".
    screen.openDialog<Dialog>(
        [&](Dialog &dialog) {
            fill(dialog);
            // write captures opened, statement and parameters by reference. They belong to the
            // caller's frame, which lasts until openDialog returns.
            dialog.write = [&] {
                // parameters is called when the write runs, so it reads what the boxes hold at the
                // press of "确定", not what they held when the dialog opened.
                updateOpenedRow(dbhouse->adoacccon, opened, statement, parameters(dialog));
            };
        },
        [&screen](Dialog &, int result) {
            // Any other result, such as that of "返回", leaves the list as it stands.
            if (result == ui::mrYes)
                reopenQuery(screen.query());
        });
}

// The add-or-replace dialogs of vehicles and units double as change dialogs: filled from the
// current row, they save under the key they hold. Afterwards the list goes back to the row
// that was current, or to the row now stored under its key when the save replaced it.
template<typename Dialog>
void changeThroughAddDialog(MasterListScreen &screen,
                            const QStringList &keyFields,
                            const std::function<void(Dialog &, const Query &)> &fill)
{
    // Without a current row, no dialog opens.
    if (!screen.hasCurrentRow())
        return;
    const Query *row = screen.query();
    // The iid and key values are read before the dialog opens, because a save that replaces the
    // stored rows of the key can take away the row that was current.
    const qint64 iid = row->toInt(QStringLiteral("iid"));
    QVector<QPair<QString, QString>> key;
    for (const QString &field : keyFields)
        key.append({field, row->text(field)});
    screen.openDialog<Dialog>([&](Dialog &dialog) {
        // The reset comes first so that it cannot empty what fill has just put into the boxes.
        // openOn then ties the dialog to this row.
        dialog.ini->click();
        fill(dialog, *row);
        dialog.openOn(*row);
    });
    // This runs whatever the dialog's result. Say a replace of the 车牌号 "A1" removed the old iid.
    // The first pass then finds nothing, and the row whose cphm reads "A1" becomes current.
    screen.returnToRow(iid, key);
}

Description dispatchStations()
{
    Description d;
    d.name = QStringLiteral("Formksaddrgl");
    d.caption = QStringLiteral("包装方式设置");
    d.dataset = QStringLiteral("qbzfs");
    d.table = QStringLiteral("x_bzfsb");
    d.filters = {{QStringLiteral("Edit1"), QStringLiteral("发货站点名称"), {}}};
    d.columns = {column("bzfs", "发货站点名称")};
    d.statement = [](Query &q, const MasterListScreen &s) {
        q.addSql(QStringLiteral(
            "select * from x_bzfsb where bzfs like :bzfs escape '\\' order by bzfs  "));
        // The single filter box feeds the LIKE pattern on bzfs through contains.
        q.setText(QStringLiteral("bzfs"), contains(s.filterText(QStringLiteral("Edit1"))));
    };
    d.buttons = skinButtons();
    d.hiddenQueryButton = QStringLiteral("ini");
    // No iid is rebound after the question. A row whose bzfs is "所有" is refused before the delete
    // statement runs.
    d.rowDelete = {deleteThisRow,
                   QStringLiteral("delete from x_bzfsb where iid= :iid "),
                   Refresh::Reopen,
                   QStringLiteral("bzfs"),
                   QStringLiteral("所有"),
                   QStringLiteral("所有是软件默认记录，不能删除！")};
    // While the dialog is open the list behind it shows every station, afterwards its filter.
    d.afterStore.statement = QStringLiteral("select * from x_bzfsb   order by bzfs  ");
    d.add = [](MasterListScreen &s) {
        // runQuery after the modal run puts the filtered statement back in place of the unfiltered
        // afterStore statement.
        s.openDialog<TFormxzksdz>();
        s.runQuery();
    };
    return d;
}

Description stations()
{
    Description d;
    d.name = QStringLiteral("Formjsaddrgl");
    d.caption = QStringLiteral("发站到达站和中转站管理");
    d.dataset = QStringLiteral("qjsaddr");
    d.table = QStringLiteral("w_jsaddrb");
    d.filters = {{QStringLiteral("Edit1"), QStringLiteral("发站或到站或中转站"), {}},
                 {QStringLiteral("ComboBox1"),
                  QStringLiteral("类别"),
                  {QStringLiteral("所有"),
                   QStringLiteral("发站"),
                   QStringLiteral("到站"),
                   QStringLiteral("中转站")}}};
    d.columns = {{QStringLiteral("bz"), QStringLiteral("类别")}, column("jsaddr", "站名称")};
    d.statement = [](Query &q, const MasterListScreen &s) {
        q.addSql(QStringLiteral("select * from w_jsaddrb where (pyzjh like :pyzjh escape '\\' or "
                                "jsaddr like :jsaddr escape '\\' )  "));
        // The kind "所有" adds no condition, so the list then shows every kind.
        const QString kind = s.filterText(QStringLiteral("ComboBox1"));
        if (kind != QStringLiteral("所有"))
            q.addSql(QStringLiteral(" and bz= :bz "));
        q.addSql(QStringLiteral(" order by bz,iid "));
        // One contains pattern is bound to both the quick code and the name. Typing a name or its
        // quick code finds the same rows.
        const QString name = contains(s.filterText(QStringLiteral("Edit1")));
        q.setText(QStringLiteral("pyzjh"), name);
        q.setText(QStringLiteral("jsaddr"), name);
        // bz is bound only when its condition was added, so the parameters always match the lines
        // of the SQL.
        if (kind != QStringLiteral("所有"))
            q.setText(QStringLiteral("bz"), kind);
    };
    d.buttons
        = {{QStringLiteral("spSkinButton4"), QStringLiteral("查询"), Op::Query},
           {QStringLiteral("spSkinButton1"), QStringLiteral("新增"), Op::Add},
           {QStringLiteral("spSkinButton2"), QStringLiteral("修改"), Op::Change},
           {QStringLiteral("spSkinButton3"), QStringLiteral("删除"), Op::Delete},
           {QStringLiteral("spSkinButton5"), QStringLiteral("删除所有站名称记录"), Op::DeleteAll},
           {QStringLiteral("spSkinButton7"), QStringLiteral("导出Excel"), Op::Export},
           {QStringLiteral("spSkinButton6"), QStringLiteral("返回"), Op::Close}};
    d.hiddenQueryButton = QStringLiteral("ini");
    d.rowDelete = {deleteThisRow,
                   QStringLiteral("delete from w_jsaddrb where iid= :iid "),
                   Refresh::Reopen,
                   {},
                   {},
                   {}};
    d.tableDelete = {QStringLiteral("您确定要删除所有站名称记录吗？"),
                     QStringLiteral("delete from w_jsaddrb   ")};
    d.add = [](MasterListScreen &s) { s.openDialog<TFormxzjsaddr>(); };
    d.change = [](MasterListScreen &s) {
        if (!s.hasCurrentRow())
            return;
        const Query *row = s.query();
        changeCurrentRow<TFormxgzmc>(
            s,
            openedRow(*row,
                      {QStringLiteral("jsaddr"), QStringLiteral("bz"), QStringLiteral("pyzjh")},
                      mastertables::stations()),
            [row](TFormxgzmc &dialog) {
                dialog.Edit2->setText(row->text(QStringLiteral("jsaddr")));
                dialog.ComboBox1->setEditText(row->text(QStringLiteral("bz")));
            },
            // The quick code follows the new name, or the old name's code would find it.
            QStringLiteral("update w_jsaddrb set bz= :bz, jsaddr= :jsaddr, pyzjh= :pyzjh "
                           "where iid= :iid "),
            [](TFormxgzmc &dialog) -> QVector<QPair<QString, QString>> {
                // The kind comes from the combo box's current text at the time of writing. The
                // name and its quick code both come from Edit2.
                return {{QStringLiteral("bz"), dialog.ComboBox1->currentText()},
                        {QStringLiteral("jsaddr"), dialog.Edit2->text()},
                        {QStringLiteral("pyzjh"), PinyinInitials(dialog.Edit2->text())}};
            });
    };
    return d;
}

Description vehicles()
{
    Description d;
    d.name = QStringLiteral("Formclxxgl");
    d.caption = QStringLiteral("车辆/驾驶员信息管理");
    d.dataset = QStringLiteral("qclxx");
    d.table = QStringLiteral("w_clxxb");
    d.filters = {{QStringLiteral("Edit1"), QStringLiteral("车牌号"), {}}};
    d.columns = {column("cphm", "车牌号"),
                 column("czxm", "司机"),
                 column("lxdh", "电话"),
                 {QStringLiteral("bzsm"), QStringLiteral("备注")}};
    d.statement = [](Query &q, const MasterListScreen &s) {
        q.addSql(QStringLiteral(
            "select * from w_clxxb where cphm like :cphm escape '\\' order by cphm "));
        q.setText(QStringLiteral("cphm"), contains(s.filterText(QStringLiteral("Edit1"))));
    };
    d.buttons = vehicleButtons(QStringLiteral("删除所有车辆记录"));
    d.rowDelete = {deleteThisRow,
                   QStringLiteral("delete from w_clxxb where iid= :iid "),
                   Refresh::Reopen,
                   {},
                   {},
                   {}};
    d.tableDelete = {QStringLiteral("您确定要删除所有车辆记录吗？"),
                     QStringLiteral("delete from w_clxxb   ")};
    // The list does not move to its last row after a save, and a failed reread says nothing.
    d.afterStore = {false, true};
    d.add = [](MasterListScreen &s) {
        // The hidden ini button empties the boxes before the dialog shows.
        s.openDialog<TFormxzcl>([](TFormxzcl &dialog) { dialog.ini->click(); });
    };
    d.change = [](MasterListScreen &s) {
        changeThroughAddDialog<TFormxzcl>(
            s, {QStringLiteral("cphm")}, [](TFormxzcl &dialog, const Query &row) {
                dialog.Edit1->setText(row.text(QStringLiteral("cphm")));
                dialog.Edit2->setText(row.text(QStringLiteral("czxm")));
                dialog.Edit3->setText(row.text(QStringLiteral("lxdh")));
                dialog.Edit4->setText(row.text(QStringLiteral("bzsm")));
            });
    };
    d.import = [](MasterListScreen &s) { s.openDialog<TFormdrkh>(); };
    return d;
}

Description units()
{
    Description d;
    d.name = QStringLiteral("Formwdclgl");
    d.caption = QStringLiteral("收发货单位设置");
    d.dataset = QStringLiteral("qdwmc");
    d.table = QStringLiteral("x_dwmcb");
    d.filters = {{QStringLiteral("Edit1"), QStringLiteral("单位名称或电话"), {}}};
    d.columns = {{QStringLiteral("bz"), QStringLiteral("单位类别")},
                 column("dwmc", "姓名/单位名称"),
                 column("lxdh", "联系电话"),
                 column("addr", "地址"),
                 {QStringLiteral("bzsm"), QStringLiteral("备注")}};
    d.statement = [](Query &q, const MasterListScreen &s) {
        q.addSql(QStringLiteral("select * from x_dwmcb where dwmc like :dwmc escape '\\' or lxdh "
                                "like :lxdh escape '\\' order by dwmc "));
        const QString text = s.filterText(QStringLiteral("Edit1"));
        // The same filter text matches dwmc anywhere through contains, but lxdh only through
        // startsWith. The two conditions are joined by or.
        q.setText(QStringLiteral("dwmc"), contains(text));
        q.setText(QStringLiteral("lxdh"), startsWith(text));
    };
    d.buttons = vehicleButtons(QStringLiteral("删除所有收发货单位"));
    d.rowDelete = {deleteThisRow,
                   QStringLiteral("delete from x_dwmcb where iid= :iid "),
                   Refresh::Reopen,
                   {},
                   {},
                   {}};
    d.tableDelete = {QStringLiteral("您确定要删除所有收发货人记录吗？"),
                     QStringLiteral("delete from x_dwmcb   ")};
    d.afterStore = {false, true};
    d.add = [](MasterListScreen &s) {
        s.openDialog<TFormxzwdcl>([](TFormxzwdcl &dialog) { dialog.ini->click(); });
    };
    d.change = [](MasterListScreen &s) {
        changeThroughAddDialog<TFormxzwdcl>(
            s,
            {QStringLiteral("bz"), QStringLiteral("dwmc")},
            [](TFormxzwdcl &dialog, const Query &row) {
                // setBoxText is used because it works on a combo box as well as on a line edit.
                MasterDialog::setBoxText(dialog.cbdwmc, row.text(QStringLiteral("bz")));
                dialog.Edit1->setText(row.text(QStringLiteral("dwmc")));
                dialog.Edit2->setText(row.text(QStringLiteral("lxdh")));
                dialog.Edit3->setText(row.text(QStringLiteral("addr")));
                dialog.Edit4->setText(row.text(QStringLiteral("bzsm")));
            });
    };
    d.import = [](MasterListScreen &s) { s.openDialog<TFormdrdw>(); };
    return d;
}

Description goodsNames()
{
    Description d;
    d.name = QStringLiteral("Formhwmcgl");
    d.caption = QStringLiteral("货物名称管理");
    d.dataset = QStringLiteral("qhwmc");
    d.table = QStringLiteral("x_hwmcb");
    d.filters = {{QStringLiteral("Edit1"), QStringLiteral("货物名称"), {}}};
    d.columns = {column("hwmc", "货物名称"), column("xhgg", "编号")};
    d.statement = [](Query &q, const MasterListScreen &s) {
        q.addSql(QStringLiteral("select * from x_hwmcb where hwmc like :hwmc escape '\\' or pyzjh "
                                "like :pyzjh escape '\\' "
                                "or xhgg like :xhgg escape '\\' order by hwmc "));
        const QString text = contains(s.filterText(QStringLiteral("Edit1")));
        // One contains pattern is bound to the name, quick code and number parameters alike.
        for (const char *parameter : {"hwmc", "pyzjh", "xhgg"})
            q.setText(QLatin1String(parameter), text);
    };
    d.buttons = {{QStringLiteral("BitBtn1"), QStringLiteral("查询"), Op::Query},
                 {QStringLiteral("BitBtn2"), QStringLiteral("新增"), Op::Add},
                 {QStringLiteral("BitBtn6"), QStringLiteral("修改"), Op::Change},
                 {QStringLiteral("BitBtn3"), QStringLiteral("删除一行"), Op::Delete},
                 {QStringLiteral("BitBtn7"), QStringLiteral("清除所有货品"), Op::DeleteAll},
                 {QStringLiteral("BitBtn8"), QStringLiteral("导入数据"), Op::Import},
                 {QStringLiteral("BitBtn4"), QStringLiteral("导出Excel"), Op::Export},
                 {QStringLiteral("BitBtn5"), QStringLiteral("返回"), Op::Close}};
    // After a delete the query is rebuilt from the filter box rather than reopened.
    d.rowDelete = {deleteChosenRow,
                   QStringLiteral("delete from x_hwmcb where iid= :iid "),
                   Refresh::QueryAgain,
                   {},
                   {},
                   {}};
    d.tableDelete = {QStringLiteral("您确定要删除所有货品记录吗？"),
                     QStringLiteral("delete from x_hwmcb   ")};
    // After a save the list stands on its last row, and a failed reread says nothing.
    d.afterStore = {true, true};
    d.add = [](MasterListScreen &s) {
        // Both boxes are emptied before the dialog shows, so a new entry starts blank.
        s.openDialog<TFormxzhwmc>([](TFormxzhwmc &dialog) {
            dialog.Edit1->clear();
            dialog.Edit2->clear();
        });
    };
    d.change = [](MasterListScreen &s) {
        if (!s.hasCurrentRow())
            return;
        const Query *row = s.query();
        // These two columns form the opened snapshot, and they are also the two columns the update
        // writes.
        const QStringList columns{QStringLiteral("hwmc"), QStringLiteral("xhgg")};
        changeCurrentRow<TFormxghwmc>(
            s,
            openedRow(*row, columns, mastertables::goodsNames()),
            [row](TFormxghwmc &dialog) {
                dialog.Edit1->setText(row->text(QStringLiteral("hwmc")));
                dialog.Edit2->setText(row->text(QStringLiteral("xhgg")));
            },
            QStringLiteral("update x_hwmcb set hwmc= :hwmc,xhgg= :xhgg where iid= :iid "),
            [](TFormxghwmc &dialog) -> QVector<QPair<QString, QString>> {
                return {{QStringLiteral("hwmc"), dialog.Edit1->text()},
                        {QStringLiteral("xhgg"), dialog.Edit2->text()}};
            });
    };
    d.import = [](MasterListScreen &s) { s.openDialog<TFormdrhw>(); };
    return d;
}

// The three code lists differ only in their table, value column and texts.
struct CodeList
{
    QString name, caption, dataset, table;
    QString select, remove; // the list's statement and its delete by iid
    QString column, title, label;
    bool clearsFilterOnShow;
};

// AddDialog is the dialog that "新增" opens, and the only part that is not read from the CodeList.
template<typename AddDialog>
Description codeList(const CodeList &list)
{
    Description d;
    d.name = list.name;
    d.caption = list.caption;
    d.dataset = list.dataset;
    d.table = list.table;
    d.filters = {{QStringLiteral("Edit1"), list.label, {}}};
    d.columns = {{list.column, list.title}};
    // list is captured by value, because the statement runs long after the CodeList passed in has
    // gone.
    d.statement = [list](Query &q, const MasterListScreen &s) {
        q.addSql(list.select);
        // The parameter takes the name of the value column. Each select must therefore name its
        // parameter after that column, as :jsfs for jsfs.
        q.setText(list.column, contains(s.filterText(QStringLiteral("Edit1"))));
    };
    d.buttons = {{QStringLiteral("BitBtn1"), QStringLiteral("查询"), Op::Query},
                 {QStringLiteral("BitBtn2"), QStringLiteral("新增"), Op::Add},
                 {QStringLiteral("BitBtn3"), QStringLiteral("删除"), Op::Delete},
                 {QStringLiteral("BitBtn4"), QStringLiteral("导出Excel"), Op::Export},
                 {QStringLiteral("BitBtn5"), QStringLiteral("返回"), Op::Close}};
    // list.remove must take :iid like every row delete. The list then queries again from its
    // filter.
    d.rowDelete = {deleteChosenRow, list.remove, Refresh::QueryAgain, {}, {}, {}};
    // After a save the list stands on its last row, and a failed reread is not ignored.
    d.afterStore = {true, false};
    d.add = [](MasterListScreen &s) { s.openDialog<AddDialog>(); };
    // Of the three code lists, only the payment-method list passes true here.
    d.clearsFilterOnShow = list.clearsFilterOnShow;
    return d;
}

Description employees()
{
    Description d;
    d.name = QStringLiteral("Formygcx");
    d.caption = QStringLiteral("员工信息查询");
    d.dataset = QStringLiteral("qygcx");
    d.table = QStringLiteral("jf_ygb");
    d.filters = {{QStringLiteral("Edit1"), QStringLiteral("员工姓名或拼音助记符"), {}},
                 {QStringLiteral("Edit2"), QStringLiteral("联系方式"), {}}};
    d.columns = {column("ygxm", "员工姓名"),
                 {QStringLiteral("pyzjh"), QStringLiteral("助记符")},
                 column("lxdh", "联系方式"),
                 {QStringLiteral("bzsm"), QStringLiteral("备注说明")}};
    d.statement = [](Query &q, const MasterListScreen &s) {
        q.addSql(QStringLiteral("select * from jf_ygb where  (ygxm like :ygxm escape '\\' or pyzjh "
                                "like :pyzjh escape '\\' )"));
        // The name filter binds one startsWith pattern to both the name and the quick code.
        const QString name = startsWith(s.filterText(QStringLiteral("Edit1")));
        q.setText(QStringLiteral("ygxm"), name);
        q.setText(QStringLiteral("pyzjh"), name);
        const QString contact = s.filterText(QStringLiteral("Edit2"));
        // An empty contact adds no condition. Any other contact must equal lxdh exactly, with no
        // pattern.
        if (!contact.isEmpty()) {
            q.addSql(QStringLiteral(" and lxdh= :lxdh "));
            q.setText(QStringLiteral("lxdh"), contact);
        }
        // The order by is added last so that it follows the optional contact condition.
        q.addSql(QStringLiteral(" order by iid "));
    };
    d.buttons = skinButtons();
    // The employee list's hidden query button is BitBtn1 rather than ini.
    d.hiddenQueryButton = QStringLiteral("BitBtn1");
    d.rowDelete = {QStringLiteral("您确定要删除选中的记录吗？"),
                   QStringLiteral("delete from jf_ygb where iid= :iid "),
                   Refresh::Reopen,
                   {},
                   {},
                   {}};
    d.afterStore = {true, false};
    d.add = [](MasterListScreen &s) { s.openDialog<TFormxzyg>(); };
    // This is the only description that sets these four flags.
    d.plainGrid = true;
    d.showsRecordCount = true;
    d.keepsQueryOnClose = true;
    d.exportsToSpreadsheetProgram = true;
    return d;
}

} // namespace

TFormksaddrgl::TFormksaddrgl(QWidget *parent)
    : MasterListScreen(dispatchStations(), parent)
{
}

TFormjsaddrgl::TFormjsaddrgl(QWidget *parent)
    : MasterListScreen(stations(), parent)
{
}

TFormclxxgl::TFormclxxgl(QWidget *parent)
    : MasterListScreen(vehicles(), parent)
{
}

TFormwdclgl::TFormwdclgl(QWidget *parent)
    : MasterListScreen(units(), parent)
{
}

TFormhwmcgl::TFormhwmcgl(QWidget *parent)
    : MasterListScreen(goodsNames(), parent)
{
}

// In its CodeList, the last true turns on clearsFilterOnShow. This makes it the only code list
// whose Edit1 is emptied before its first query.
TFormsfxmgl::TFormsfxmgl(QWidget *parent)
    : MasterListScreen(
        codeList<TFormxzsfxm>(
            {QStringLiteral("Formsfxmgl"),
             QStringLiteral("付款方式/结算方式设置"),
             QStringLiteral("qjsfs"),
             QStringLiteral("x_jsfsb"),
             QStringLiteral(
                 "select * from x_jsfsb where jsfs like :jsfs escape '\\' order by jsfs "),
             QStringLiteral("delete from x_jsfsb where iid= :iid "),
             QStringLiteral("jsfs"),
             QStringLiteral("付款/结算方式"),
             QStringLiteral("结算方式"),
             true}),
        parent)
{
}

TFormjjgl::TFormjjgl(QWidget *parent)
    : MasterListScreen(
        codeList<TFormxzjjfs>(
            {QStringLiteral("Formjjgl"),
             QStringLiteral("交接方式设置"),
             QStringLiteral("qjjfs"),
             QStringLiteral("x_jjfsb"),
             QStringLiteral(
                 "select * from x_jjfsb where jjfs like :jjfs escape '\\' order by jjfs "),
             QStringLiteral("delete from x_jjfsb where iid= :iid "),
             QStringLiteral("jjfs"),
             QStringLiteral("交接方式"),
             QStringLiteral("交接方式"),
             false}),
        parent)
{
}

TFormcxgl::TFormcxgl(QWidget *parent)
    : MasterListScreen(
        codeList<TFormcxmcgl>(
            {QStringLiteral("Formcxgl"),
             QStringLiteral("车型名称设置管理"),
             QStringLiteral("qcxmc"),
             QStringLiteral("x_cxmcb"),
             QStringLiteral(
                 "select * from x_cxmcb where cxmc like :cxmc escape '\\' order by cxmc "),
             QStringLiteral("delete from x_cxmcb where iid= :iid "),
             QStringLiteral("cxmc"),
             QStringLiteral("车型"),
             QStringLiteral("车型名称"),
             false}),
        parent)
{
}

TFormygcx::TFormygcx(QWidget *parent)
    : MasterListScreen(employees(), parent)
{
}

void TFormygcx::showEvent(QShowEvent *event)
{
    MoveToChildOrigin(this);
    MasterListScreen::showEvent(event);
}
