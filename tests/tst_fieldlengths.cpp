/*
 * Checks that every text and number box keeps to the length agreed for its column, and that the
 * schemas, the database and the lookup lists agree with those same lengths. The helpers act as the
 * operator: pasteOver and typeNumber put text into a box, and verifyBoxTakes compares what stays
 * with the limit that fieldlengths reports. forms() builds each screen by name, and the editor-box
 * test looks up each box by its object name. loadBox builds a box that already holds a stored
 * text, to show that only the operator's edits are cut. declaredColumns reads the CREATE TABLE
 * statements so that the schema test can compare each declared length with fieldlengths::limit and
 * report every column that is missing.
 */
#include "accounts/formxzysk.h"
#include "admin/qtcs.h"
#include "admin/userdialogs.h"
#include "admin/userfm.h"
#include "data/dbhouse.h"
#include "data/fieldlengths.h"
#include "data/schemainstaller.h"
#include "frame/loginfm.h"
#include "freight/formhdgl.h"
#include "freight/formxzfhd.h"
#include "freight/formxztyd.h"
#include "logistics/formrkxg.h"
#include "logistics/formxzrk.h"
#include "masterdata/editdialogs.h"
#include "platform/error.h"
#include "platform/grid/celllimit.h"
#include "platform/sql/querymodel.h"
#include "platform/ui/boxlimit.h"
#include "support/sqlverify.h"
#include "support/testenv.h"
#include "tst_waybill_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <functional>
#include <map>
#include <memory>

// Lets FieldLimit travel through QVariant, which QTest::addColumn<FieldLimit> and QFETCH need to
// carry it as test data.
Q_DECLARE_METATYPE(FieldLimit)

using fieldlengths::Kind;

