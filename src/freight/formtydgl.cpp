/*
 * Builds the waybill list screen over x_tyb and its actions. New and change both open a TFormxztyd
 * editor wired by listenToEditor, so each waybill it stores, or finds changed elsewhere, rereads
 * the list while the editor is still open. Delete goes through dispatchnote::deleteWaybill, which
 * can turn down a waybill loaded on a dispatch note. The receiver and sender boxes get unit
 * pickers that fill the box from the chosen unit.
 */
#include "freight/formtydgl.h"

#include "data/dbhouse.h"
#include "freight/dispatchsave.h"
#include "freight/formxztyd.h"
#include "masterdata/lookups.h"
#include "platform/error.h"
#include "platform/ui/guard.h"
#include "platform/ui/prompter.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

using Button = ListScreen::Button;

// The unit lookup of a box: a chosen unit's name goes into the box; when none is found the
// cursor moves on to the date, as for a new unit that is simply typed.
void pickUnit(ListScreen &screen, UnitKind kind, const QString &boxName)
{
    QLineEdit *box = screen.edit(boxName);
    const UnitLookup lookup = lookupUnit(&screen, kind, box->text());
    // lookup.chosen is read only in the Chosen case; NoRows keeps the typed text and moves on.
    switch (lookup.result) {
    case UnitLookupResult::NoRows:
        screen.edit(QStringLiteral("Edit2"))->setFocus();
        break;
    case UnitLookupResult::Chosen:
        box->setText(lookup.chosen->text(QStringLiteral("dwmc")));
        break;
    case UnitLookupResult::Cancelled:
        break;
    }
}

void pickConsignee(ListScreen &screen)
{
    pickUnit(screen, UnitKind::Consignee, QStringLiteral("Edit1"));
}

void pickConsignor(ListScreen &screen)
{
    pickUnit(screen, UnitKind::Consignor, QStringLiteral("Edit4"));
}

// A stored waybill shows in the list at once: a new one as the list's last row. A waybill saved
// or deleted elsewhere shows as it now stands, so the clerk who was refused opens that.
void listenToEditor(ListScreen &screen, TFormxztyd &editor)
{
    QObject::connect(
        &editor, &TFormxztyd::waybillStored, &screen, [&screen](const QString &, bool replaced) {
            // The list is reread for a changed waybill too, but only a new one moves the cursor,
            // to the last row, and only while the list is open.
            screen.rereadList();
            if (!replaced && screen.list()->isActive())
                screen.list()->last();
        });
    QObject::connect(
        &editor, &TFormxztyd::waybillChangedElsewhere, &screen, [&screen] { screen.rereadList(); });
}

void newWaybill(ListScreen &screen)
{
    TFormxztyd editor(&screen);
    listenToEditor(screen, editor);
    // BitBtn1Click prepares a blank waybill before the dialog shows, and a new-waybill editor
    // keeps BitBtn1 visible.
    editor.BitBtn1Click();
    editor.BitBtn1->setVisible(true);
    ui::execModal(&editor);
}

void changeWaybill(ListScreen &screen)
{
    const Query *q = screen.list();
    // Without a current row there is nothing to load, so the action ends silently.
    if (!screen.hasRows() || q->currentRow() < 0)
        throw SilentAbort{};
    TFormxztyd editor(&screen);
    listenToEditor(screen, editor);
    editor.BitBtn1Click();
    // A stored waybill cannot be turned into a new one in the same editor.
    editor.BitBtn1->setVisible(false);
    // loadWaybill reads from the list's current row, after BitBtn1Click has reset the editor.
    editor.loadWaybill(*q);
    ui::execModal(&editor);
}

void deleteWaybill(ListScreen &screen)
{
    Query *list = screen.list();
    // An inactive list counts as no selection.
    if (!list->isActive())
        throw SilentAbort{};
    if (list->isEmpty() || list->currentRow() < 0
        || !ui::askYesNoDefaultNo(QStringLiteral("您确定要删除你选择的这条记录吗？")))
        throw SilentAbort{};
    const QString djh = list->text(QStringLiteral("djh"));
    // Both values are read before the delete, since runQuery below replaces the list.
    const qint64 iid = list->toInt(QStringLiteral("iid"));
    // The waybill and its receipts go together; a waybill loaded on a note stays, or the
    // note's row would point at nothing.
    const QString note = dispatchnote::deleteWaybill(dbhouse->adoacccon, iid, djh);
    // A nonempty result is the number of the note that carries the waybill; refuse then ends the
    // action, so runQuery below follows only a completed delete.
    if (!note.isEmpty())
        ui::refuse(
            QStringLiteral("该托运单已装在装车发货单%1上，不能删除！请先从该发货单中删除这一行。")
                .arg(note));
    screen.runQuery();
}

