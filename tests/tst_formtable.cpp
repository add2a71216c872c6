// The builder that makes an editor's form from the table of its boxes: where each box goes, what
// it holds, how it starts, the order Tab walks, and a table that names what is not there.

#include "common/formtable.h"
#include "data/fieldlengths.h"
#include "platform/error.h"
#include "platform/ui/boxlimit.h"
#include "platform/ui/pickerbutton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

using Box = formtable::Box;
using W = ui::BoxContent;

// A small editor with one box of every kind, in a grid, a row and a group without a layout.
class TableForm : public QWidget
{
public:
    QLineEdit *date = nullptr, *name = nullptr, *pieces = nullptr, *key = nullptr;
    QComboBox *station = nullptr, *payer = nullptr, *store = nullptr;
    QPlainTextEdit *memo = nullptr;
    QPushButton *save = nullptr, *compute = nullptr;
    QCheckBox *print = nullptr;
    QRadioButton *road = nullptr, *rail = nullptr;
    PickerButton *datePicker = nullptr, *namePicker = nullptr;
    QGridLayout *grid = nullptr;
    QHBoxLayout *row = nullptr;

    // Builds three areas and hands the whole table to formtable::build. The test methods read the
    // result through the fields, findChild and the grid and row layouts.
    TableForm()
    {
        auto *boxes = new QGroupBox(this);
        // The grid lives inside the first group box. The row gets no parent here and is put into
        // the form's layout only at the end of the constructor.
        grid = new QGridLayout(boxes);
        row = new QHBoxLayout;
        auto *transport = new QGroupBox(this);
        // The positions of the three entries in the areas list, so {Grid, 0, 1} means the grid,
        // row 0, column 1, and {Transport} means the group with no layout. formtable::outOfSight
        // stands in place of an area for boxes that are never shown.
        enum { Grid, Row, Transport };
        const int hidden = formtable::outOfSight;
        // The four lists are areas, boxes, pickers and notes. A box row gives the field's address,
        // the object name, a caption or nullptr, its place, its content, an optional
        // "table.column", flags, a list size and items. The order of the box rows is the order Tab
        // walks. For example, Edit3's {Grid, 0, 3, 3} yields grid cell QRect(3, 0, 3, 1), a span
        // of three columns.
        formtable::build(
            this,
            {{{boxes, grid}, {this, row}, {transport}},
             {
                 {&date, "Edit1", "日期", {Grid, 0, 1}, W::date()},
                 {&name, "Edit3", "收货人姓名", {Grid, 0, 3, 3}, {}, "x_tyb.shdw"},
                 {&station, "cbfzmc", "发站", {Grid, 1, 1}, {}, "x_tyb.sfaddr", Box::FreeText, 45},
                 {&payer, "ComboBox2", nullptr, {hidden}, {}, nullptr, Box::Editable, 0, payers()},
                 {&store, "ComboBox1", nullptr, {hidden}, {}, nullptr, 0, 0, stores()},
                 {&pieces, "Edit9", "件数", {Row}, {}, "x_tyb.js"},
                 {&memo, "Memo1", "备注说明", {Grid, 2, 1}, {}, "x_tyb.bzsm"},
                 {&compute, "comje", "计算运费", {Grid, 2, 3, 3}},
                 {&save, "BitBtn2", "保存", {Row}},
                 {&print, "cb1", "打印", {Row}, {}, nullptr, Box::Checked},
                 {&road, "rbys1", "公路", {Transport}, {}, nullptr, Box::Checked},
                 {&rail, "rbys2", "铁路", {Transport}},
                 {&key, "Edit2", nullptr, {hidden}, {}, nullptr, Box::ReadOnly | Box::Shaded},
             },
             {
                 {&namePicker, "BitBtn7", "Edit3"},
                 {&datePicker, "BitBtn4", "Edit1", formtable::Picker::Always},
             },
             {{"(可以直接输入)", {Grid, 1, 2}, "blue"}}});
        // Stacks the grid's group, then the row, then the transport group, one under another.
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(boxes);
        layout->addLayout(row);
        layout->addWidget(transport);
    }

    // Two items each. payer is Editable, so it starts with no current item, while store is fixed
    // and starts on its first item.
    static QStringList payers() { return {QStringLiteral("发货方"), QStringLiteral("收货方")}; }
    static QStringList stores() { return {QStringLiteral("总仓库"), QStringLiteral("分仓库")}; }

