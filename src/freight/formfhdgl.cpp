/*
 * Builds the description of the dispatch-note list screen. It has one page whose search boxes
 * extend a select on x_fhhzb, a master grid that sums the cost columns, and a detail grid that
 * reads the clicked note's x_fhmxb rows through :djh. The button actions all work on the
 * ListScreen passed in. A row click records the note's djh and shows its rows. New and change both
 * go through runEditor. Delete hands the current djh to dispatchnote::deleteNote and then queries
 * again.
 */
#include "freight/formfhdgl.h"

#include "data/dbhouse.h"
#include "freight/dispatchsave.h"
#include "freight/formxzfhd.h"
#include "platform/ui/guard.h"
#include "platform/ui/prompter.h"

namespace {

using Box = ListScreen::Box;
using Button = ListScreen::Button;

bool onANote(const ListScreen &screen)
{
    // A list with rows can still have no current row (-1), so both tests are needed before acting
    // on one.
    return screen.hasRows() && screen.list()->currentRow() >= 0;
}

void noteClicked(ListScreen &screen, int)
{
    if (!screen.hasRows())
        return;
    // The djh is kept as the clicked number so that runEditor can find the same note again after
    // its requery.
    const QString djh = screen.currentText(QStringLiteral("djh"));
    screen.setClickedNumber(djh);
    screen.showDetail(djh);
}

void runEditor(ListScreen &screen, bool storedNote)
{
    {
        // The editor is scoped to this block, so it is gone before runQuery reads the list again
        // below.
        TFormxzfhd editor(&screen);
        // A new note shows up at once, the last of the list.
        QObject::connect(
            &editor, &TFormxzfhd::noteStored, &screen, [&screen](const QString &, bool replaced) {
                // last() needs an open list, which is why an inactive one is skipped as well as a
                // replaced note.
                if (replaced || !screen.list()->isActive())
                    return;
                screen.rereadList();
                screen.list()->last();
            });
        // BitBtn1Click runs for every editor, new or stored: it gives the editor a fresh number
        // and blank rows, which loadStoredNote then overwrites with the stored note.
        editor.BitBtn1Click();
        if (storedNote) {
            try {
                editor.loadStoredNote(*screen.list());
            } catch (...) {
                // A note deleted elsewhere since the list was read goes from the list too.
                screen.runQuery();
                // The error is rethrown after the requery, so the caller still sees the failure
                // and the editor is never shown.
                throw;
            }
        }
        ui::execModal(&editor);
    }
    // Runs whether the editor stored, changed or dropped the note, so the list and its sums show
    // the rows as they stand after the editor closed.
    screen.runQuery();
    // Only after a stored note does the list move, to clickedNumber, the djh of the last clicked
    // row; after a new note it stays where the query leaves it.
    if (storedNote)
        screen.list()->locate(QStringLiteral("djh"), screen.clickedNumber());
}

void newNote(ListScreen &screen)
{
    runEditor(screen, false);
}

void changeNote(ListScreen &screen)
{
    if (onANote(screen))
        runEditor(screen, true);
}

void deleteNote(ListScreen &screen)
{
    // Nothing is deleted unless a current note exists and the clerk answers yes.
    if (!onANote(screen)
        || !ui::askYesNoDefaultNo(QStringLiteral("您确定要删除你选择的这条记录吗？")))
        return;
    // The note's own stored rows decide which waybills go back, not what the lower grid shows.
    dispatchnote::deleteNote(dbhouse->adoacccon, screen.currentText(QStringLiteral("djh")));
    screen.runQuery();
}

GridColumn column(const char *field, const char *title, GridFooter footer = {})
{
    // The width is passed as 0, and a column without a footer argument gets a default-constructed
    // GridFooter.
    return {QLatin1String(field), QString::fromUtf8(title), 0, footer};
}

} // namespace