namespace {

// Wider than any length: 汉 stands for any Chinese character.
QString longText(int length)
{
    // One character that is a single UTF-16 unit, so the QString's size is the number of
    // characters: longText(3) has size 3, however many bytes the database encodes it in.
    return QString(length, QChar(0x6C49));
}

// What a box holds after the operator pasted `text` over everything in it.
QString pasteOver(QWidget *box, const QString &text)
{
    // A memo is tried first because it has no line edit; selecting all and then inserting replaces
    // the whole text, as a paste over a selection does.
    if (auto *memo = qobject_cast<QPlainTextEdit *>(box)) {
        memo->selectAll();
        memo->insertPlainText(text);
        return memo->toPlainText();
    }
    // For an editable combo box the keys go to its own line edit. Any other widget falls back to
    // the first line edit among its children, so a composite box still receives the paste.
    QLineEdit *edit = qobject_cast<QLineEdit *>(box);
    if (auto *combo = qobject_cast<QComboBox *>(box))
        edit = combo->lineEdit();
    if (!edit)
        edit = box->findChild<QLineEdit *>();
    // Nothing checks that a line edit was found, so a box with none cannot be passed here.
    edit->selectAll();
    edit->insert(text);
    return edit->text();
}

// What a number box holds after the operator typed digits, a point and decimals, key by key,
// well past any limit.
QString typeNumber(QWidget *box)
{
    // Number boxes are plain line edits or widgets that wrap one, which findChild then finds.
    QLineEdit *edit = qobject_cast<QLineEdit *>(box);
    if (!edit)
        edit = box->findChild<QLineEdit *>();
    edit->selectAll(); // a cost box puts "0" back into itself when emptied
    // Typed key by key rather than inserted, so the box judges each key on its own: thirteen
    // integer digits and four decimals exceed every number limit in the agreed table.
    QTest::keyClicks(edit, QStringLiteral("1234567890123.4567"));
    return edit->text();
}

// The text a number box keeps of that typing: the first digits and decimals the limit allows.
QString keptNumber(const FieldLimit &limit)
{
    // left() stops at the string's end, so a limit with more decimals than four keeps all four.
    const QString decimals = QStringLiteral("4567").left(limit.decimals);
    // Example: number(7, 2) gives "1234567" + ".45" = "1234567.45". With zero decimals the point
    // is still kept, for example "123456.", because the typed point is not cut when no decimals
    // may follow.
    return QStringLiteral("1234567890123").left(limit.integerDigits)
           + (limit.decimals > 0 ? QStringLiteral(".") + decimals : QStringLiteral("."));
}

// Checks that the box takes exactly what the limit allows.
void verifyBoxTakes(QWidget *box, const FieldLimit &limit)
{
    // Stops the test when the box was not found, before it is used.
    QVERIFY(box);
    // A number limit is tested by typing, a text limit by pasting. Example: text(15) keeps 15 of a
    // pasted 20 characters, then keeps all 14 of a pasted 14.
    if (limit.isNumber()) {
        QCOMPARE(typeNumber(box), keptNumber(limit));
        return;
    }
    // The paste is five characters past the limit, so a box that lets even one extra character
    // through fails.
    QCOMPARE(pasteOver(box, longText(limit.length + 5)), longText(limit.length));
    // What fits is taken whole.
    QCOMPARE(pasteOver(box, longText(limit.length - 1)), longText(limit.length - 1));
}

using FormFactory = std::function<std::unique_ptr<QWidget>()>;

// Builds a factory that makes a screen of type Form with no parent, so the unique_ptr that the
// factory returns is the screen's only owner and deletes it when it goes out of scope.
template<typename Form>
FormFactory make()
{
    // The lambda captures nothing; each call builds a fresh screen, so one test row never sees
    // another row's edits.
    return [] { return std::make_unique<Form>(nullptr); };
}

// Maps a screen's name, as the test rows give it, to its factory. The function-local static map is
// built once, on first use. at() throws std::out_of_range for a name that is not in the map.
const std::map<QString, FormFactory> &forms()
{
    // Every form name that the editor-box rows use must appear here, or forms().at fails for that
    // row.
    static const std::map<QString, FormFactory> all{
        {"Formxzrk", make<TFormxzrk>()},
        {"Formrkxg", make<TFormrkxg>()},
        {"Formxztyd", make<TFormxztyd>()},
        {"Formxzfhd", make<TFormxzfhd>()},
        {"Formxzysk", make<TFormxzysk>()},
        {"Formxzksdz", make<TFormxzksdz>()},
        {"Formxzjsaddr", make<TFormxzjsaddr>()},
        {"Formxgzmc", make<TFormxgzmc>()},
        {"Formxzcl", make<TFormxzcl>()},
        {"Formxzwdcl", make<TFormxzwdcl>()},
        {"Formxzhwmc", make<TFormxzhwmc>()},
        {"Formxghwmc", make<TFormxghwmc>()},
        {"Formxzsfxm", make<TFormxzsfxm>()},
        {"Formxzjjfs", make<TFormxzjjfs>()},
        {"Formcxmcgl", make<TFormcxmcgl>()},
        {"Formxzyg", make<TFormxzyg>()},
        {"Dialogfm", make<TDialogfm>()},
        {"mmlr1_fm", make<Tmmlr1_fm>()},
        {"Formxgxm", make<TFormxgxm>()},
        {"Formxgzdmc", make<TFormxgzdmc>()},
        {"userfm", make<Tuserfm>()},
        {"Formqtcs", make<TFormqtcs>()},
        {"loginfm", make<Tloginfm>()},
        {"Formshsz", make<TFormshsz>()},
    };
    return all;
}

// One row per box: the form, the box and the column it writes (the password boxes write none:
// only the password's hash is stored).
void addBoxRows(const char *form,
                const char *table,
                std::initializer_list<std::pair<const char *, const char *>> boxes)
{
    // An empty column name picks the password kind, because those boxes write no column; any other
    // name looks its limit up by table and column.
    for (const auto &[box, column] : boxes) {
        const FieldLimit limit
            = QByteArray(column).isEmpty()
                  ? fieldlengths::limitOf(Kind::Password)
                  : fieldlengths::limit(QLatin1String(table), QLatin1String(column));
        // The row is named "form.box", for example "Formxztyd.Edit3", and these names must be
        // unique across all calls for one data function.
        QTest::newRow(qPrintable(QStringLiteral("%1.%2").arg(form, box)))
            << QString::fromLatin1(form) << QString::fromLatin1(box) << limit;
    }
}

// A box that the program limited and then put a text into, as the operator finds it: a line
// edit, an editable combo box (its text set, or one of its list items chosen), a memo, or a grid
// cell editor opened on a stored row.
struct LoadedBox
{
    // Members are destroyed in reverse order, so the box goes first, then the model it shows, then
    // the query under the model, and the environment holding the database last; changing the order
    // would free a query that a live view still reads.
    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<Query> rows;
    std::unique_ptr<QueryModel> model;
    std::unique_ptr<QWidget> box;
    QWidget *keys = nullptr; // the line edit or memo the operator's keys go to
};

// Builds a real grid on a one-row x_tyb table whose shdw column holds the stored text, then opens
// a cell editor on that row as the view would.
void loadCell(LoadedBox &loaded, const FieldLimit &limit, const QString &stored)
{
    // The environment must exist before the insert, because dbhouse's connection belongs to it.
    loaded.env = std::make_unique<TestEnvironment>();
    // The value is bound as a parameter, so a stored text of any length or content reaches the
    // table unchanged.
    execOn(dbhouse->adoacccon,
           QStringLiteral("insert into x_tyb (djh, shdw) values ('TY1', :shdw)"),
           {{"shdw", stored}});
    loaded.rows = std::make_unique<Query>(&dbhouse->adoacccon, QStringLiteral("rows"));
    loaded.rows->setSql(QStringLiteral("select shdw from x_tyb"));
    loaded.rows->open();
    loaded.model = std::make_unique<QueryModel>(loaded.rows.get());
    // Only the shdw column is shown, and it carries the limit under test, so the editor is created
    // for column 0.
    loaded.model->setColumns({{"shdw", "收货人", limit}});
    auto view = std::make_unique<QTableView>();
    view->setModel(loaded.model.get());
    // What the view does when the operator starts editing a cell.
    const LimitedCellDelegate delegate;
    const QModelIndex cell = loaded.model->index(0, 0);
    // The editor is made with the view's viewport as its parent, as the view does for a cell the
    // operator starts to edit.
    loaded.keys = delegate.createEditor(view->viewport(), QStyleOptionViewItem(), cell);
    // Loads the stored text into the editor, which is the program's text that has to survive
    // whole.
    delegate.setEditorData(loaded.keys, cell);
    // The view moves into box after the editor is made, so the editor's parent stays alive for as
    // long as keys is used.
    loaded.box = std::move(view);
}

// Builds the box kind that the row names ("cell", "memo", "combo", "list item"; anything else is a
// line edit), limits it, then lets the program put the stored text in. The limit is set before the
// text, so the test shows that the program's text is never cut.
LoadedBox loadBox(const QString &kind, const FieldLimit &limit, const QString &stored)
{
    LoadedBox loaded;
    // The cell case needs a database, so only it creates an environment.
    if (kind == QLatin1String("cell")) {
        loadCell(loaded, limit, stored);
    } else if (kind == QLatin1String("memo")) {
        auto memo = std::make_unique<QPlainTextEdit>();
        ui::limitBox(memo.get(), limit);
        memo->setPlainText(stored);
        loaded.keys = memo.get();
        loaded.box = std::move(memo);
    } else if (kind == QLatin1String("combo") || kind == QLatin1String("list item")) {
        auto combo = std::make_unique<QComboBox>();
        combo->setEditable(true);
        ui::limitBox(combo.get(), limit);
        // "combo" sets the edit text directly, while "list item" reaches the same text by choosing
        // it from the list, which fills the line edit another way.
        if (kind == QLatin1String("combo")) {
            combo->setEditText(stored);
        } else {
            // A short first item makes index 1 a real change of selection onto the stored text.
            combo->addItems({QStringLiteral("x"), stored});
            combo->setCurrentIndex(1);
        }
        // The keys go to the combo's line edit, which exists because the combo was made editable.
        loaded.keys = combo->lineEdit();
        loaded.box = std::move(combo);
    } else {
        auto edit = std::make_unique<QLineEdit>();
        ui::limitBox(edit.get(), limit);
        edit->setText(stored);
        loaded.keys = edit.get();
        loaded.box = std::move(edit);
    }
    return loaded;
}

// keys is always a memo or a line edit, as loadBox sets it, so the line edit cast is not checked.
QString textOf(QWidget *keys)
{
    if (auto *memo = qobject_cast<QPlainTextEdit *>(keys))
        return memo->toPlainText();
    return qobject_cast<QLineEdit *>(keys)->text();
}

// Puts the text cursor at a position; -1: at the end.
void placeCursor(QWidget *keys, int position)
{
    // Position -1 is turned into the text's length, which places the cursor after the last
    // character.
    if (auto *memo = qobject_cast<QPlainTextEdit *>(keys)) {
        QTextCursor cursor = memo->textCursor();
        cursor.setPosition(position < 0 ? int(memo->toPlainText().size()) : position);
        memo->setTextCursor(cursor);
        return;
    }
    auto *edit = qobject_cast<QLineEdit *>(keys);
    // Example: for "abcdefgh", -1 gives position 8 and 2 puts the cursor between "b" and "c".
    edit->setCursorPosition(position < 0 ? int(edit->text().size()) : position);
}

// A column of a CREATE TABLE statement and the length it declares (0: none).
struct DeclaredColumn
{
    QString table;
    QString column;
    int length = 0;
};

// Splits each CREATE TABLE statement into one entry per non-empty line of its body, taking the
// first word as the column name. A VARCHAR(n) gives n; a citext column gives the number in its
// char_length check; any other line gives 0. Lines that name char_length in a form the rules do
// not accept, or whose check names the wrong column or constraint, are added to problems.
QVector<DeclaredColumn> declaredColumns(const QStringList &statements, QStringList *problems)
{
    // DotMatchesEverythingOption lets (.*) span the line breaks of a table body, and because it is
    // greedy it ends at the statement's last ")".
    static const QRegularExpression create(QStringLiteral("^CREATE TABLE (\\w+) \\((.*)\\)$"),
                                           QRegularExpression::DotMatchesEverythingOption);
    // Anchored at the line's start, so only a column declared as VARCHAR is matched, for example
    // "shdw VARCHAR(15)" giving 15.
    static const QRegularExpression varchar(QStringLiteral("^(\\w+) VARCHAR\\((\\d+)\\)"));
    // Captures the column, the constraint's name, the column that char_length reads and the
    // length, in that order.
    static const QRegularExpression check(
        QStringLiteral("^(\\w+) citext .*CONSTRAINT (\\w+) CHECK \\(char_length\\((\\w+)\\) <= "
                       "(\\d+)\\)$"));
    QVector<DeclaredColumn> result;
    for (const QString &statement : statements) {
        const QRegularExpressionMatch table = create.match(statement);
        if (!table.hasMatch())
            continue;
        // Columns are taken one per line, so the statements must put each column on a line of its
        // own.
        for (QString line : table.captured(2).split(QLatin1Char('\n'))) {
            line = line.trimmed();
            // The separating comma is dropped so that the anchored patterns can match the line's
            // end.
            if (line.endsWith(QLatin1Char(',')))
                line.chop(1);
            if (line.isEmpty())
                continue;
            // The length starts at 0, which stands for a column with no declared length.
            DeclaredColumn column{table.captured(1), line.section(QLatin1Char(' '), 0, 0), 0};
            if (const auto m = varchar.match(line); m.hasMatch()) {
                column.length = m.captured(2).toInt();
            } else if (const auto c = check.match(line); c.hasMatch()) {
                column.length = c.captured(4).toInt();
                const QString name
                    = column.table + QLatin1Char('_') + column.column + QStringLiteral("_length");
                // The constraint must check its own column and be named table_column_length, for
                // example x_tyb_shdw_length; the PostgreSQL test looks for that same name in the
                // database's error.
                if (c.captured(3) != column.column || c.captured(2) != name)
                    problems->append(QStringLiteral("%1: %2").arg(column.table, line));
            } else if (line.contains(QStringLiteral("char_length"))) {
                // A char_length that the check pattern did not match would otherwise pass unseen
                // with a length of 0.
                problems->append(QStringLiteral("%1: %2").arg(column.table, line));
            }
            // Every line is kept, including those reported as problems, so the caller still
            // compares their lengths.
            result.append(column);
        }
    }
    return result;
}

} // namespace