    // Maps an object name to the field meant to hold it. Any name not listed gives nullptr through
    // QHash::value, so a row naming an unknown box fails the comparison.
    QWidget *member(const QString &objectName) const
    {
        const QHash<QString, QWidget *> members{{"Edit1", date},
                                                {"Edit3", name},
                                                {"cbfzmc", station},
                                                {"ComboBox2", payer},
                                                {"ComboBox1", store},
                                                {"Edit9", pieces},
                                                {"Memo1", memo},
                                                {"BitBtn2", save},
                                                {"comje", compute},
                                                {"cb1", print},
                                                {"rbys1", road},
                                                {"rbys2", rail},
                                                {"Edit2", key},
                                                {"BitBtn7", namePicker},
                                                {"BitBtn4", datePicker}};
        return members.value(objectName);
    }
};

// The label whose buddy is the box; nullptr when none.
QLabel *labelOf(const QWidget *form, const QWidget *box)
{
    // findChildren searches recursively, so labels inside the group boxes are found too. The first
    // label whose buddy is the box wins.
    for (QLabel *label : form->findChildren<QLabel *>()) {
        if (label->buddy() == box)
            return label;
    }
    return nullptr;
}

// Returns column as x, row as y, column span as width and row span as height. An empty QRect means
// the widget is not in the grid, which is what the data rows compare against.
QRect cellOf(QGridLayout *grid, QWidget *widget)
{
    const int index = grid->indexOf(widget);
    if (index < 0)
        return {};
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    return QRect(column, row, columnSpan, rowSpan);
}

// Returns an empty string for a null widget or for one with no named ancestor.
QString nameOf(const QWidget *widget)
{
    // An editable list's own text box stands for the list.
    while (widget && widget->objectName().isEmpty())
        widget = widget->parentWidget();
    return widget ? widget->objectName() : QString();
}

} // namespace

class TestFormTable : public QObject
{
    Q_OBJECT
private slots:
    void boxesGoWhereTheTableSays_data();
    void boxesGoWhereTheTableSays();
    void boxesHoldWhatTheirColumnsHold_data();
    void boxesHoldWhatTheirColumnsHold();
    void boxesStartAsTheTableSays();
    void tabWalksTheTable();
    void tableNamingWhatIsNotThereIsRefused_data();
    void tableNamingWhatIsNotThereIsRefused();
};

void TestFormTable::boxesGoWhereTheTableSays_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("label"); // empty: none
    // For example, Edit3 at row 0 and column 3 across three columns reads QRect(3, 0, 3, 1).
    QTest::addColumn<QRect>("cell");    // x column, y row; empty: not in the grid
    QTest::addColumn<bool>("inRow");
    QTest::addColumn<bool>("shown");
    QTest::newRow("date") << "Edit1"
                          << "日期" << QRect(1, 0, 1, 1) << false << true;
    QTest::newRow("spanning") << "Edit3"
                              << "收货人姓名" << QRect(3, 0, 3, 1) << false << true;
    QTest::newRow("list") << "cbfzmc"
                          << "发站" << QRect(1, 1, 1, 1) << false << true;
    QTest::newRow("memo") << "Memo1"
                          << "备注说明" << QRect(1, 2, 1, 1) << false << true;
    QTest::newRow("box in a row") << "Edit9"
                                  << "件数" << QRect() << true << true;
    QTest::newRow("button in a grid") << "comje"
                                      << "" << QRect(3, 2, 3, 1) << false << true;
    QTest::newRow("button in a row") << "BitBtn2"
                                     << "" << QRect() << true << true;
    QTest::newRow("tick box") << "cb1"
                              << "" << QRect() << true << true;
    // The transport group has no layout, so the radio button is in neither the grid nor the row.
    QTest::newRow("radio in a group") << "rbys1"
                                      << "" << QRect() << false << true;
    // Boxes out of sight expect no place, no label and to be hidden.
    QTest::newRow("out of sight") << "Edit2"
                                  << "" << QRect() << false << false;
    QTest::newRow("list out of sight") << "ComboBox1"
                                       << "" << QRect() << false << false;
}