QVector<GridColumn> columns()
{
    // The array's order is the grid's column order.
    const std::pair<const char *, const char *> titled[]
        = {{"sgdjh", "单据号"},      {"drq", "日期"},        {"sfaddr", "发站"},
           {"toaddr", "到站"},       {"shdw", "收货人姓名"}, {"shlxdh", "收货联系电话"},
           {"shaddr", "收货地址"},   {"fhdw", "托运人"},     {"fhlxdh", "托运人电话"},
           {"fhaddr", "托运人地址"}, {"cphm", "车牌号"},     {"jsyxm", "驾驶员"},
           {"jsydh", "驾驶员电话"},  {"hwmc", "货物名称1"},  {"hwbh", "物料规格1"},
           {"bzfs", "包装1"},        {"js", "件数1"},        {"zl", "重量1(kg)"},
           {"cx", "车型1"},          {"yfje1", "运费金额1"}, {"hwmc2", "货物名称2"},
           {"hwbh2", "物料规格2"},   {"bzfs2", "包装2"},     {"js2", "件数2"},
           {"zl2", "重量2(kg)"},     {"cx2", "车型2"},       {"yfje2", "运费2"},
           {"smjg", "声明价值"},     {"bxjg", "保险费"},     {"shjg", "送货费"},
           {"qtjg", "其他费用"},     {"yfje", "运费合计"},   {"jsfs", "结算方式"},
           {"jjfs", "交接方式"},     {"dshk", "代收货款"},   {"bzsm", "备注"},
           {"czy", "制单人"}};
    QVector<GridColumn> result;
    for (const auto &[field, title] : titled)
        result.append({QLatin1String(field), QString::fromUtf8(title)});
    // The label goes under the first column, sgdjh, and the only sum is on yfje, titled 运费合计, not
    // on yfje1 or yfje2.
    result.first().footer = GridFooter::label(QStringLiteral("合计："));
    for (GridColumn &column : result) {
        if (column.field == QStringLiteral("yfje"))
            column.footer = GridFooter::sum();
    }
    return result;
}

} // namespace

ListScreen::Description waybillList()
{
    ListScreen::Page page;
    // pickConsignee fills Edit1 and pickConsignor fills Edit4.
    page.boxes = ListScreen::partiesAndDates({QStringLiteral("收货单位"),
                                              QStringLiteral("shdw"),
                                              QStringLiteral("托运单位"),
                                              QStringLiteral("fhdw"),
                                              &pickConsignee,
                                              &pickConsignor});
    page.buttons
        = {{QStringLiteral("BitBtn1"), QStringLiteral("查询"), Button::Query},
           {QStringLiteral("BitBtn2"), QStringLiteral("新增托运单"), Button::Run, &newWaybill},
           {QStringLiteral("BitBtn3"), QStringLiteral("修改/重打印"), Button::Run, &changeWaybill},
           {QStringLiteral("BitBtn4"), QStringLiteral("删除"), Button::Run, &deleteWaybill},
           {QStringLiteral("BitBtn5"), QStringLiteral("导出Excel"), Button::Export},
           {QStringLiteral("BitBtn6"), QStringLiteral("返回"), Button::Close}};
    page.buttonsOnOwnRow = true;
    page.hint = QStringLiteral("提示：请先点击“新增托运单”按钮！");
    page.hintName = QStringLiteral("Label4");
    page.list.dataset = QStringLiteral("qhchz");
    page.list.table = QStringLiteral("x_tyb");
    page.list.columns = columns();
    // The head binds :shdw, and the remaining boxes' clauses are appended before " order by djh ".
    page.listHead = QStringLiteral("select * from x_tyb where shdw like :shdw escape '\\' ");
    page.listTail = QStringLiteral(" order by djh ");
    return {QStringLiteral("formtydgl"), QStringLiteral("托运单管理"), {page}};
}