// QtTest runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name.
class TestFieldLengths : public QObject
{
    Q_OBJECT
private slots:
    void agreedLengths_data();
    void agreedLengths();
    void limitedBoxes_data();
    void limitedBoxes();
    void editorBoxesTakeTheirColumnsLength_data();
    void editorBoxesTakeTheirColumnsLength();
    void gridCellEditorTakesItsColumnsLength();
    void programsTextIsKeptWhole_data();
    void programsTextIsKeptWhole();
    void storedWaybillSavesItsLongValuesWhole();
    void listsFitTheBoxesTheyFill_data();
    void listsFitTheBoxesTheyFill();
    // The rows come from the waybill fixture's addEngineRows, and the test reads its engine from
    // currentEngine().
    void packingChosenFromItsListIsStoredWhole_data() { addEngineRows(); }
    void packingChosenFromItsListIsStoredWhole();
    void schemaDeclaresTheTableLengths_data();
    void schemaDeclaresTheTableLengths();
    void postgresRefusesTooLongText_data();
    void postgresRefusesTooLongText();
};

// The numbers the print templates are laid out for; a change here is a change there too.
void TestFieldLengths::agreedLengths_data()
{
    // The kind is stored as an int column, and agreedLengths casts it back to Kind.
    QTest::addColumn<int>("kind");
    QTest::addColumn<FieldLimit>("limit");
    // Every row adds one kind and the limit expected for it.
    auto row = [](const char *name, Kind kind, FieldLimit limit) {
        QTest::newRow(name) << int(kind) << limit;
    };
    row("name", Kind::Name, FieldLimit::text(15));
    row("telephone", Kind::Telephone, FieldLimit::text(20));
    row("plate", Kind::Plate, FieldLimit::text(10));
    row("code", Kind::Code, FieldLimit::text(20));
    row("address", Kind::Address, FieldLimit::text(40));
    row("list value", Kind::ListValue, FieldLimit::text(10));
    row("bill remark", Kind::BillRemark, FieldLimit::text(235));
    row("remark", Kind::Remark, FieldLimit::text(60));
    row("receipt summary", Kind::Summary, FieldLimit::text(255));
    row("operator code", Kind::OperatorCode, FieldLimit::text(7));
    row("operator name", Kind::OperatorName, FieldLimit::text(10));
    row("operator id", Kind::OperatorId, FieldLimit::text(2));
    row("operator station", Kind::OperatorStation, FieldLimit::text(100));
    row("password", Kind::Password, FieldLimit::text(7));
    row("pieces", Kind::Pieces, FieldLimit::number(6, 2));
    row("weight", Kind::Weight, FieldLimit::number(7, 2));
    row("amount", Kind::Amount, FieldLimit::number(9, 2));
    row("company name", Kind::CompanyName, FieldLimit::text(30));
    row("server", Kind::Host, FieldLimit::text(63));
    // Drawn or converted by the program, never typed as text.
    row("document number", Kind::DocumentNumber, FieldLimit{});
    row("date", Kind::Date, FieldLimit{});
}