void TestFormTable::boxesGoWhereTheTableSays()
{
    QFETCH(QString, box);
    QFETCH(QString, label);
    QFETCH(QRect, cell);
    QFETCH(bool, inRow);
    QFETCH(bool, shown);
    // Each data row builds a fresh form, so no row sees another's changes.
    TableForm form;
    QWidget *widget = form.findChild<QWidget *>(box);
    QVERIFY(widget);
    QCOMPARE(form.member(box), widget);
    // isVisibleTo answers without the form being shown, because it looks only at the widgets'
    // hidden flags up to the form.
    QCOMPARE(widget->isVisibleTo(&form), shown);
    QCOMPARE(cellOf(form.grid, widget), cell);
    QCOMPARE(form.row->indexOf(widget) >= 0, inRow);
    // A box out of sight is parented straight to the form, not to any area.
    if (!shown)
        QCOMPARE(widget->parentWidget(), &form);
    // A button keeps its own width at the left of a cell that the boxes make wider: the name box
    // above it spans the same cells.
    if (qobject_cast<QPushButton *>(widget) && !cell.isEmpty()) {
        // The form has to be shown and exposed before the layout gives the widgets real positions
        // and widths.
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(cellOf(form.grid, form.name), QRect(cell.x(), 0, cell.width(), 1));
        QCOMPARE(widget->x(), form.name->x());
        QCOMPARE(widget->width(), widget->sizeHint().width());
        QVERIFY(widget->width() < form.name->width());
    }

    // Buttons, tick boxes, radios and boxes without a caption expect an empty label here.
    QLabel *caption = labelOf(&form, widget);
    QCOMPARE(caption ? caption->text() : QString(), label);
    if (!caption)
        return;
    // In a grid the label stands right-aligned in the cell before the box; in a row just before.
    if (!cell.isEmpty()) {
        QCOMPARE(cellOf(form.grid, caption), QRect(cell.x() - 1, cell.y(), 1, 1));
        QCOMPARE(form.grid->itemAt(form.grid->indexOf(caption))->alignment(),
                 Qt::Alignment(Qt::AlignRight));
    } else {
        // In the row, the caption's index is just one less than its box's index.
        QCOMPARE(form.row->indexOf(caption), form.row->indexOf(widget) - 1);
    }
}

void TestFormTable::boxesHoldWhatTheirColumnsHold_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column"); // empty: no limit
    QTest::addColumn<int>("script");     // of what the box is as wide as; -1: not fitted
    // The expected width in characters of the chosen script.
    QTest::addColumn<int>("length");
    using Script = W::Script;
    // A box with its own content and no column takes the length from W::date() and has no limit.
    QTest::newRow("date") << "Edit1"
                          << ""
                          << "" << int(Script::Date) << W::date().length;
    // A box that names its column is as wide as the column's values.
    QTest::newRow("name") << "Edit3"
                          << "x_tyb"
                          << "shdw" << int(Script::Chinese) << 15;
    QTest::newRow("list") << "cbfzmc"
                          << "x_tyb"
                          << "sfaddr" << int(Script::Chinese) << 15;
    QTest::newRow("number") << "Edit9"
                            << "x_tyb"
                            << "js" << int(Script::Number) << 6;
    // A remark as much of it as shows at once.
    QTest::newRow("memo") << "Memo1"
                          << "x_tyb"
                          << "bzsm" << int(Script::Chinese) << fieldlengths::remarkShown;
    // -1 means boxContent gives no value, so the length is not compared.
    QTest::newRow("out of sight") << "Edit2"
                                  << ""
                                  << "" << -1 << 0;
}

void TestFormTable::boxesHoldWhatTheirColumnsHold()
{
    QFETCH(QString, box);
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(int, script);
    QFETCH(int, length);
    TableForm form;
    auto *widget = form.findChild<QWidget *>(box);
    QVERIFY(widget);
    // boxContent is empty for a box that was never fitted.
    const std::optional<W> content = ui::boxContent(widget);
    QCOMPARE(content ? int(content->script) : -1, script);
    if (content)
        QCOMPARE(content->length, length);
    // A box with no column should carry a default FieldLimit, with all three parts matching one
    // built with no arguments.
    const FieldLimit expected
        = column.isEmpty() ? FieldLimit{} : fieldlengths::limit(table, column);
    const FieldLimit limit = ui::boxLimit(widget);
    QCOMPARE(limit.length, expected.length);
    QCOMPARE(limit.integerDigits, expected.integerDigits);
    QCOMPARE(limit.decimals, expected.decimals);
    // A box that names a column reports it as "table.column", for example "x_tyb.shdw".
    QCOMPARE(fieldlengths::fieldOf(widget),
             column.isEmpty() ? QString() : table + QLatin1Char('.') + column);
}