ListScreen::Description dispatchList()
{
    ListScreen::Page page;
    page.groupCaption.clear();
    // The head box has no clause of its own: its one text is bound to :cphm, :czxm and :lxdh of
    // the head statement, so a plate, an owner name or a phone each finds the note.
    Box plate{Box::Head,
              QStringLiteral("Edit1"),
              QStringLiteral("车牌号或车主姓名或电话"),
              QString(),
              {QStringLiteral("cphm"), QStringLiteral("czxm"), QStringLiteral("lxdh")}};
    // The number box adds " and djh= :djh " after the head's where, bound from its own text.
    Box number{Box::Equal,
               QStringLiteral("Edit4"),
               QStringLiteral("发货单号"),
               QStringLiteral(" and djh= :djh "),
               {QStringLiteral("djh")}};
    number.content = ui::BoxContent::documentNumber();
    page.boxes = {plate};
    page.boxes += ListScreen::dateRange(
        QStringLiteral("发货日期从"), QStringLiteral("drq"), QStringLiteral("Edit4"), 180);
    page.boxes << number;
    page.buttons
        = {{QStringLiteral("BitBtn1"), QStringLiteral("查询"), Button::Query},
           {QStringLiteral("BitBtn2"), QStringLiteral("新增发货单"), Button::Run, &newNote},
           {QStringLiteral("BitBtn3"), QStringLiteral("修改"), Button::Run, &changeNote},
           {QStringLiteral("BitBtn4"), QStringLiteral("删除"), Button::Run, &deleteNote},
           {QStringLiteral("BitBtn5"), QStringLiteral("导出Excel"), Button::Export},
           {QStringLiteral("BitBtn6"), QStringLiteral("返回"), Button::Close}};
    page.buttonsOnOwnRow = true;
    page.hint = QStringLiteral("提示：请先点击“新增发货单”按钮！");
    page.hintName = QStringLiteral("Label4");

    page.list.dataset = QStringLiteral("qfhhz");
    page.list.table = QStringLiteral("x_fhhzb");
    // The label sits under the first column, and each cost column, kzhjje included, carries a sum
    // footer.
    const GridFooter total = GridFooter::label(QStringLiteral("合计："));
    page.list.columns = {
        column("djh", "发货单号", total),
        column("drq", "发货日期"),
        column("cphm", "车牌号码"),
        column("czxm", "车主姓名"),
        column("lxdh", "随车电话"),
        column("toaddr", "到达站"),
        column("zxje", "装卸费", GridFooter::sum()),
        column("thje", "提货费", GridFooter::sum()),
        column("glje", "管理费", GridFooter::sum()),
        column("qtje", "其他费", GridFooter::sum()),
        column("kzhjje", "开支合计", GridFooter::sum()),
        column("bzsm", "备注"),
    };
    // Each box clause begins with " and ", so it extends this where before listTail orders by djh;
    // the C++ '\\\\' is one backslash in SQL, the like escape character.
    page.listHead = QStringLiteral(
        "select * from x_fhhzb where (cphm like :cphm escape '\\' or czxm like :czxm escape '\\' "
        "or lxdh like :lxdh escape '\\' ) ");
    page.listTail = QStringLiteral(" order by djh ");
    page.rowClicked = &noteClicked;

    // The detail reruns its statement with :djh taken from the master row's djh (masterField),
    // giving that note's rows in iid order.
    auto rows = std::make_shared<ListScreen::Detail>();
    rows->grid.name = QStringLiteral("dbgrid2");
    rows->grid.dataset = QStringLiteral("qfhmx");
    rows->grid.table = QStringLiteral("x_fhmxb");
    rows->grid.groupCaption = QStringLiteral("发货装车明细表");
    rows->grid.columns = {
        column("hwbh", "货号", total),
        column("hwmc", "货物名称"),
        column("js", "件数"),
        column("zl", "重量"),
        column("tj", "体积"),
        column("yfje", "运费", GridFooter::sum()),
        column("bzsm", "备注"),
        column("sfxhd", "是否需回单"),
        column("yfcdf", "运费承担方"),
        column("djh", "发货单号"),
    };
    rows->statement = QStringLiteral("select * from x_fhmxb where djh= :djh order by iid ");
    rows->parameter = QStringLiteral("djh");
    rows->masterField = QStringLiteral("djh");
    page.detail = rows;

    // The form name and the caption name the screen, and {page} is its only page.
    return {QStringLiteral("Formfhdgl"), QStringLiteral("装车发货管理"), {page}};
}