void TestFieldLengths::agreedLengths()
{
    QFETCH(int, kind);
    QFETCH(FieldLimit, limit);
    // The three fields are compared one by one, so a mismatch names the field that differs.
    const FieldLimit agreed = fieldlengths::limitOf(Kind(kind));
    QCOMPARE(agreed.length, limit.length);
    QCOMPARE(agreed.integerDigits, limit.integerDigits);
    QCOMPARE(agreed.decimals, limit.decimals);
}

// The platform's limit on each kind of box, with the edits an operator makes.
void TestFieldLengths::limitedBoxes_data()
{
    // start is the text the box holds first and cursor is where the typing begins; the expected
    // text is in kept.
    QTest::addColumn<QString>("box");
    QTest::addColumn<FieldLimit>("limit");
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    // Five characters for the text boxes, and four integer digits with two decimals for the number
    // box.
    const FieldLimit five = FieldLimit::text(5);
    const FieldLimit money = FieldLimit::number(4, 2);
    // Typed into an empty box, the last two keys are refused: "abcdefg" keeps "abcde".
    QTest::newRow("edit: typing stops") << "edit" << five << "" << 0 << "abcdefg"
                                        << "abcde";
    // "ab" has room for 3 more characters, so the paste at position 1 keeps "!xy" and the "b"
    // after the cursor stays: "a!xyb".
    QTest::newRow("edit: a paste in the middle is cut, the rest stays")
        << "edit" << five << "ab" << 1 << "!xyzw"
        << "a!xyb";
    QTest::newRow("combo box") << "combo" << five << "" << 0 << "abcdefg"
                               << "abcde";
    QTest::newRow("memo: typing stops") << "memo" << five << "" << 0 << "abcdefg"
                                        << "abcde";
    QTest::newRow("memo: a paste in the middle is cut, the rest stays")
        << "memo" << five << "ab" << 1 << "!xyzw"
        << "a!xyb";
    // The line break takes one of the four free places: "x" + "ab\nc" is five characters.
    QTest::newRow("memo: a line break counts") << "memo" << five << "x" << 1 << "ab\ncdef"
                                               << "xab\nc";
    // A fifth integer digit is refused, while the sign, the point and up to two decimals remain
    // allowed.
    QTest::newRow("number: integer digits stop") << "number" << money << "" << 0 << "123456"
                                                 << "1234";
    QTest::newRow("number: decimals stop") << "number" << money << "" << 0 << "12.3456"
                                           << "12.34";
    QTest::newRow("number: sign and point stay") << "number" << money << "" << 0 << "-1234.56"
                                                 << "-1234.56";
    // Typing at position 0 of "1234.5" would make five integer digits, so the key is refused.
    QTest::newRow("number: a digit before the point past the limit")
        << "number" << money << "1234.5" << 0 << "9"
        << "1234.5";
    // Fourteen minus keys leave eight, so extra signs stop even though they are not digits.
    QTest::newRow("number: signs and points cannot run on")
        << "number" << money << "" << 0 << "--------------"
        << "--------";
}

void TestFieldLengths::limitedBoxes()
{
    QFETCH(QString, box);
    QFETCH(FieldLimit, limit);
    QFETCH(QString, start);
    QFETCH(int, cursor);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    // A memo is tested alone because it has a text cursor and no line edit.
    if (box == QLatin1String("memo")) {
        QPlainTextEdit memo;
        ui::limitBox(&memo, limit);
        memo.setPlainText(start);
        QTextCursor at = memo.textCursor();
        at.setPosition(cursor);
        memo.setTextCursor(at);
        // Typed key by key into an empty memo, pasted at once into the middle of a text.
        if (start.isEmpty())
            QTest::keyClicks(&memo, typed);
        else
            memo.insertPlainText(typed);
        QCOMPARE(memo.toPlainText(), kept);
        return;
    }
    // Both boxes are built so that one code path serves the combo, the line edit and the number
    // rows.
    QComboBox combo;
    combo.setEditable(true);
    QLineEdit plain;
    QLineEdit *edit = box == QLatin1String("combo") ? combo.lineEdit() : &plain;
    // The limit is set on the combo itself, not on its line edit, so the test checks that the
    // combo passes its limit on to the editor.
    ui::limitBox(box == QLatin1String("combo") ? static_cast<QWidget *>(&combo) : &plain, limit);
    edit->setText(start);
    edit->setCursorPosition(cursor);
    // Number rows are always typed key by key, even into a start text, because the number limit
    // judges single keys.
    if (start.isEmpty() || box == QLatin1String("number"))
        QTest::keyClicks(edit, typed);
    else
        edit->insert(typed);
    // The line below checks the modified flag, which stays false when the box kept its start text,
    // as in the refused-digit row.
    QCOMPARE(edit->text(), kept);
    // A paste cut to fit still counts as the operator's change.
    QCOMPARE(edit->isModified(), kept != start);
}