void TestFormTable::boxesStartAsTheTableSays()
{
    TableForm form;
    // An editable list starts empty before its choices; a fixed one on its first item.
    QCOMPARE(form.payer->count(), 2);
    // The editable payer list holds both items but selects none of them.
    QCOMPARE(form.payer->currentIndex(), -1);
    QCOMPARE(form.payer->currentText(), QString());
    QCOMPARE(form.store->currentText(), QStringLiteral("总仓库"));
    QVERIFY(!form.store->isEditable());
    // Any typed station stands as typed: no completion, never added to the items.
    QVERIFY(form.station->isEditable());
    // station is FreeText, which drops the completer. payer is only Editable and keeps its
    // completer.
    QVERIFY(!form.station->completer());
    QCOMPARE(form.station->insertPolicy(), QComboBox::NoInsert);
    // 45 is the list size given in station's table row.
    QCOMPARE(form.station->maxVisibleItems(), 45);
    QVERIFY(form.payer->completer());

    QVERIFY(form.road->isChecked());
    QVERIFY(!form.rail->isChecked());
    QVERIFY(form.print->isChecked());
    QVERIFY(form.key->isReadOnly());
    // The Shaded flag shows up as a background colour in the box's style sheet.
    QVERIFY(form.key->styleSheet().contains(QStringLiteral("background-color")));
    QVERIFY(!form.name->isReadOnly());
    // Tab leaves the memo instead of typing a tab, which tabWalksTheTable relies on.
    QVERIFY(form.memo->tabChangesFocus());

    // A picker is tied to the box named by the third field of its row.
    QCOMPARE(form.namePicker->box(), form.name);
    QVERIFY(!form.namePicker->isAlwaysShown());
    QCOMPARE(form.datePicker->box(), form.date);
    QVERIFY(form.datePicker->isAlwaysShown());

    // Finds the note by its text. If several labels had that text, the last one found would be
    // kept.
    QLabel *note = nullptr;
    for (QLabel *label : form.findChildren<QLabel *>()) {
        if (label->text() == QStringLiteral("(可以直接输入)"))
            note = label;
    }
    QVERIFY(note);
    // The note stands at its own grid cell, row 1 and column 2, between station's box and the next
    // column.
    QCOMPARE(cellOf(form.grid, note), QRect(2, 1, 1, 1));
    // The colour given in the notes list becomes a "color:" style sheet.
    QCOMPARE(note->styleSheet(), QStringLiteral("color: blue;"));
}

// Tab goes through the boxes in the order of the table, onto a picker right after its box, past
// what is out of sight.
void TestFormTable::tabWalksTheTable()
{
    TableForm form;
    form.show();
    // The window must be active before setFocus and the Tab key presses take effect.
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.date->setFocus();
    QStringList walked{nameOf(QApplication::focusWidget())};
    // Eleven presses visit the eleven reachable widgets and come back to Edit1, giving twelve
    // names. The out-of-sight boxes are skipped. rbys2 is not visited because, in the same
    // exclusive group as the checked rbys1, Tab lands only on the checked button.
    for (int i = 0; i < 11; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked << nameOf(QApplication::focusWidget());
    }
    QCOMPARE(walked,
             QStringList({"Edit1",
                          "BitBtn4",
                          "Edit3",
                          "BitBtn7",
                          "cbfzmc",
                          "Edit9",
                          "Memo1",
                          "comje",
                          "BitBtn2",
                          "cb1",
                          "rbys1",
                          "Edit1"}));
}

void TestFormTable::tableNamingWhatIsNotThereIsRefused_data()
{
    QTest::addColumn<int>("area");
    QTest::addColumn<QString>("pickerBox");
    QTest::addColumn<bool>("widthTwice"); // a width of its own beside its column's
    // Area 1 does not exist, because the table below lists just one area.
    QTest::newRow("area not given") << 1 << "Edit1" << false;
    QTest::newRow("picker of a missing box") << 0 << "Edit5" << false;
    // ComboBox4 is a list, and a picker is refused on it.
    QTest::newRow("picker on a list") << 0 << "ComboBox4" << false;
    // The date row then gives both its own content and a column.
    QTest::newRow("width beside a column") << 0 << "Edit1" << true;
}

void TestFormTable::tableNamingWhatIsNotThereIsRefused()
{
    QFETCH(int, area);
    QFETCH(QString, pickerBox);
    QFETCH(bool, widthTwice);
    QWidget form;
    auto *grid = new QGridLayout(&form);
    QLineEdit *date = nullptr;
    QComboBox *list = nullptr;
    PickerButton *picker = nullptr;
    // Kept in a named array so that constData stays valid for as long as the table uses it.
    const QByteArray boxName = pickerBox.toLatin1();
    const formtable::Form table{
        {{&form, grid}},
        {{&date, "Edit1", "日期", {area, 0, 1}, W::date(), widthTwice ? "x_tyb.drq" : nullptr},
         {&list, "ComboBox4", "到站", {0, 1, 1}}},
        {{&picker, "BitBtn4", boxName.constData()}}};
    // A table naming anything missing or conflicting makes build throw Error.
    QVERIFY_THROWS_EXCEPTION(Error, formtable::build(&form, table));
    // A refused table leaves the picker's pointer null, so no half-built picker is handed back.
    QVERIFY(!picker);
}

QTEST_MAIN(TestFormTable)
#include "tst_formtable.moc"