void TestFieldLengths::editorBoxesTakeTheirColumnsLength_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("box");
    QTest::addColumn<FieldLimit>("limit");
    // Each group names the table the form writes, then box and column pairs; the box names are the
    // forms' object names.
    addBoxRows("Formxzrk",
               "dd_ckhzb",
               {{"esgdh", "sgdh"},
                {"Edit21", "khbh"},
                {"Edit3", "khmc"},
                {"Edit16", "lxdh"},
                {"Edit20", "bzsm"}});
    addBoxRows("Formxzrk",
               "dd_ckmxb",
               {{"Edit6", "spbh"},
                {"Edit7", "spmc"},
                {"Edit15", "bzsm"},
                {"ComboBox4", "ywy"},
                {"Edit4", "lxr"}});
    addBoxRows("Formrkxg", "dd_ckmxb", {{"Edit3", "bzsm"}});
    // The line boxes that the editor and the line-change dialog share.
    for (const char *form : {"Formxzrk", "Formrkxg"}) {
        addBoxRows(form,
                   "dd_ckmxb",
                   {{"Edit22", "fhr"},
                    {"Edit23", "fhrdh"},
                    {"Edit24", "shr"},
                    {"Edit25", "shrdh"},
                    {"eshaddr", "khdz"},
                    {"cbdzmc", "dzmc"},
                    {"Edit12", "sl"},
                    {"Edit26", "zl"},
                    {"Edit14", "xfje"},
                    {"etfje", "tfje"},
                    {"ehfje", "hfje"},
                    {"cbzzzmc", "zzmc"},
                    {"Edit17", "dsje"}});
    }
    addBoxRows("Formxztyd",
               "x_tyb",
               {{"esgdjh", "sgdjh"},    {"cbfzmc", "sfaddr"},  {"ComboBox4", "toaddr"},
                {"Edit3", "shdw"},      {"Edit4", "shlxdh"},   {"Edit13", "shaddr"},
                {"Edit5", "fhdw"},      {"Edit6", "fhlxdh"},   {"Edit14", "fhaddr"},
                {"Edit18", "cphm"},     {"Edit19", "jsyxm"},   {"Edit20", "jsydh"},
                {"Edit8", "hwmc"},      {"Edit7", "hwbh"},     {"ComboBox1", "bzfs"},
                {"Edit9", "js"},        {"Edit10", "zl"},      {"cbcx1", "cx"},
                {"Edit17", "yfje1"},    {"Edit16", "hwmc2"},   {"Edit15", "hwbh2"},
                {"ComboBox5", "bzfs2"}, {"Edit21", "js2"},     {"Edit22", "zl2"},
                {"cbcx2", "cx2"},       {"Edit23", "yfje2"},   {"Edit24", "smjg"},
                {"Edit25", "bxjg"},     {"Edit26", "shjg"},    {"Edit27", "qtjg"},
                {"Edit12", "yfje"},     {"ComboBox7", "jsfs"}, {"Edit28", "dshk"},
                {"ComboBox8", "jjfs"},  {"Memo1", "bzsm"}});
    addBoxRows("Formxzfhd",
               "x_fhhzb",
               {{"Memo1", "bzsm"},
                {"ComboBox4", "toaddr"},
                {"Edit3", "cphm"},
                {"Edit10", "czxm"},
                {"Edit4", "lxdh"},
                {"Edit5", "zxje"},
                {"Edit6", "thje"},
                {"Edit7", "glje"},
                {"Edit8", "qtje"}});
    addBoxRows("Formxzysk", "dd_hkb", {{"ComboBox5", "skfs"}, {"Edit9", "hkje"}, {"Edit8", "zy"}});
    addBoxRows("Formxzksdz", "x_bzfsb", {{"Edit2", "bzfs"}});
    addBoxRows("Formxzjsaddr", "w_jsaddrb", {{"Edit2", "jsaddr"}, {"ComboBox1", "bz"}});
    addBoxRows("Formxgzmc", "w_jsaddrb", {{"Edit2", "jsaddr"}, {"ComboBox1", "bz"}});
    addBoxRows("Formxzcl",
               "w_clxxb",
               {{"Edit1", "cphm"}, {"Edit2", "czxm"}, {"Edit3", "lxdh"}, {"Edit4", "bzsm"}});
    addBoxRows("Formxzwdcl",
               "x_dwmcb",
               {{"Edit1", "dwmc"}, {"Edit2", "lxdh"}, {"Edit3", "addr"}, {"Edit4", "bzsm"}});
    addBoxRows("Formxzhwmc", "x_hwmcb", {{"Edit1", "hwmc"}, {"Edit2", "xhgg"}});
    addBoxRows("Formxghwmc", "x_hwmcb", {{"Edit1", "hwmc"}, {"Edit2", "xhgg"}});
    addBoxRows("Formxzsfxm", "x_jsfsb", {{"Edit1", "jsfs"}});
    addBoxRows("Formxzjjfs", "x_jjfsb", {{"Edit1", "jjfs"}});
    addBoxRows("Formcxmcgl", "x_cxmcb", {{"Edit1", "cxmc"}});
    addBoxRows("Formxzyg",
               "jf_ygb",
               {{"Edit1", "ygxm"}, {"Edit2", "pyzjh"}, {"Edit3", "lxdh"}, {"Edit4", "bzsm"}});
    addBoxRows(
        "userfm", "userk", {{"DBEdit1", "dm"}, {"DBEdit2", "loginuser"}, {"DBEdit3", "userid"}});
    addBoxRows("Formxgxm", "userk", {{"Edit2", "loginuser"}});
    addBoxRows("Formxgzdmc", "userk", {{"ComboBox2", "ckmc"}});
    // The report header and the server are kept in the settings file's section "judge".
    addBoxRows(
        "Formqtcs", "judge", {{"Edit5", "s_gsmc"}, {"Edit6", "s_gsdz"}, {"Edit7", "s_gsdh"}});
    addBoxRows("loginfm", "judge", {{"Edit3", "server_name"}});
    addBoxRows("Formshsz", "x_fhmxb", {{"ComboBox1", "shf"}});
    // These forms write no column, so their boxes take the password limit through the empty column
    // name.
    addBoxRows("Dialogfm", "", {{"Edit1", ""}});
    addBoxRows("mmlr1_fm", "", {{"Edit1", ""}, {"Edit2", ""}, {"Edit3", ""}});
}

void TestFieldLengths::editorBoxesTakeTheirColumnsLength()
{
    QFETCH(QString, form);
    QFETCH(QString, box);
    QFETCH(FieldLimit, limit);
    // Declared before the screen, so the screen is destroyed first and the environment outlives
    // it.
    TestEnvironment env;
    // Calls the factory for the row's form; a form name not registered in forms() throws here.
    const std::unique_ptr<QWidget> screen = forms().at(form)();
    // The search covers all descendants, so a box inside a group or tab is found.
    QWidget *found = screen->findChild<QWidget *>(box);
    QVERIFY2(found, qPrintable(box));
    verifyBoxTakes(found, limit);
}

// The default cell editors of a grid over a query take what the model's columns allow.
void TestFieldLengths::gridCellEditorTakesItsColumnsLength()
{
    TestEnvironment env;
    // The empty shdw value gives the view a row to open editors on.
    QVERIFY_SQL(env.exec("INSERT INTO x_tyb (djh, shdw) VALUES ('TY1', '')"));
    Query rows(&dbhouse->adoacccon, QStringLiteral("rows"));
    rows.setSql(QStringLiteral("select djh, shdw from x_tyb"));
    QVERIFY_SQL(rows.open());
    QueryModel model(&rows);
    // Only shdw is given a limit; djh has none, for the second half of this test.
    model.setColumns({{"djh", "单号"}, {"shdw", "收货人", fieldlengths::limit("x_tyb", "shdw")}});
    QTableView view;
    view.setModel(&model);
    LimitedCellDelegate delegate;
    const QStyleOptionViewItem option;
    // The editors are not given a parent that owns them, so unique_ptr deletes them.
    const std::unique_ptr<QWidget> limited(
        delegate.createEditor(view.viewport(), option, model.index(0, 1)));
    verifyBoxTakes(limited.get(), fieldlengths::limit("x_tyb", "shdw"));
    // A column without a limit takes what is pasted.
    const std::unique_ptr<QWidget> free(
        delegate.createEditor(view.viewport(), option, model.index(0, 0)));
    // 300 characters is past every agreed length, so a column without a limit is shown to cut
    // nothing.
    QCOMPARE(pasteOver(free.get(), longText(300)), longText(300));
}

void TestFieldLengths::programsTextIsKeptWhole_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("cursor"); // -1: at the end
    QTest::addColumn<int>("deleted");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    // Longer than the length of 5, as a database of an earlier version can hold it.
    const QString stored = QStringLiteral("abcdefgh");
    // Each of the five box kinds is run through the same six edits, so every way the program fills
    // a box is checked.
    for (const char *kind : {"edit", "combo", "list item", "memo", "cell"}) {
        auto row = [kind](const char *what) -> QTestData & {
            return QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(kind, what)))
                   << QString::fromLatin1(kind);
        };
        // cursor -1 puts the cursor at the end, deleted is the number of Backspace presses, and
        // typed follows them.
        row("stays whole") << stored << -1 << 0 << "" << stored;
        row("typing at the end adds nothing") << stored << -1 << 0 << "xy" << stored;
        row("typing inside adds nothing") << stored << 2 << 0 << "xy" << stored;
        row("deleting shortens it") << stored << -1 << 3 << ""
                                    << "abcde";
        // Two deletions leave "abcdef", and then only two of "xyz" fit, so the box grows back to
        // the stored eight characters and no further.
        row("what was deleted may be typed again, no more") << stored << -1 << 2 << "xyz"
                                                            << "abcdefxy";
        // A stored text within the limit gives no extra room: "abc" takes two more characters up
        // to the limit of five.
        row("a short value still stops at the length") << "abc" << -1 << 0 << "xyzw"
                                                       << "abcxy";
    }
    // Limited to 4 digits and 2 decimals.
    QTest::newRow("number: a longer total stays whole") << "number"
                                                        << "123456.5" << -1 << 0 << ""
                                                        << "123456.5";
    // The cursor at 0 and a digit typed before six integer digits: the key is refused and the
    // stored number stays.
    QTest::newRow("number: no digit can be added") << "number"
                                                   << "123456.5" << 0 << 0 << "9"
                                                   << "123456.5";
    // Backspace twice removes the "5" and then the point, leaving "123456" with its six digits
    // kept.
    QTest::newRow("number: deleting shortens it") << "number"
                                                  << "123456.5" << -1 << 2 << ""
                                                  << "123456";
}

// What the program puts into a box is shown and kept whole, whatever its length; only the
// operator's edits are held to the limit.
void TestFieldLengths::programsTextIsKeptWhole()
{
    QFETCH(QString, kind);
    QFETCH(QString, stored);
    QFETCH(int, cursor);
    QFETCH(int, deleted);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    // The number rows use number(4, 2) against a stored six-digit value, and the text rows use
    // text(5) against eight characters.
    const FieldLimit limit
        = kind == QLatin1String("number") ? FieldLimit::number(4, 2) : FieldLimit::text(5);
    // The box is built, limited and filled by loadBox before any key is sent.
    const LoadedBox loaded = loadBox(kind, limit, stored);
    QVERIFY(loaded.keys);
    // The stored text must appear whole before any edit.
    QCOMPARE(textOf(loaded.keys), stored);
    // Enter and leaving the box still report the text (they do only for an acceptable one).
    if (auto *edit = qobject_cast<QLineEdit *>(loaded.keys))
        QVERIFY(edit->hasAcceptableInput());
    // Backspace keys follow the cursor's position, so the cursor is placed first.
    placeCursor(loaded.keys, cursor);
    for (int i = 0; i < deleted; ++i)
        QTest::keyClick(loaded.keys, Qt::Key_Backspace);
    // Typing after the deletions lets the test show how much room the deletions freed.
    QTest::keyClicks(loaded.keys, typed);
    QCOMPARE(textOf(loaded.keys), kept);
}

// A waybill stored by an earlier version with texts longer than today's boxes, opened and saved
// unchanged, is stored as it was.
void TestFieldLengths::storedWaybillSavesItsLongValuesWhole()
{
    using namespace waybilltest;
    // The editor is run on SQLite with the fixture's database.
    EditorFixture f(Engine::SQLite);
    storeRow({QStringLiteral("TY0001")});
    // The lengths go beyond the editor boxes' agreed limits, and both special characters are
    // single UTF-16 units, so each size is its character count.
    const Values stored{{"toaddr", QString(20, QChar(0x5E7F))}, // 广, a station
                        {"shdw", longText(20)},
                        {"shaddr", longText(50)},
                        {"bzfs", QString(20, QChar(0x7BB1))}, // 箱
                        {"bzsm", longText(70)}};
    execOn(dbhouse->adoacccon,
           QStringLiteral("update x_tyb set toaddr=:toaddr, shdw=:shdw, shaddr=:shaddr, "
                          "bzfs=:bzfs, bzsm=:bzsm"),
           stored);
    // e refers to the fixture's editor, which the fixture keeps alive for the test.
    TFormxztyd &e = *f.editor;
    e.BitBtn1->hide();
    // The editor is loaded from the stored row, the path by which the program fills its boxes.
    e.loadWaybill(*rowsOn(dbhouse->adoacccon, QStringLiteral("select * from x_tyb")));
    QCOMPARE(e.ComboBox4->currentText(), stored.at(0).second.toString());
    QCOMPARE(e.Edit3->text(), stored.at(1).second.toString());
    QCOMPARE(e.Edit13->text(), stored.at(2).second.toString());
    QCOMPARE(e.ComboBox1->currentText(), stored.at(3).second.toString());
    QCOMPARE(e.Memo1->toPlainText(), stored.at(4).second.toString());
    // Save is clicked without any edit, so any shortening would come from the program and not from
    // the operator.
    e.BitBtn2->click();
    // Exactly one message is shown and it is the save's success text, so no error or warning came
    // first.
    QCOMPARE(f.fake.texts(), QStringList{QStringLiteral("修改成功！")});
    // The row is read again after saving, and each column must equal what was stored before.
    const auto row = rowsOn(dbhouse->adoacccon, QStringLiteral("select * from x_tyb"));
    for (const auto &[column, value] : stored)
        QCOMPARE(row->text(column), value.toString());
}

void TestFieldLengths::listsFitTheBoxesTheyFill_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("list");
    // Each row pairs a box's "table.column" with the "table.column" of the list that fills it.
    auto fill = [](const char *box, const char *list) {
        QTest::newRow(qPrintable(QStringLiteral("%1 from %2").arg(box, list))) << box << list;
    };
    // Waybills: drop-down lists and lookups.
    fill("x_tyb.toaddr", "w_jsaddrb.jsaddr");
    fill("x_tyb.sfaddr", "w_jsaddrb.jsaddr");
    fill("x_tyb.bzfs", "x_bzfsb.bzfs");
    fill("x_tyb.bzfs2", "x_bzfsb.bzfs");
    fill("x_tyb.cx", "x_cxmcb.cxmc");
    fill("x_tyb.cx2", "x_cxmcb.cxmc");
    fill("x_tyb.jsfs", "x_jsfsb.jsfs");
    fill("x_tyb.jjfs", "x_jjfsb.jjfs");
    fill("x_tyb.cphm", "w_clxxb.cphm");
    fill("x_tyb.jsyxm", "w_clxxb.czxm");
    fill("x_tyb.jsydh", "w_clxxb.lxdh");
    // The paired columns share one list, so they are added in a loop.
    for (const char *unit : {"shdw", "fhdw"})
        fill(qPrintable(QStringLiteral("x_tyb.") + unit), "x_dwmcb.dwmc");
    for (const char *phone : {"shlxdh", "fhlxdh"})
        fill(qPrintable(QStringLiteral("x_tyb.") + phone), "x_dwmcb.lxdh");
    for (const char *address : {"shaddr", "fhaddr"})
        fill(qPrintable(QStringLiteral("x_tyb.") + address), "x_dwmcb.addr");
    for (const char *goods : {"hwmc", "hwmc2"})
        fill(qPrintable(QStringLiteral("x_tyb.") + goods), "x_hwmcb.hwmc");
    for (const char *material : {"hwbh", "hwbh2"})
        fill(qPrintable(QStringLiteral("x_tyb.") + material), "x_hwmcb.xhgg");
    // Dispatch notes: the vehicle lookup, the station list, the rows of picked waybills.
    fill("x_fhhzb.toaddr", "w_jsaddrb.jsaddr");
    fill("x_fhhzb.cphm", "w_clxxb.cphm");
    fill("x_fhhzb.czxm", "w_clxxb.czxm");
    fill("x_fhhzb.lxdh", "w_clxxb.lxdh");
    // Picked waybill rows copy x_tyb's columns of the same name.
    for (const char *picked : {"hwbh", "hwmc", "bzsm", "sfxhd", "yfcdf"})
        fill(qPrintable(QStringLiteral("x_fhmxbls.") + picked),
             qPrintable(QStringLiteral("x_tyb.") + picked));
    // Logistics bills.
    fill("dd_ckhzb.khmc", "w_clxxb.cphm");
    fill("dd_ckhzb.khbh", "w_clxxb.czxm");
    fill("dd_ckhzb.lxdh", "w_clxxb.lxdh");
    fill("dd_rkmxbls.spmc", "x_hwmcb.hwmc");
    fill("dd_rkmxbls.spbh", "x_hwmcb.xhgg");
    fill("dd_rkmxbls.fhr", "x_dwmcb.dwmc");
    fill("dd_rkmxbls.shr", "x_dwmcb.dwmc");
    fill("dd_rkmxbls.fhrdh", "x_dwmcb.lxdh");
    fill("dd_rkmxbls.shrdh", "x_dwmcb.lxdh");
    fill("dd_rkmxbls.khdz", "x_dwmcb.addr");
    fill("dd_rkmxbls.dzmc", "w_jsaddrb.jsaddr");
    fill("dd_rkmxbls.zzmc", "w_jsaddrb.jsaddr");
    // The prints carry the report header as the settings keep it.
    for (const char *print : {"x_tyddy", "x_fhhzbdy"}) {
        // Both prints take the same three header fields from the settings section "judge".
        for (const auto &[column, setting] : {std::pair{"gsmc", "judge.s_gsmc"},
                                              std::pair{"gsdz", "judge.s_gsdz"},
                                              std::pair{"gsdh", "judge.s_gsdh"}})
            fill(qPrintable(
                     QStringLiteral("%1.%2").arg(QLatin1String(print), QLatin1String(column))),
                 setting);
    }
    // Receipts and operators.
    fill("dd_hkb.zy", "x_zyb.zymc");
    fill("dd_hkb.skfs", "dd_fzb.nr");
    fill("dd_hkb.khmc", "x_tyb.fhdw");
    fill("userk.ckmc", "x_bzfsb.bzfs");
}

// A box filled from another table's list takes at least what the list's column holds.
void TestFieldLengths::listsFitTheBoxesTheyFill()
{
    QFETCH(QString, box);
    QFETCH(QString, list);
    // Splits at the first dot: "judge.s_gsmc" gives table "judge" and column "s_gsmc".
    auto limitOf = [](const QString &column) {
        return fieldlengths::limit(column.section(QLatin1Char('.'), 0, 0),
                                   column.section(QLatin1Char('.'), 1));
    };
    const FieldLimit boxLimit = limitOf(box);
    const FieldLimit listLimit = limitOf(list);
    QVERIFY2(boxLimit.isText(), "the box takes any text");
    QVERIFY2(listLimit.isText(), "the list's entries can be of any length");
    // Equal lengths pass; a box shorter than its list would cut an entry the operator chose.
    QVERIFY(boxLimit.length >= listLimit.length);
}

// A packing as long as the packing list takes is chosen, shown and stored whole.
void TestFieldLengths::packingChosenFromItsListIsStoredWhole()
{
    using namespace waybilltest;
    // Runs on the engine chosen by the _data row.
    EditorFixture f(currentEngine());
    // The packing is exactly as long as the packing list's column allows, the longest value it can
    // hold.
    const QString packing = longText(fieldlengths::limit("x_bzfsb", "bzfs").length);
    execOn(dbhouse->adoacccon,
           QStringLiteral("insert into x_bzfsb (bzfs) values (:bzfs)"),
           {{"bzfs", packing}});
    TFormxztyd &e = *f.editor;
    // The button's handler is called directly before fillWaybill fills in the rest of the waybill.
    e.BitBtn1Click();
    f.fillWaybill();
    // Both packing boxes must find the new entry in their lists and show it uncut.
    for (QComboBox *list : {e.ComboBox1, e.ComboBox5}) {
        list->setCurrentIndex(list->findText(packing));
        QCOMPARE(list->currentText(), packing);
    }
    e.BitBtn2->click();
    // Exactly one message, the save's success text, is shown.
    QCOMPARE(f.fake.texts(), QStringList{QStringLiteral("保存成功！")});
    const auto row = rowsOn(dbhouse->adoacccon, QStringLiteral("select bzfs, bzfs2 from x_tyb"));
    QCOMPARE(row->text(QStringLiteral("bzfs")), packing);
    QCOMPARE(row->text(QStringLiteral("bzfs2")), packing);
}

void TestFieldLengths::schemaDeclaresTheTableLengths_data()
{
    // Engine and database are stored as ints and cast back in the test.
    QTest::addColumn<int>("engine");
    QTest::addColumn<int>("database");
    // Each row checks one engine's statements for one database.
    QTest::newRow("SQLite business") << int(Engine::SQLite) << int(schema::Database::Business);
    QTest::newRow("SQLite local") << int(Engine::SQLite) << int(schema::Database::Local);
    QTest::newRow("PostgreSQL business")
        << int(Engine::PostgreSQL) << int(schema::Database::Business);
}

// Every declared length is the table's, and every column of the table is declared: the number
// is written in the table only.
void TestFieldLengths::schemaDeclaresTheTableLengths()
{
    QFETCH(int, engine);
    QFETCH(int, database);
    QStringList problems;
    // problems collects both the parse problems and the comparisons below, so one run reports them
    // all.
    const QVector<DeclaredColumn> declared = declaredColumns(
        schema::statements(Engine(engine), schema::Database(database)), &problems);
    // An empty result means nothing was parsed, which would otherwise pass with no checks.
    QVERIFY(!declared.isEmpty());
    QSet<QString> tables;
    QSet<QString> declaredNames;
    for (const DeclaredColumn &column : declared) {
        tables.insert(column.table);
        declaredNames.insert(column.table + QLatin1Char('.') + column.column);
        const FieldLimit limit = fieldlengths::limit(column.table, column.column);
        // A column without a declared length is 0, so it must also have length 0 in the table.
        if (column.length != limit.length)
            problems.append(QStringLiteral("%1.%2 declares %3, the table says %4")
                                .arg(column.table, column.column)
                                .arg(column.length)
                                .arg(limit.length));
    }
    // Only tables that this database creates are checked for missing columns, so the local
    // database is not asked for business columns.
    for (const fieldlengths::Column &entry : fieldlengths::columns()) {
        const QString name
            = QLatin1String(entry.table) + QLatin1Char('.') + QLatin1String(entry.column);
        // Example: if x_tyb is created but its shdw line is missing, "x_tyb.shdw is missing" is
        // reported.
        if (tables.contains(QLatin1String(entry.table)) && !declaredNames.contains(name))
            problems.append(name + QStringLiteral(" is missing"));
    }
    // All problems are joined, one per line, into the failure message.
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

void TestFieldLengths::postgresRefusesTooLongText_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::newRow("unit name") << "x_dwmcb"
                               << "dwmc";
    QTest::newRow("bill line remark") << "dd_ckmxb"
                                      << "bzsm";
    QTest::newRow("waybill telephone") << "x_tyb"
                                       << "shlxdh";
    QTest::newRow("operator id") << "userk"
                                 << "userid";
    QTest::newRow("return flag") << "x_fhmxb"
                                 << "shf";
}

void TestFieldLengths::postgresRefusesTooLongText()
{
    // Skipped rather than failed when no PostgreSQL server can be reached.
    if (!postgresAvailable())
        QSKIP("no PostgreSQL test server");
    QFETCH(QString, table);
    QFETCH(QString, column);
    TestEnvironment env(Engine::PostgreSQL);
    // The agreed length is the one the database's check must enforce.
    const int length = fieldlengths::limit(table, column).length;
    Query insert(&dbhouse->adoacccon, QStringLiteral("insert"));
    // The names come from this test's own table, never from input.
    insert.setSql(QStringLiteral("insert into %1 (%2) values (:v)").arg(table, column));
    // Counted in characters, not in the bytes of Chinese text.
    insert.setText(QStringLiteral("v"), longText(length));
    // A text exactly as long as the limit must be stored.
    QVERIFY_SQL(insert.execute());
    insert.setText(QStringLiteral("v"), longText(length + 1));
    // One character more must make execute throw a DatabaseError; if it returns, QFAIL marks the
    // row failed.
    try {
        insert.execute();
        QFAIL("a text longer than its column was stored");
    } catch (const DatabaseError &error) {
        // The error must name the constraint table_column_length, which ties the refusal to that
        // column's check and not to another error.
        QVERIFY2(
            error.message().contains(table + QLatin1Char('_') + column + QStringLiteral("_length")),
            qPrintable(error.message()));
    }
}

// Provides main, creating the application object that the widgets need, and runs every test slot
// in order.
QTEST_MAIN(TestFieldLengths)
#include "tst_fieldlengths.moc"
