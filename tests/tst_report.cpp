/*
 * Exercises the report module end to end against a test database: helpers fill the print tables
 * with rows, templates are loaded from fixtures or from the shipped report folder, and the tests
 * check the laid-out pages, item rectangles, printing, PDF and image export, designer editing and
 * text fitting. Row helpers feed the layout, and reader helpers (`pageTexts`, `itemsOf`,
 * `pageBody`) turn a `PreparedReport` back into plain texts and rectangles the tests can compare.
 * A second set of helpers derives, from `fieldlengths` limits, the widest value the editors let
 * into each print column, so the shipped templates can be checked against it. Every slot runs
 * between `init` and `cleanup`, which give it a fresh `FakePrompter` and fail it on any unexpected
 * prompt or escaped error. Modal dialogs are driven from the prompter's `onDialog` callbacks, and
 * `FakePrintDialog` swaps the print dialog for a hook that prints to a PDF file.
 */
#include "common/capitals.h"
#include "data/dbhouse.h"
#include "data/fieldlengths.h"
#include "platform/error.h"
#include "platform/report/reportdesigner.h"
#include "platform/report/reportengine.h"
#include "platform/report/reportfit.h"
#include "platform/report/reportformat.h"
#include "platform/report/reportpreview.h"
#include "platform/report/reportrender.h"
#include "platform/ui/application.h"
#include "platform/ui/guard.h"
#include "support/fakeprompter.h"
#include "support/files.h"
#include "support/testenv.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImageReader>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <limits>
#include <memory>

using namespace report;

namespace {

// Built from the compile-time `QUENLOR_FIXTURES` folder; the trailing slash lets callers append a
// file name directly, as in `fixtures + "list.qrep"`.
const QString fixtures = QStringLiteral(QUENLOR_FIXTURES "/report/");
// Two folders above the fixtures, the report folder with the templates that ship with the program;
// `shippedTemplates` tests load `shippedFolder + name + ".qrep"`.
const QString shippedFolder = QStringLiteral(QUENLOR_FIXTURES "/../../report/");

// Runs one statement on `dbhouse->bdado`, binding each map entry to the parameter `:key` of the
// same name; the empty default serves statements that take no parameters.
void exec(const QString &sql, const QVariantMap &values = {})
{
    // A new `Query` for each call, so no bindings or results carry over from one statement to the
    // next.
    Query q(&dbhouse->bdado, QStringLiteral("fixture"));
    q.setSql(sql);
    for (auto it = values.begin(); it != values.end(); ++it)
        q.setValue(it.key(), it.value());
    q.execute();
}

// One print header per group, inserted in the text order of the keys as the fills do.
void insertGroups(const QString &prefix, const QVector<int> &linesPerGroup)
{
    // Keys are `prefix_g` with g counted from 1: prefix "B" and eleven groups give B_1 up to B_11.
    QStringList keys;
    for (int g = 1; g <= linesPerGroup.size(); ++g)
        keys.append(prefix + QLatin1Char('_') + QString::number(g));
    // Text order puts B_10 and B_11 between B_1 and B_2, so the headers go in out of numeric
    // order; the layout has to restore the digit-aware order, which `listLayout` checks.
    QStringList sorted = keys;
    sorted.sort();
    for (const QString &key : sorted) {
        // Every header gets the same ddsl "7" and hjje "130.5"; these are where the "计:7" of the
        // list fixture and the "合:130.50" of the form fixture come from.
        exec(QStringLiteral("insert into tb_khb(zdjh, ddbh, ddsl, hjje) values(:k, :d, :n, :h)"),
             {{QStringLiteral("k"), key},
              {QStringLiteral("d"), prefix},
              {QStringLiteral("n"), QStringLiteral("7")},
              {QStringLiteral("h"), QStringLiteral("130.5")}});
    }
    // `ixh` runs on across all groups instead of restarting at each one: with {3, 3, ...} the
    // lines of group 2 get 4, 5 and 6, which is why `formLayout` expects slot numbers 4 to 6 under
    // J_2.
    int ixh = 0;
    for (int g = 1; g <= linesPerGroup.size(); ++g) {
        for (int line = 1; line <= linesPerGroup.at(g - 1); ++line) {
            exec(QStringLiteral("insert into tb_mxb(zdjh, ixh, spmc, tfje) values(:k, :i, :s, :t)"),
                 {{QStringLiteral("k"), keys.at(g - 1)},
                  {QStringLiteral("i"), ++ixh},
                  {QStringLiteral("s"), QStringLiteral("%1-%2").arg(keys.at(g - 1)).arg(line)},
                  {QStringLiteral("t"), 2.5 * line}});
        }
    }
}

// Only items of type Text are collected, in the order the page holds them; rectangles and lines
// are skipped. `page` must be a valid index, since `at` is used.
QStringList pageTexts(const PreparedReport &report, int page)
{
    QStringList texts;
    for (const PreparedItem &item : report.pages.at(page).items) {
        if (item.item->type == ItemType::Text)
            texts.append(item.text);
    }
    return texts;
}

// Prints to a PDF file in place of the print dialog and records what it was asked.
struct FakePrintDialog
{
    // Output file the fake sets on the printer whenever it accepts.
    QString pdf;
    // When false, the hook returns false, which the engine sees as the user cancelling the dialog.
    bool accept = true;
    // Range, page list and copies written back into the request on accept, so the engine prints
    // exactly what a test chose.
    PrintRequest::Range range = PrintRequest::AllPages;
    QPageRanges pages;
    int copies = 1;
    // The collate value the engine offered the dialog; it stays empty until the hook has been
    // called.
    std::optional<bool> askedCollate;
    // Counts hook calls, accepted or not; tests check it is 0 when no print should reach the
    // dialog and 1 for a single print.
    int calls = 0;
    // Optional shared log; "dialog" is appended at the start of each call, before `accept` is
    // looked at, so a cancelled dialog is logged too.
    QStringList *events = nullptr;

    FakePrintDialog()
    {
        // The hook is installed process-wide through `setPrintDialog`. A second instance would
        // replace it, and either destructor clears it for both, so a test keeps only one alive at
        // a time.
        setPrintDialog([this](PrintRequest &request, QWidget *) {
            ++calls;
            askedCollate = request.collate;
            if (events)
                events->append(QStringLiteral("dialog"));
            if (!accept)
                return false;
            // Only an accepted request reaches here: the printer is switched to PDF output at
            // `pdf` and the request takes the fake's range, pages and copies.
            request.printer->setOutputFormat(QPrinter::PdfFormat);
            request.printer->setOutputFileName(pdf);
            request.range = range;
            request.pages = pages;
            request.copies = copies;
            return true;
        });
    }
    // Clearing the hook on destruction keeps a later test from printing into this test's temporary
    // file.
    ~FakePrintDialog() { setPrintDialog({}); }
};

// Finds the `QAction` by object name anywhere under `window`; `qFatal` ends the whole run with the
// name instead of letting a test dereference null.
QAction *action(QWidget *window, const char *name)
{
    auto *found = window->findChild<QAction *>(QLatin1String(name));
    if (!found)
        qFatal("no action %s", name);
    return found;
}

// The longest value each box of the editors accepts: characters, or digits before the decimal
// point. The one place this test keeps these lengths.
// How long each kind of value may be, as the editors' boxes take it.
int textLength(fieldlengths::Kind kind)
{
    // Only the character length of the limit is kept; the numeric kinds are read through `limitOf`
    // where their digits are needed.
    return fieldlengths::limitOf(kind).length;
}

// Built once, during static initialisation, by `accepted` below. Pieces and weight keep the whole
// `FieldLimit` because `widestNumber` needs both the integer digits and the decimals; amount keeps
// only its integer digits, since `widestAmount` adds the decimals itself.
struct AcceptedLengths
{
    int name = textLength(fieldlengths::Kind::Name); // persons, units, goods, stations
    int telephone = textLength(fieldlengths::Kind::Telephone);
    int plate = textLength(fieldlengths::Kind::Plate);
    int code = textLength(fieldlengths::Kind::Code); // numbers, codes, size and model
    int address = textLength(fieldlengths::Kind::Address);
    int listValue = textLength(fieldlengths::Kind::ListValue);
    int logisticsRemark = textLength(fieldlengths::Kind::BillRemark);
    int otherRemark = textLength(fieldlengths::Kind::Remark);
    FieldLimit pieces = fieldlengths::limitOf(fieldlengths::Kind::Pieces);
    FieldLimit weight = fieldlengths::limitOf(fieldlengths::Kind::Weight);        // and volumes
    int amount = fieldlengths::limitOf(fieldlengths::Kind::Amount).integerDigits; // and totals
};
// The single copy every widest-value helper and `textIsNeverCut_data` read from.
const AcceptedLengths accepted;
// Not typed but counted: the running number of a line in one print.
constexpr int printedLineDigits = 5;

// What a print column holds. Every column of every print table is one of these.
enum class Kind {
    // Each kind selects one branch of `widestValue` and, in `shippedTemplatesFitWidestValues`, how
    // far a printed column may shrink and whether it must stay on one line.
    Name,
    Telephone,
    Plate,
    Code,
    Address,
    ListValue,
    Remark,
    Pieces,
    // Never found through the name table: `kindOf` returns it only for tb_khb.ddsl, before that
    // lookup.
    Total, // total pieces of a print
    Weight,
    Amount,
    Capitals,
    Tick,
    LineNumber,
    // `widestValue` returns an empty string for these; `fillWidest` supplies zdjh and drq itself.
    Given, // page keys and dates: set by the fill itself
};

// The table is filled once, on the first call, by the static local lambda. Lookup is by column
// name alone, so a column name gets the same kind in every table, except tb_khb.ddsl, which is
// Total while tb_mxb.ddsl is Pieces. A print column named in no group stops the run with `qFatal`,
// so a new print column must be added to a group here.
Kind kindOf(const QString &table, const QString &column)
{
    static const QHash<QString, Kind> kinds = [] {
        QHash<QString, Kind> k;
        // Columns by what they hold, as the fills name them.
        const QPair<Kind, const char *> groups[] = {
            {Kind::Name,
             "fhr shr fhdw shdw khbh jsyxm czxm czy spmc hwmc hwmc2 dzmc zzmc toaddr sfaddr gsmc"},
            {Kind::Telephone, "lxdh fhrdh shrdh shlxdh fhlxdh jsydh gsdh"},
            {Kind::Plate, "khmc cphm"},
            {Kind::Code, "ddbh djh spbh hwbh hwbh2"},
            {Kind::Address, "khdz fhaddr shaddr gsdz"},
            {Kind::ListValue, "bzfs bzfs2 cx cx2 jjfs jsfs1 yfcdf sfxhd"},
            {Kind::Remark, "bzsm"},
            {Kind::Pieces, "ddsl js js2"},
            {Kind::Weight, "zl zl2 tj"},
            {Kind::Amount,
             "xfje tfje hfje dsje hjje yfje yfje1 yfje2 dshk smjg bxjg shjg qtjg zxje thje glje "
             "qtje kzhjje"},
            {Kind::Capitals, "jedx"},
            {Kind::Tick, "jsfs2 jsfs3 jsfs4 ysfs1 ysfs2 ysfs3 sfsh1 sfsh2"},
            {Kind::LineNumber, "ixh"},
            {Kind::Given, "zdjh drq"},
        };
        // Each group string is split at single spaces into column names. `QHash::insert` replaces,
        // so a name listed in two groups would take the later group's kind.
        for (const auto &[kind, names] : groups) {
            for (const QString &name : QString::fromLatin1(names).split(QLatin1Char(' ')))
                k.insert(name, kind);
        }
        return k;
    }();
    // Example: ("tb_khb", "ddsl") gives Total; ("tb_mxb", "ddsl") falls through to the table and
    // gives Pieces.
    if (table == QLatin1String("tb_khb") && column == QLatin1String("ddsl"))
        return Kind::Total;
    // `column` must already be lower case: every name in the table is, and the callers lower-case
    // what they pass.
    const auto it = kinds.find(column);
    if (it == kinds.end())
        qFatal("print column %s.%s has no kind", qPrintable(table), qPrintable(column));
    return *it;
}

// The digits cycle 1 to 9 then 0: `digits(12)` is "123456789012" and `digits(0)` is empty.
QString digits(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QChar(u'0' + (i + 1) % 10);
    return text;
}

// The longest text any stored column of this name takes; `fallback` where none has a limit.
// Print columns copy the stored columns of the same name.
int storedLength(const QString &column, int fallback)
{
    // The maximum over every stored column with this name, in any table: two stored columns of
    // lengths 20 and 40 give 40. Starting from 0 means a limit of 0 counts as no limit, and
    // `fallback` is returned.
    int longest = 0;
    for (const fieldlengths::Column &stored : fieldlengths::columns()) {
        if (column == QLatin1String(stored.column))
            longest = qMax(longest, fieldlengths::limitOf(stored.kind).length);
    }
    return longest > 0 ? longest : fallback;
}

// Example: 6 integer digits and 2 decimals give "999999.99"; with 0 decimals no point is added, so
// 4 digits give "9999".
QString widestNumber(const FieldLimit &limit)
{
    return QString(limit.integerDigits, QLatin1Char('9'))
           + (limit.decimals > 0 ? QLatin1Char('.') + QString(limit.decimals, QLatin1Char('9'))
                                 : QString());
}

// `accepted.amount` nines plus two decimals; 8 integer digits would give "99999999.99". The
// capitals text is built from this same value.
const QString widestAmount = QString(accepted.amount, QLatin1Char('9')) + QStringLiteral(".99");
// One full-width CJK character; the text kinds repeat it to their length to make the widest text a
// box could be asked to hold.
const QChar wide(u'中');

// The widest value the editors let into a print column.
QString widestValue(const QString &table, const QString &column)
{
    // `kindOf` stops the run for an unknown column, so every print column reaching here has a
    // branch.
    switch (kindOf(table, column)) {
    case Kind::Name:
        // Names, addresses and list values take the longest stored column of the same name,
        // falling back to the general limit of their kind.
        return QString(storedLength(column, accepted.name), wide);
    case Kind::Telephone:
        return digits(accepted.telephone);
    case Kind::Plate:
        return QString(accepted.plate, wide);
    case Kind::Code:
        // Starts with two letters and fills the rest with digits, so the value is exactly
        // `accepted.code` characters long.
        return QStringLiteral("SG") + digits(accepted.code - 2);
    case Kind::Address:
        return QString(storedLength(column, accepted.address), wide);
    case Kind::ListValue:
        return QString(storedLength(column, accepted.listValue), wide);
    case Kind::Remark:
        // Tables starting with "tb_" take the bill remark length; all other tables take the
        // general remark length.
        return QString(table.startsWith(QLatin1String("tb_")) ? accepted.logisticsRemark
                                                              : accepted.otherRemark,
                       wide);
    case Kind::Pieces:
        return widestNumber(accepted.pieces);
    case Kind::Total:
        // A total gets the integer digits of an amount and no decimals.
        return QString(accepted.amount, QLatin1Char('9'));
    case Kind::Weight:
        return widestNumber(accepted.weight);
    case Kind::Amount:
        return widestAmount;
    case Kind::Capitals:
        // The capitals text of `widestAmount`, the largest amount the editors let through.
        return AmountInCapitals(widestAmount);
    case Kind::Tick:
        return QStringLiteral("√");
    case Kind::LineNumber:
        return QString(printedLineDigits, QLatin1Char('9'));
    case Kind::Given:
        break;
    }
    // Reached for Given; `fillWidest` never asks for zdjh or drq, so this empty value only appears
    // when a template prints one of them.
    return QString();
}

// Fills a print table with `rows` rows of the widest values under the page key `key`.
void fillWidest(const QString &table, int rows, const QString &key)
{
    // `where 1=0` returns no rows, only the column list and types used to build the insert.
    Query columns(&dbhouse->bdado, QStringLiteral("columns"));
    columns.setSql(QStringLiteral("select * from ") + table + QStringLiteral(" where 1=0"));
    columns.open();
    QStringList names;
    for (int c = 0; c < columns.fieldCount(); ++c) {
        // iid is left out of the insert. Names are lower-cased so they match `kindOf`'s table and
        // the parameter names.
        if (columns.fieldName(c).compare(QLatin1String("iid"), Qt::CaseInsensitive) != 0)
            names.append(columns.fieldName(c).toLower());
    }
    // With columns a and b the statement is "insert into t(a,b) values(:a,:b)": joining with ",:"
    // puts a colon before every name after the first, and the `:` in the pattern supplies the
    // first.
    const QString sql
        = QStringLiteral("insert into %1(%2) values(:%3)")
              .arg(table, names.join(QLatin1Char(',')), names.join(QStringLiteral(",:")));
    for (int r = 0; r < rows; ++r) {
        QVariantMap values;
        for (const QString &name : std::as_const(names)) {
            // The column index is looked up again by name to read its type for this value.
            const int c = columns.fieldIndex(name);
            // zdjh carries the page key so lines join their header; drq gets one fixed date-time
            // for every row.
            if (name == QLatin1String("zdjh"))
                values.insert(name, key);
            else if (name == QLatin1String("drq"))
                values.insert(name, QDateTime(QDate(2026, 12, 12), QTime(0, 0)));
            else if (columns.fieldTypeAt(c) == FieldType::Float
                     || columns.fieldTypeAt(c) == FieldType::Integer)
                values.insert(name, widestValue(table, name).toDouble());
            else
                values.insert(name, widestValue(table, name));
        }
        // Every row is identical, so each line of the print is as wide as the widest one.
        exec(sql, values);
    }
}

// The print columns an item's text prints, as (table, column).
QVector<QPair<QString, QString>> printedColumns(const ReportItem &item)
{
    // Only field placeholders count; literals and page or date parts print no column.
    QVector<QPair<QString, QString>> columns;
    for (const TextPart &part : parseText(item.text)) {
        if (part.kind != TextPart::Field)
            continue;
        // Each print dataset reads one table: "select * from <table>".
        const QString sql = findDataset(part.text)->sql.simplified();
        // The table is the last space-separated word of the simplified statement: "select * from
        // tb_mxb" gives "tb_mxb". A dataset whose statement ends in any other clause would give a
        // wrong table name here.
        columns.append({sql.section(QLatin1Char(' '), -1).toLower(), part.field.toLower()});
    }
    return columns;
}

// The rows of one print group: header `key` and one line per text, in that order.
void insertLines(const QString &key, const QStringList &texts)
{
    // The header gets ddsl '1'; each line gets tfje 1 and an `ixh` counted from 1 within this call
    // only.
    exec(QStringLiteral("insert into tb_khb(zdjh, ddsl) values(:k, '1')"),
         {{QStringLiteral("k"), key}});
    int ixh = 0;
    for (const QString &text : texts) {
        exec(QStringLiteral("insert into tb_mxb(zdjh, ixh, spmc, tfje) values(:k, :i, :s, 1)"),
             {{QStringLiteral("k"), key},
              {QStringLiteral("i"), ++ixh},
              {QStringLiteral("s"), text}});
    }
}

// The prepared items of one template item, page by page in print order.
QVector<const PreparedItem *> itemsOf(const PreparedReport &report, const ReportItem *item)
{
    // Matches by pointer to the template item, so `item` must point into `report.source`. The
    // returned pointers point into `report` and live only as long as it does.
    QVector<const PreparedItem *> found;
    for (const PreparedPage &page : report.pages) {
        for (const PreparedItem &prepared : page.items) {
            if (prepared.item == item)
                found.append(&prepared);
        }
    }
    return found;
}

// What a page of the list fixture shows between its page header and footer: each group header
// ("组:KEY"), each line's text (a long one as "长") and "计" for each group footer.
QStringList pageBody(const PreparedReport &report, int page)
{
    // Uses the first item of the group header, detail and group footer bands, so in the list
    // fixture that item must be the one whose text tells the bands apart.
    const ReportTemplate &source = *report.source;
    const ReportItem *header = &source.band(BandType::GroupHeader)->items.at(0);
    const ReportItem *line = &source.band(BandType::Detail)->items.at(0);
    const ReportItem *footer = &source.band(BandType::GroupFooter)->items.at(0);
    QStringList body;
    // Items of the page header, page footer and every other item are ignored, so only the body
    // bands appear in the result.
    for (const PreparedItem &item : report.pages.at(page).items) {
        if (item.item == header)
            body << item.text;
        else if (item.item == line)
            body << (item.text.size() > 20 ? QStringLiteral("长") : item.text.mid(2));
        else if (item.item == footer)
            body << QStringLiteral("计");
    }
    return body;
}

} // namespace

// Each private slot is one Qt Test case; a slot with a `_data` companion runs once for every row
// that companion adds.
class TestReport : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void digitAwareOrder_data();
    void digitAwareOrder();
    void placeholders_data();
    void placeholders();
    void formats_data();
    void formats();
    void listLayout();
    void formLayout();
    void unknownFieldIsReported();
    void registeredDatasets();
    void templateProblems_data();
    void templateProblems();
    void missingTemplate_data();
    void missingTemplate();
    void pagesToPrint_data();
    void pagesToPrint();
    void printFromPreview_data();
    void printFromPreview();
    void printDirect();
    void pageSetupLaysOutAgain();
    void pdfEmbedsCjkFont();
    void imageExport_data();
    void imageExport();
    void designerRoundTrip();
    void designerNewTemplateAndUnsavedChanges();
    void shippedTemplates_data();
    void shippedTemplates();
    void shippedTemplatesFitWidestValues_data();
    void shippedTemplatesFitWidestValues();
    void textIsNeverCut_data();
    void textIsNeverCut();
    void lineBreaks_data();
    void lineBreaks();
    void growingLinesPushDown();
    void growingSlotsPushDown();
    void bandsThatStayTogether_data();
    void bandsThatStayTogether();
    void textStandsWhereLaidOut_data();
    void textStandsWhereLaidOut();

private:
    // Recreated for every test in `init`, so prompts, answers and dialog handlers never carry over
    // from one test to the next.
    std::unique_ptr<FakePrompter> m_prompter;
    // The application's escaped-error count at the start of the test; `cleanup` requires it to be
    // unchanged.
    int m_escapedBefore = 0;
};

// Registering the print datasets again each time keeps templates loadable in tests that build no
// `TestEnvironment`.
void TestReport::init()
{
    // Some cases load templates without a test environment.
    registerPrintDatasets();
    m_prompter = std::make_unique<FakePrompter>();
    // Taking the snapshot here makes `cleanup` compare only errors that escaped during this test.
    m_escapedBefore = QuenlorApplication::escapedErrors();
}

void TestReport::cleanup()
{
    // Any error that reached the application instead of being handled inside the test fails it.
    QCOMPARE(QuenlorApplication::escapedErrors(), m_escapedBefore);
    // `unexpected` lists prompts the fake was not prepared for; they are joined into the failure
    // message.
    QVERIFY2(m_prompter->unexpected.isEmpty(), qPrintable(m_prompter->unexpected.join('\n')));
    m_prompter.reset();
}

void TestReport::digitAwareOrder_data()
{
    // `sign` is the expected sign of `compareDigitAware(a, b)`: -1, 0 or 1.
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("sign");
    QTest::newRow("9 before 10") << "TY01_9"
                                 << "TY01_10" << -1;
    QTest::newRow("10 after 2") << "TY01_10"
                                << "TY01_2" << 1;
    QTest::newRow("equal") << "TY01_3"
                           << "TY01_3" << 0;
    // Letters compare without case.
    QTest::newRow("case ignored") << "ty01_3"
                                  << "TY01_3" << 0;
    // Leading zeros do not change a number's value, so 007 equals 7.
    QTest::newRow("leading zeros") << "A_007"
                                   << "A_7" << 0;
    // A key that is a prefix of the other sorts first.
    QTest::newRow("prefix shorter") << "TY01"
                                    << "TY01_1" << -1;
    // 21-digit numbers, larger than any 64-bit integer, still compare by value.
    QTest::newRow("long numbers") << "X_123456789012345678901"
                                  << "X_123456789012345678902" << -1;
    // After equal numbers the comparison goes on with the following text.
    QTest::newRow("text after number") << "X_10a"
                                       << "X_10b" << -1;
}

void TestReport::digitAwareOrder()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, sign);
    const int result = compareDigitAware(a, b);
    // Reduced to -1, 0 or 1, since only the sign of the result is compared.
    QCOMPARE(result < 0 ? -1 : result > 0 ? 1 : 0, sign);
    // Swapping the arguments must flip the sign, so the order is antisymmetric.
    const int reverse = compareDigitAware(b, a);
    QCOMPARE(reverse < 0 ? -1 : reverse > 0 ? 1 : 0, -sign);
}

void TestReport::placeholders_data()
{
    QTest::addColumn<QString>("text");
    // Each expected part is encoded as in `placeholders`: L for literal text, F for a field as
    // dataset.field, P for page, S for page count and D for date.
    QTest::addColumn<QStringList>("parts"); // kind:text[.field]
    QTest::newRow("field in text")
        << "件数：[qkhdb_s.ddsl]件" << QStringList{"L:件数：", "F:qkhdb_s.ddsl", "L:件"};
    QTest::newRow("page of pages") << "第[PAGE]页/共[PAGES]页 [DATE]"
                                   << QStringList{"L:第", "P:", "L:页/共", "S:", "L:页 ", "D:"};
    // Brackets that do not hold a known word or a dataset.field name stay literal, and so does the
    // unclosed "[PAGE" at the end.
    QTest::newRow("not a placeholder")
        << "[合计] [a b.c] [x.] [PAGE" << QStringList{"L:[合计] [a b.c] [x.] [PAGE"};
    // Only the inner bracket pair forms the field; the outer brackets remain literal text on each
    // side.
    QTest::newRow("brackets around field")
        << "[[qdddb_s.spmc]]" << QStringList{"L:[", "F:qdddb_s.spmc", "L:]"};
}

void TestReport::placeholders()
{
    QFETCH(QString, text);
    QFETCH(QStringList, parts);
    // Each part is turned back into the encoded form of the data rows so whole lists can be
    // compared.
    QStringList got;
    for (const TextPart &part : parseText(text)) {
        switch (part.kind) {
        case TextPart::Literal:
            got.append(QStringLiteral("L:") + part.text);
            break;
        case TextPart::Field:
            got.append(QStringLiteral("F:") + part.text + QLatin1Char('.') + part.field);
            break;
        case TextPart::Page:
            got.append(QStringLiteral("P:"));
            break;
        case TextPart::Pages:
            got.append(QStringLiteral("S:"));
            break;
        case TextPart::Date:
            got.append(QStringLiteral("D:"));
            break;
        }
    }
    QCOMPARE(got, parts);
}

void TestReport::formats_data()
{
    QTest::addColumn<QVariant>("value");
    // The field type travels as an int and is cast back to `FieldType` in `formats`.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    const int f = int(FieldType::Float);
    const int t = int(FieldType::Text);
    const int d = int(FieldType::DateTime);
    const QDateTime day(QDate(2024, 1, 5), QTime(0, 0));
    // An empty format prints numbers in their shortest form: 12.5 stays "12.5" and 200.0 loses its
    // decimals.
    QTest::newRow("general") << QVariant(12.5) << f << ""
                             << "12.5";
    QTest::newRow("general whole") << QVariant(200.0) << f << ""
                                   << "200";
    QTest::newRow("fixed") << QVariant(12.5) << f << "0.00"
                           << "12.50";
    QTest::newRow("grouping") << QVariant(1234567.5) << f << "#,##0.00"
                              << "1,234,567.50";
    QTest::newRow("optional decimals") << QVariant(2.5) << f << "0.##"
                                       << "2.5";
    QTest::newRow("optional none left") << QVariant(3.0) << f << "0.##"
                                        << "3";
    // The section after the semicolon is printed for zero: an empty section leaves the cell blank
    // and "-" prints a dash.
    QTest::newRow("blank zero") << QVariant(0.0) << f << "0.00;"
                                << "";
    QTest::newRow("zero text") << QVariant(0.0) << f << "0.00;-"
                               << "-";
    QTest::newRow("zero shown") << QVariant(0.0) << f << "0.00"
                                << "0.00";
    QTest::newRow("negative") << QVariant(-12.5) << f << "0.0"
                              << "-12.5";
    // -0.001 rounds to zero at two decimals and prints without a minus sign.
    QTest::newRow("rounds to zero unsigned") << QVariant(-0.001) << f << "0.00"
                                             << "0.00";
    // Text around the digits is kept as it stands.
    QTest::newRow("literal around") << QVariant(5.0) << f << "¥0.00元"
                                    << "¥5.00元";
    // A text value that reads as a number is formatted as one; text that does not is printed
    // unchanged.
    QTest::newRow("total kept as text") << QVariant(QStringLiteral("130.5")) << t << "0.00"
                                        << "130.50";
    QTest::newRow("text not a number") << QVariant(QStringLiteral("是")) << t << "0.00"
                                       << "是";
    QTest::newRow("date default") << QVariant(day) << d << ""
                                  << "2024-01-05";
    QTest::newRow("date format") << QVariant(day) << d << "yyyy年MM月dd日"
                                 << "2024年01月05日";
    // A text value that reads as a date-time takes a date format.
    QTest::newRow("date from text")
        << QVariant(QStringLiteral("2024-01-05 00:00:00")) << t << "yyyy/MM/dd"
        << "2024/01/05";
    // A null value prints nothing, whatever the format.
    QTest::newRow("null") << QVariant() << f << "0.00"
                          << "";
}

void TestReport::formats()
{
    QFETCH(QVariant, value);
    QFETCH(int, type);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    QCOMPARE(formatValue(value, FieldType(type), format), expected);
}

void TestReport::listLayout()
{
    TestEnvironment env;
    // Group 2 runs over a page; eleven groups check that _10 and _11 follow _9.
    insertGroups(QStringLiteral("B"), {2, 5, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    // `dbhouse->bdado` is the connection the `TestEnvironment` sets up.
    ReportEngine engine(&dbhouse->bdado);
    QVERIFY(engine.load(fixtures + QStringLiteral("list.qrep")));
    engine.prepare();
    const PreparedReport &report = engine.prepared();

    // Body: 60 mm between page header and footer, 10 mm a band.
    const QString pages = QString::number(report.pageCount());
    // Page 0 holds six 10 mm bands: group 1's header, two lines and footer, then group 2's header
    // and first line. Each line prints two texts, its name and its amount.
    QCOMPARE(pageTexts(report, 0),
             (QStringList{"页眉",
                          "组:B_1",
                          "行:B_1-1",
                          "2.50",
                          "行:B_1-2",
                          "5.00",
                          "计:7",
                          "组:B_2",
                          "行:B_2-1",
                          "2.50",
                          "第1/" + pages + "页"}));
    // The group header is repeated on the page its group runs onto.
    QCOMPARE(pageTexts(report, 1),
             (QStringList{"页眉",
                          "组:B_2",
                          "行:B_2-2",
                          "5.00",
                          "行:B_2-3",
                          "7.50",
                          "行:B_2-4",
                          "10.00",
                          "行:B_2-5",
                          "12.50",
                          "计:7",
                          "第2/" + pages + "页"}));

    // Every group once, in the digit-aware order of its key, each with its own lines.
    QStringList groups;
    // `previous` is the last group header seen; a header repeated at the top of the next page
    // equals it and is not counted again. Each line must start with that key and a dash.
    QString previous;
    for (int p = 0; p < report.pageCount(); ++p) {
        const QStringList texts = pageTexts(report, p);
        QCOMPARE(texts.first(), QStringLiteral("页眉"));
        QCOMPARE(texts.last(), QStringLiteral("第%1/%2页").arg(p + 1).arg(pages));
        for (const QString &text : texts) {
            if (text.startsWith(QStringLiteral("组:")) && text != previous)
                groups.append(text.mid(2));
            if (text.startsWith(QStringLiteral("组:")))
                previous = text;
            if (text.startsWith(QStringLiteral("行:")))
                QVERIFY2(text.mid(2).startsWith(previous.mid(2) + QLatin1Char('-')),
                         qPrintable(text));
        }
    }
    QStringList expected;
    for (int g = 1; g <= 11; ++g)
        expected.append(QStringLiteral("B_%1").arg(g));
    QCOMPARE(groups, expected);
    // Two pages for groups 1-2, then two groups of three bands a page.
    QCOMPARE(report.pageCount(), 2 + 5);

    // Items sit where their band put them, the margins added.
    const PreparedItem &footer = report.pages.at(0).items.last();
    // The page footer band starts 80 mm down; the 10 mm margins move both items right and down by
    // 10, so the group header, item 1, sits at 20, just below the page header.
    QCOMPARE(footer.rect, QRectF(10, 80, 80, 10));
    QCOMPARE(report.pages.at(0).items.at(1).rect, QRectF(10, 20, 80, 10));

    // A group header that starts on a fresh page leaves the rest of the page empty.
    auto source = std::make_shared<ReportTemplate>(
        ReportTemplate::load(fixtures + QStringLiteral("list.qrep")));
    // Only the group header band is changed, on a separate copy of the template, and the layout
    // runs directly on the data without the engine.
    source->band(BandType::GroupHeader)->newPage = true;
    const ReportData data = readReportData(dbhouse->bdado, {"qkhdb_s", "qdddb_s"});
    const PreparedReport paged = layoutReport(source, data, source->page, QStringLiteral("x"));
    // Eleven groups each start a page and group 2 needs two, so 12 pages; page index 11 is B_11,
    // whose header follows the page header.
    QCOMPARE(paged.pageCount(), 12); // group 2 takes two pages
    QCOMPARE(pageTexts(paged, 11).at(1), QStringLiteral("组:B_11"));
}

void TestReport::formLayout()
{
    TestEnvironment env;
    // Groups of up to three lines as the joint-form fill makes them; _4 has five lines, more
    // than a form holds, so it continues on a second form.
    insertGroups(QStringLiteral("J"), {3, 3, 1, 5, 1, 1, 1, 1, 1, 2});
    // J_4 needs two forms, so ten groups make eleven forms: J_1 and J_2, J_3 and J_4, the rest of
    // J_4 and J_5, J_6 and J_7, J_8 and J_9, then J_10 alone; that is six pages.
    ReportEngine engine(&dbhouse->bdado);
    QVERIFY(engine.load(fixtures + QStringLiteral("form.qrep")));
    engine.prepare();
    const PreparedReport &report = engine.prepared();

    // Two 60 mm forms a page.
    QCOMPARE(report.pageCount(), 6);
    // Each form prints its key and total, then for each filled slot its `ixh` and its spmc.
    QCOMPARE(pageTexts(report, 0),
             (QStringList{"单:J_1",
                          "合:130.50",
                          "1",
                          "J_1-1",
                          "2",
                          "J_1-2",
                          "3",
                          "J_1-3",
                          "单:J_2",
                          "合:130.50",
                          "4",
                          "J_2-1",
                          "5",
                          "J_2-2",
                          "6",
                          "J_2-3"}));
    // Empty slots print nothing.
    QCOMPARE(pageTexts(report, 1),
             (QStringList{"单:J_3",
                          "合:130.50",
                          "7",
                          "J_3-1",
                          "单:J_4",
                          "合:130.50",
                          "8",
                          "J_4-1",
                          "9",
                          "J_4-2",
                          "10",
                          "J_4-3"}));
    // The second form of J_4 continues the line numbering with 11 and 12, since `ixh` runs across
    // groups.
    QCOMPARE(pageTexts(report, 2).mid(0, 7),
             (QStringList{"单:J_4", "合:130.50", "11", "J_4-4", "12", "J_4-5", "单:J_5"}));
    QCOMPARE(pageTexts(report, 5).mid(0, 6),
             (QStringList{"单:J_10", "合:130.50", "18", "J_10-1", "19", "J_10-2"}));

    // Slots stack below the form's slot top; the second form starts after the first.
    const QVector<PreparedItem> &items = report.pages.at(0).items;
    // Item order on the page: key, total, the frame rectangle, then number and name for each slot,
    // so index 3 is slot 1, index 7 is slot 3 and index 9 opens the second form, 60 mm below the
    // first.
    QCOMPARE(items.at(0).rect, QRectF(10, 10, 80, 10));
    QCOMPARE(items.at(2).item->type, ItemType::Rect);
    QCOMPARE(items.at(3).rect, QRectF(10, 30, 10, 10)); // slot 1
    QCOMPARE(items.at(7).rect, QRectF(10, 50, 10, 10)); // slot 3
    QCOMPARE(items.at(9).rect, QRectF(10, 70, 80, 10)); // next form
}

void TestReport::unknownFieldIsReported()
{
    TestEnvironment env;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.qrep"));
    QByteArray json = readFile(fixtures + QStringLiteral("list.qrep"));
    // `replace` changes every occurrence; the edited template is written under a new file name so
    // the error can be checked for it.
    json.replace("[qkhdb_s.ddsl]", "[qkhdb_s.nosuch]");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(json);
    file.close();
    ReportEngine engine(&dbhouse->bdado);
    // Loading does not check field names: the template loads, and the unknown field is only
    // reported when the report is prepared.
    QVERIFY(engine.load(path));
    try {
        engine.prepare();
        QFAIL("prepared a template with an unknown field");
    } catch (const Error &e) {
        // The message must name both the unknown field and the template file.
        QVERIFY2(e.message().contains(QStringLiteral("nosuch"))
                     && e.message().contains(QStringLiteral("bad.qrep")),
                 qPrintable(e.message()));
    }
}

// An area's dataset is known to templates once registered, and registering the name again
// replaces its statement instead of listing it twice.
void TestReport::registeredDatasets()
{
    TestEnvironment env;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("spare.qrep"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The smallest template that prints the new dataset: a master and one detail band with one
    // field.
    file.write(R"({"format": "quenlor-report", "version": 1, "data": {"master": "qspare_s"},
        "bands": [{"type": "detail", "height": 5, "items": [{"type": "text", "x": 0, "y": 0,
                   "w": 20, "h": 5, "text": "[qspare_s.code]"}]}]})");
    file.close();

    // The statement returns two rows, "A" then "B", without needing any table.
    registerDataset({QStringLiteral("qspare_s"),
                     QStringLiteral("spare"),
                     QStringLiteral("select 'A' as code union all select 'B' order by 1")});
    QCOMPARE(ReportTemplate::load(path).master, QStringLiteral("qspare_s"));
    // Asked for in upper case, the dataset is found under the name it was registered with, so
    // lookup ignores case.
    ReportData data = readReportData(dbhouse->bdado, {QStringLiteral("QSPARE_S")});
    QCOMPARE(data.datasets.size(), 1);
    QCOMPARE(data.datasets.at(0).name, QStringLiteral("qspare_s"));
    QCOMPARE(data.datasets.at(0).rows,
             (QVector<QVector<QVariant>>{{QStringLiteral("A")}, {QStringLiteral("B")}}));

    // A name that differs only in case replaces the earlier registration: the list holds it once
    // and the new statement is the one read.
    registerDataset({QStringLiteral("QSpare_s"),
                     QStringLiteral("spare"),
                     QStringLiteral("select 'C' as code")});
    int listed = 0;
    for (const DatasetBinding &binding : datasetBindings())
        listed += binding.name.compare(QStringLiteral("qspare_s"), Qt::CaseInsensitive) == 0;
    QCOMPARE(listed, 1);
    data = readReportData(dbhouse->bdado, {QStringLiteral("qspare_s")});
    QCOMPARE(data.datasets.at(0).rows, (QVector<QVector<QVariant>>{{QStringLiteral("C")}}));
}

void TestReport::templateProblems_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("message");
    // A valid opening up to the bands key; rows append their bands and the closing brace to it.
    const QByteArray head = R"({"format": "quenlor-report", "version": 1,
        "data": {"master": "qkhdb_s", "detail": "qdddb_s", "link": "zdjh"}, )";
    // Each row writes one broken file and names a fragment the error must contain;
    // `templateProblems` also requires the file name in every message.
    QTest::newRow("not json") << QByteArray("{ bands: ") << "已损坏：第 ";
    QTest::newRow("other json") << QByteArray(R"({"bands": []})") << "已损坏：不是本程序的报表模板";
    QTest::newRow("empty") << QByteArray() << "已损坏：文件是空的";
    QTest::newRow("blanks only") << QByteArray(" \r\n\t") << "已损坏：文件是空的";
    // The length is passed explicitly because the literal holds zero bytes, which would end the
    // array early without it.
    QTest::newRow("binary junk") << QByteArray("TRMReport\x00\x01\x02", 12)
                                 << "已损坏：内容不是本程序的报表模板格式";
    // A file that ends in the middle of its JSON.
    QTest::newRow("cut short") << QByteArray(R"({"format": "quenlor-report", "bands": [)")
                               << "已损坏";
    QTest::newRow("unknown band") << head + R"("bands": [{"type": "summary", "height": 5}]})"
                                  << "区域类型“summary”不认识";
    QTest::newRow("band twice") << head + R"("bands": [{"type": "detail", "height": 5},
                                                      {"type": "detail", "height": 5}]})"
                                << "出现了两次";
    QTest::newRow("form beside detail") << head + R"("bands": [{"type": "detail", "height": 5},
                                                              {"type": "form", "height": 5}]})"
                                        << "不能与分组头";
    QTest::newRow("unknown dataset")
        << QByteArray(R"({"format": "quenlor-report", "data": {"master": "qnothing_s"}})")
        << "数据集 qnothing_s 不存在";
    QTest::newRow("detail without link") << QByteArray(R"({"format": "quenlor-report",
                          "data": {"master": "qkhdb_s", "detail": "qdddb_s"}})")
                                         << "没有指定关联字段";
    // A text that refers to a dataset not bound by the template is reported by quoting the
    // placeholder.
    QTest::newRow("foreign dataset in text") << head + R"("bands": [{"type": "detail", "height": 5,
                               "items": [{"type": "text", "text": "[qtyd_s.djh]"}]}]})"
                                             << "[qtyd_s.djh]";
    QTest::newRow("zero height") << head + R"("bands": [{"type": "detail", "height": 0}]})"
                                 << "高度必须大于 0";
}

// Loading alone must throw; the test fails if it returns.
void TestReport::templateProblems()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.qrep"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(json);
    file.close();
    try {
        ReportTemplate::load(path);
        QFAIL("loaded a broken template");
    } catch (const Error &e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        QVERIFY2(e.message().contains(QStringLiteral("t.qrep")), qPrintable(e.message()));
    }
}

void TestReport::missingTemplate_data()
{
    QTest::addColumn<QString>("command");
    // `originalBeside` puts a file in the old report format next to the absent template; the "rmf"
    // command loads that file by its own path.
    QTest::addColumn<bool>("originalBeside");
    QTest::newRow("preview") << "preview" << false;
    QTest::newRow("direct print") << "print" << false;
    QTest::newRow("preview, original beside") << "preview" << true;
    QTest::newRow("original loaded by name") << "rmf" << false;
}

void TestReport::missingTemplate()
{
    QFETCH(QString, command);
    QFETCH(bool, originalBeside);
    TestEnvironment env;
    insertGroups(QStringLiteral("M"), {1});
    QTemporaryDir dir;
    // The temporary folder gets a report subfolder; only the old-format file may be created in it,
    // never the template.
    const QString original = dir.filePath(QStringLiteral("report/sdgrk1.rmf"));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("report")));
    if (originalBeside || command == QLatin1String("rmf")) {
        QFile file(original);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Eleven bytes with zeros, so the length is given explicitly.
        file.write(QByteArray("TRMReport\x00\x01", 11));
    }
    // For "rmf" the old-format file itself is loaded; otherwise the path `templatePath` gives for
    // that name, which does not exist.
    const QString path
        = command == QLatin1String("rmf") ? original : templatePath(dir.path(), "sdgrk1");
    FakePrintDialog dialog;
    dialog.pdf = dir.filePath(QStringLiteral("out.pdf"));
    ReportEngine engine(&dbhouse->bdado);
    bool hookRan = false;
    // `ui::guarded` returns false when the body raised an error it showed to the user. The result
    // of `load` is not checked: whichever call raises, the test expects exactly one message box.
    const bool done = ui::guarded([&] {
        engine.load(path);
        if (command == QLatin1String("print"))
            engine.printDirect();
        else
            engine.preview([&](const PrintSelection &) { hookRan = true; });
    });
    QVERIFY(!done);
    QCOMPARE(m_prompter->boxes.size(), 1);
    const QString text = m_prompter->lastText();
    // The message names the absent file by its absolute path in native separators.
    QVERIFY2(text.contains(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())),
             qPrintable(text));
    if (originalBeside || command == QLatin1String("rmf"))
        QVERIFY2(text.contains(QStringLiteral("原系统的模板格式")), qPrintable(text));
    // Nothing went further than the message: no dialog, no print hook, no print and no PDF.
    QVERIFY(m_prompter->dialogsShown.isEmpty());
    QCOMPARE(dialog.calls, 0);
    QVERIFY(!hookRan);
    QVERIFY(!QFile::exists(dialog.pdf));
}

void TestReport::pagesToPrint_data()
{
    QTest::addColumn<int>("range");
    QTest::addColumn<QString>("pages");
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("collate");
    QTest::addColumn<QVector<int>>("expected");
    // Every row uses a 4-page report with page 3 current; expected entries are 0-based page
    // indexes, in print order.
    QTest::newRow("all") << int(PrintRequest::AllPages) << "" << 1 << true
                         << QVector<int>{0, 1, 2, 3};
    QTest::newRow("current") << int(PrintRequest::CurrentPage) << "" << 1 << true
                             << QVector<int>{2};
    QTest::newRow("range") << int(PrintRequest::PageRange) << "2-3" << 1 << true
                           << QVector<int>{1, 2};
    // Ranges reaching past the last page are cut: "1,4-9" prints pages 1 and 4, indexes 0 and 3.
    QTest::newRow("list past the end")
        << int(PrintRequest::PageRange) << "1,4-9" << 1 << true << QVector<int>{0, 3};
    // Two collated copies of pages 1-2 repeat the whole set, 0,1,0,1; uncollated copies repeat
    // each page, 0,0,1,1.
    QTest::newRow("collated copies")
        << int(PrintRequest::PageRange) << "1-2" << 2 << true << QVector<int>{0, 1, 0, 1};
    QTest::newRow("uncollated copies")
        << int(PrintRequest::PageRange) << "1-2" << 2 << false << QVector<int>{0, 0, 1, 1};
    // A range wholly beyond the last page prints nothing.
    QTest::newRow("range outside")
        << int(PrintRequest::PageRange) << "7-8" << 1 << true << QVector<int>{};
}

void TestReport::pagesToPrint()
{
    QFETCH(int, range);
    QFETCH(QString, pages);
    QFETCH(int, copies);
    QFETCH(bool, collate);
    QFETCH(QVector<int>, expected);
    // The request is filled directly; no dialog is involved.
    PrintRequest request;
    request.pageCount = 4;
    request.currentPage = 3;
    request.range = PrintRequest::Range(range);
    request.pages = QPageRanges::fromString(pages);
    request.copies = copies;
    request.collate = collate;
    QCOMPARE(report::pagesToPrint(request), expected);
}

void TestReport::printFromPreview_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QStringList>("events");
    // `pdfPages` is the page count of the printed file, or -1 when no file may exist.
    QTest::addColumn<int>("pdfPages");
    QTest::newRow("printed") << "ok" << QStringList{"dialog", "hook: job started, no page yet"}
                             << 3;
    QTest::newRow("second page only")
        << "page 2" << QStringList{"dialog", "hook: job started, no page yet"} << 1;
    QTest::newRow("cancelled") << "cancel" << QStringList{"dialog"} << -1;
    QTest::newRow("failing hook") << "fail"
                                  << QStringList{"dialog", "hook: job started, no page yet"} << -1;
    // The output path lies in a folder that does not exist, so the printer cannot start its job.
    QTest::newRow("job cannot start") << "no start" << QStringList{"dialog"} << -1;
}

void TestReport::printFromPreview()
{
    QFETCH(QString, scenario);
    QFETCH(QStringList, events);
    QFETCH(int, pdfPages);
    TestEnvironment env;
    // Groups of three lines fill one form each: six forms, two a page, give the 3 preview pages;
    // "page 2" prints only one of them.
    insertGroups(QStringLiteral("P"), {3, 3, 3, 3, 3, 1});
    QTemporaryDir dir;
    QStringList log;
    FakePrintDialog dialog;
    dialog.events = &log;
    dialog.accept = scenario != QLatin1String("cancel");
    // The "none" folder is never created, which is what stops the job in "no start".
    dialog.pdf = scenario == QLatin1String("no start")
                     ? dir.filePath(QStringLiteral("none/out.pdf"))
                     : dir.filePath(QStringLiteral("out.pdf"));
    if (scenario == QLatin1String("page 2")) {
        dialog.range = PrintRequest::PageRange;
        dialog.pages = QPageRanges::fromString(QStringLiteral("2"));
    }

    ReportEngine engine(&dbhouse->bdado);
    QVERIFY(engine.load(fixtures + QStringLiteral("form.qrep")));
    engine.prepare();
    int previewPages = 0;
    // When the preview opens, its page count is kept, its print action is triggered, and the
    // preview closes with OK.
    m_prompter->onDialog([&](QDialog *d) {
        auto *preview = qobject_cast<ReportPreview *>(d);
        previewPages = preview->pageCount();
        action(preview, "printAction")->trigger();
        return int(ui::mrOk);
    });
    // The hook passed to `preview` runs only for a print that was accepted and started.
    engine.preview([&](const PrintSelection &) {
        // Between the dialog's OK and the pages: the job holds its file, nothing printed yet.
        log.append(QFile::exists(dialog.pdf) && readFile(dialog.pdf).isEmpty()
                       ? QStringLiteral("hook: job started, no page yet")
                       : QStringLiteral("hook: wrong moment"));
        // Throwing from the hook must stop the print before any page: no PDF remains and the error
        // text is shown once.
        if (scenario == QLatin1String("fail"))
            throw DatabaseError(QStringLiteral("标记失败"));
    });
    QCOMPARE(previewPages, 3);
    QCOMPARE(log, events);
    // The dialog was offered collate off, which the form fixture sets as its default.
    QCOMPARE(dialog.askedCollate, std::optional<bool>(false)); // the template's default
    // A cancelled, failed or unstarted print leaves no output file.
    if (pdfPages < 0) {
        QVERIFY(!QFile::exists(dialog.pdf));
    } else {
        QCOMPARE(pdfPageCount(dialog.pdf), pdfPages);
    }
    if (scenario == QLatin1String("fail")) {
        QCOMPARE(m_prompter->texts(), QStringList{"标记失败"});
    } else if (scenario == QLatin1String("no start")) {
        QCOMPARE(m_prompter->boxes.size(), 1);
        QVERIFY2(m_prompter->lastText().contains(QStringLiteral("无法开始打印")),
                 qPrintable(m_prompter->lastText()));
    } else {
        QVERIFY(m_prompter->boxes.isEmpty());
    }
}

void TestReport::printDirect()
{
    TestEnvironment env;
    insertGroups(QStringLiteral("D"), {3, 1});
    QTemporaryDir dir;
    FakePrintDialog dialog;
    dialog.pdf = dir.filePath(QStringLiteral("direct.pdf"));
    // Two copies of every page are asked for, so the PDF holds twice the prepared pages.
    dialog.copies = 2;
    ReportEngine engine(&dbhouse->bdado);
    QVERIFY(engine.load(fixtures + QStringLiteral("list.qrep")));
    // This collate value is the one the dialog must be offered.
    engine.setDefaultCollate(false);
    engine.printDirect();
    QCOMPARE(dialog.calls, 1);
    QCOMPARE(dialog.askedCollate, std::optional<bool>(false));
    // `prepared` is read after `printDirect`, which prepared the report itself, since `prepare`
    // was never called here.
    QCOMPARE(pdfPageCount(dialog.pdf), 2 * engine.prepared().pageCount());
    QVERIFY(m_prompter->dialogsShown.isEmpty()); // no preview
}

void TestReport::pageSetupLaysOutAgain()
{
    TestEnvironment env;
    insertGroups(QStringLiteral("S"), {3, 3, 3});
    ReportEngine engine(&dbhouse->bdado);
    QVERIFY(engine.load(fixtures + QStringLiteral("form.qrep")));
    engine.prepare();
    // The form fixture's paper holds two forms a page, so three groups take 2 pages.
    QCOMPARE(engine.prepared().pageCount(), 2);
    int pagesAfter = 0;
    QPageSize::PageSizeId paperAfter = QPageSize::Custom;
    // Inside the preview's handler a second handler is installed, which answers the page setup
    // dialog the action opens by setting A4 and OK.
    m_prompter->onDialog([&](QDialog *d) {
        auto *preview = qobject_cast<ReportPreview *>(d);
        m_prompter->onDialog([](QDialog *setup) {
            qobject_cast<QPageSetupDialog *>(setup)->printer()->setPageSize(
                QPageSize(QPageSize::A4));
            return int(ui::mrOk);
        });
        // After the page setup is accepted the preview holds a new layout, so its page count and
        // paper are read right after the action.
        action(preview, "pageSetupAction")->trigger();
        pagesAfter = preview->pageCount();
        paperAfter = preview->report().page.paper;
        return int(ui::mrOk);
    });
    engine.preview();
    // On A4 four 60 mm forms fit a page.
    QCOMPARE(paperAfter, QPageSize::A4);
    QCOMPARE(pagesAfter, 1);
}

void TestReport::pdfEmbedsCjkFont()
{
    TestEnvironment env;
    insertGroups(QStringLiteral("托运"), {2});
    QTemporaryDir dir;
    // A CJK file name checks that the export writes such a name; the file is first filled with
    // "old" so an overwrite prompt appears.
    const QString pdf = dir.filePath(QStringLiteral("导出.pdf"));
    QFile existing(pdf);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("old");
    existing.close();

    ReportEngine engine(&dbhouse->bdado);
    QVERIFY(engine.load(fixtures + QStringLiteral("list.qrep")));
    m_prompter->onDialog([&](QDialog *d) {
        // Declining to replace keeps the old file; then the export goes through.
        m_prompter->onFile(pdf);
        // `onFile` gives the file chooser its answer and `answer` the overwrite question's; No
        // must leave "old" in place and write nothing.
        m_prompter->answer(ui::mrNo);
        action(d, "exportPdfAction")->trigger();
        m_prompter->onFile(pdf);
        m_prompter->answer(ui::mrYes);
        // The second export, answered Yes, replaces the file.
        action(d, "exportPdfAction")->trigger();
        return int(ui::mrOk);
    });
    engine.preview();
    // One overwrite question per export; the first question's default answer is No.
    QCOMPARE(m_prompter->boxes.size(), 2);
    QCOMPARE(m_prompter->defaultAnswer(0), int(ui::mrNo));
    const QByteArray bytes = readFile(pdf);
    QVERIFY(bytes.startsWith("%PDF"));
    // "/FontFile2" is the PDF key for an embedded TrueType font program.
    QVERIFY2(bytes.contains("/FontFile2"), "no embedded TrueType font");
    QVERIFY2(bytes.contains("WenQuanYi"), "the CJK font is not the embedded one");
    // The two-line group fits one page of the list fixture.
    QCOMPARE(pdfPageCount(pdf), 1);
}

void TestReport::imageExport_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("png") << "png" << QByteArray("png");
    // The chosen suffix and the format `QImageReader` detects from the file's content can differ,
    // as jpg and jpeg do.
    QTest::newRow("jpeg") << "jpg" << QByteArray("jpeg");
    QTest::newRow("bmp") << "bmp" << QByteArray("bmp");
}

void TestReport::imageExport()
{
    QFETCH(QString, suffix);
    QFETCH(QByteArray, format);
    TestEnvironment env;
    insertGroups(QStringLiteral("I"), {3, 3, 3});
    QTemporaryDir dir;
    ReportEngine engine(&dbhouse->bdado);
    QVERIFY(engine.load(fixtures + QStringLiteral("form.qrep")));
    m_prompter->onDialog([&](QDialog *d) {
        // The chooser returns `联单.suffix`; the export then writes one file per page, numbered
        // after an underscore.
        m_prompter->onFile(dir.filePath(QStringLiteral("联单.") + suffix));
        action(d, "exportImageAction")->trigger();
        return int(ui::mrOk);
    });
    engine.preview();
    // Two pages: one image each, numbered.
    for (int page = 1; page <= 2; ++page) {
        // Page files are numbered from 1: `联单_1.png`, `联单_2.png`.
        const QString file = dir.filePath(QStringLiteral("联单_%1.%2").arg(page).arg(suffix));
        QImageReader reader(file);
        // Worked size: 100 mm / 25.4 × 150 dpi ≈ 590.6 px, rounded to 591; 140 mm gives ≈ 826.8
        // px, rounded to 827.
        QCOMPARE(reader.format(), format);
        // 100 x 140 mm at 150 dpi.
        QCOMPARE(reader.size(), QSize(591, 827));
    }
    // The chosen name itself is never written, only the numbered files.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("联单.") + suffix)));
}

void TestReport::designerRoundTrip()
{
    TestEnvironment env;
    insertGroups(QStringLiteral("R"), {2});
    QTemporaryDir dir;
    // The designer saves into a copy, so the fixture is never changed.
    const QString path = dir.filePath(QStringLiteral("list.qrep"));
    QVERIFY(QFile::copy(fixtures + QStringLiteral("list.qrep"), path));
    // Loaded before the designer runs, then edited by hand below to what the save should produce.
    ReportTemplate expected = ReportTemplate::load(path);

    ReportEngine engine(&dbhouse->bdado);
    QVERIFY(engine.load(path));
    QStringList previewBefore;
    QStringList previewAfter;
    bool modified = false;
    bool savedClean = false;
    m_prompter->onDialog([&](QDialog *d) {
        auto *designer = qobject_cast<ReportDesigner *>(d);
        // The live preview shows the print tables as they stand.
        if (designer->previewReport())
            previewBefore = pageTexts(*designer->previewReport(), 0);
        // Index 2 is the detail band in the list fixture; item 0 is its first item.
        designer->select(2, 0); // the detail band's first item
        designer->findChild<QLineEdit *>(QStringLiteral("itemText"))
            ->setText(QStringLiteral("品名:[qdddb_s.spmc]"));
        designer->findChild<QDoubleSpinBox *>(QStringLiteral("itemW"))->setValue(45.5);
        designer->findChild<QLineEdit *>(QStringLiteral("itemFormat"))
            ->setText(QStringLiteral("@"));
        designer->findChild<QCheckBox *>(QStringLiteral("itemGrow"))->setChecked(true);
        // Editing through the widgets must mark the designer modified before any save.
        modified = designer->isModified();
        designer->refreshPreview();
        if (designer->previewReport())
            previewAfter = pageTexts(*designer->previewReport(), 0);
        // Saving through the action must clear the modified flag.
        action(designer, "saveAction")->trigger();
        savedClean = !designer->isModified();
        return int(ui::mrOk);
    });
    engine.design();
    QVERIFY(m_prompter->boxes.isEmpty());
    QVERIFY(previewBefore.contains(QStringLiteral("行:R_1-2")));
    QVERIFY(previewAfter.contains(QStringLiteral("品名:R_1-2")));
    QVERIFY(modified);
    QVERIFY(savedClean);

    // A template written before boxes could grow has them all fixed.
    ReportItem &item = expected.band(BandType::Detail)->items[0];
    // The fixture has no "grow" key anywhere, so loading it leaves `grow` false: an absent key
    // means a fixed box.
    QVERIFY(!readFile(fixtures + QStringLiteral("list.qrep")).contains("grow"));
    QVERIFY(!item.grow);
    item.text = QStringLiteral("品名:[qdddb_s.spmc]");
    item.rect.setWidth(45.5);
    item.format = QStringLiteral("@");
    item.grow = true;
    const ReportTemplate saved = ReportTemplate::load(path);
    // The saved file and the hand-edited template must serialize to the same JSON text.
    QCOMPARE(QString::fromUtf8(saved.toJson()), QString::fromUtf8(expected.toJson()));
    // The engine prints what was saved.
    engine.prepare();
    // The same engine, prepared after the designer closed, prints the saved text.
    QVERIFY(pageTexts(engine.prepared(), 0).contains(QStringLiteral("品名:R_1-1")));
}

void TestReport::designerNewTemplateAndUnsavedChanges()
{
    TestEnvironment env;
    QTemporaryDir dir;
    // `templatePath` names a template file that does not exist yet.
    const QString path = templatePath(dir.path(), QStringLiteral("新报表"));
    ReportEngine engine(&dbhouse->bdado);
    // `load` reports false for that file, yet `design` still opens on it.
    QVERIFY(!engine.load(path));

    // A missing file opens an empty template bound to that path.
    bool startedEmpty = false;
    QString title;
    // The designer starts with no bands and a title taken from the file name; a new text item gets
    // the text "文本".
    m_prompter->onDialog([&](QDialog *d) {
        auto *designer = qobject_cast<ReportDesigner *>(d);
        startedEmpty = designer->reportTemplate().bands.isEmpty();
        title = designer->reportTemplate().title;
        designer->addBand(BandType::Detail);
        designer->addItem(ItemType::Text);
        designer->addItem(ItemType::Line);
        action(designer, "saveAction")->trigger();
        return int(ui::mrOk);
    });
    engine.design();
    QVERIFY(startedEmpty);
    QCOMPARE(title, QStringLiteral("新报表"));
    const ReportTemplate created = ReportTemplate::load(path);
    QCOMPARE(created.bands.size(), 1);
    QCOMPARE(created.bands.at(0).type, BandType::Detail);
    QCOMPARE(created.bands.at(0).items.size(), 2);
    QCOMPARE(created.bands.at(0).items.at(0).text, QStringLiteral("文本"));
    QCOMPARE(created.bands.at(0).items.at(1).type, ItemType::Line);
    // The file's bytes are kept to prove that closing with No later writes nothing.
    const QByteArray before = readFile(path);

    // Deleting a band with items asks, and Enter keeps it. Closing with changes asks; Cancel
    // stays, No leaves the file as it was.
    bool bandKept = false;
    bool stayedOpen = false;
    bool closed = false;
    // Deleting an item asks nothing; deleting a band with items asks, and the default answer keeps
    // it.
    m_prompter->onDialog([&](QDialog *d) {
        auto *designer = qobject_cast<ReportDesigner *>(d);
        designer->select(0, 0);
        designer->deleteSelected();
        // An item index of -1 selects the band itself.
        designer->select(0, -1);
        // Enter takes the box's default, which the check below shows is No, so the band stays.
        m_prompter->answerWithEnter();
        designer->deleteSelected();
        bandKept = designer->reportTemplate().bands.size() == 1;
        // The first close asks about unsaved changes; Cancel keeps the designer open and still
        // modified.
        m_prompter->answer(ui::mrCancel);
        designer->reject();
        stayedOpen = designer->isVisible() && designer->isModified();
        // The second close, answered No, closes without saving.
        m_prompter->answer(ui::mrNo);
        designer->reject();
        closed = !designer->isVisible();
        return int(ui::mrCancel);
    });
    engine.design();
    QVERIFY(bandKept);
    QVERIFY(stayedOpen);
    QVERIFY(closed);
    // Three boxes: the band question and the two close questions.
    QCOMPARE(m_prompter->boxes.size(), 3);
    QCOMPARE(m_prompter->boxes.at(0).text,
             QStringLiteral("确定删除“明细”区域和其中的 1 个项目吗？"));
    QCOMPARE(m_prompter->defaultAnswer(0), int(ui::mrNo));
    QCOMPARE(m_prompter->boxes.at(1).caption, QStringLiteral("询问"));
    // The file is byte for byte what the first session saved.
    QCOMPARE(readFile(path), before);
}

void TestReport::shippedTemplates_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QStringList>("shown");
    // Columns the print tables repeat from their header row on every line; the header prints them.
    QTest::addColumn<QStringList>("notPrinted");
    // Columns: template name, expected page count, texts that must appear on some page, and
    // dataset.field names that may stay unprinted.
    QTest::newRow("delivery list") << "sdgrk1" << 3
                                   << QStringList{"物流发货清单",
                                                  "车牌号：沪A12345",
                                                  "总运费：450",
                                                  "TY240115010001_2",
                                                  "第 3 页 / 共 3 页"}
                                   << QStringList{"qdddb_s.ddbh",
                                                  "qdddb_s.khbh",
                                                  "qdddb_s.khmc",
                                                  "qdddb_s.lxdh",
                                                  "qdddb_s.czy",
                                                  "qdddb_s.drq",
                                                  "qdddb_s.zdjh",
                                                  "qkhdb_s.dzmc",
                                                  "qkhdb_s.hjje",
                                                  "qkhdb_s.jedx",
                                                  "qkhdb_s.fhr",
                                                  "qkhdb_s.fhrdh",
                                                  "qkhdb_s.shr",
                                                  "qkhdb_s.shrdh",
                                                  "qkhdb_s.khdz"};
    // Three groups of 3, 3 and 1 lines, one form each, two forms a page, give 2 pages.
    QTest::newRow("joint forms") << "sdgrk3" << 2
                                 << QStringList{"物流货运联单",
                                                "壹佰叁拾元伍角",
                                                "130.50",
                                                "联单编号：TY240115010001_3"}
                                 << QStringList{"qdddb_s.ddbh",
                                                "qdddb_s.khbh",
                                                "qdddb_s.khmc",
                                                "qdddb_s.lxdh",
                                                "qdddb_s.czy",
                                                "qdddb_s.drq",
                                                "qdddb_s.zdjh",
                                                "qdddb_s.fhr",
                                                "qdddb_s.fhrdh",
                                                "qdddb_s.shr",
                                                "qdddb_s.shrdh"};
    // The waybill prints a single row with no detail, so every field must be printed.
    QTest::newRow("waybill") << "sttz_tyd" << 1
                             << QStringList{"托 运 单", "单号：SG0001", "到付 √", "现付"}
                             << QStringList{};
    // 13 rows in groups of six make three keys, one page each.
    QTest::newRow("dispatch note")
        << "sdgck2" << 3
        << QStringList{"装车发货单", "分页号：FH2401150001_3", "第 3 页 / 共 3 页", "收货方"}
        << QStringList{"qfhmxdb_s.djh", "qfhmxdb_s.drq", "qfhmxdb_s.zdjh"};
}

void TestReport::shippedTemplates()
{
    QFETCH(QString, name);
    QFETCH(int, pages);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, notPrinted);
    TestEnvironment env;
    // Every date column in these rows gets the same day.
    const QDateTime day(QDate(2024, 1, 15), QTime(0, 0));
    // Print tables as the print commands fill them. The remark takes two lines: the joint forms
    // grow a little and still go two to a page.
    const QString remark(100, QChar(u'备'));
    // Three headers, keys _1 to _3, with the same values except the page key.
    for (int g = 1; g <= 3; ++g) {
        const QString key = QStringLiteral("TY240115010001_%1").arg(g);
        exec(QStringLiteral("insert into tb_khb(ddbh,khbh,khmc,lxdh,ddsl,drq,czy,bzsm,zdjh,dsje,"
                            "yfje,dzmc,hjje,jedx,fhr,fhrdh,shr,shrdh,khdz) values('SG1','张三',"
                            "'沪A12345','139','7',:d,'管理员',:b,:k,'100','450','北京','130.5',"
                            "'壹佰叁拾元伍角','发货公司','021','收货公司','010','北京路1号')"),
             {{QStringLiteral("d"), day},
              {QStringLiteral("k"), key},
              {QStringLiteral("b"), remark}});
        // Groups 1 and 2 get three lines and group 3 one, seven lines in all; `ixh` is g*3 + line:
        // 4 to 6, 7 to 9, then 10.
        for (int line = 1; line <= (g == 3 ? 1 : 3); ++line) {
            exec(
                QStringLiteral("insert into tb_mxb(ddbh,spmc,ddsl,zl,xfje,tfje,hfje,dsje,hjje,yfje,"
                               "zdjh,ixh) values('SG1','电视机','2',1.5,10,20,0,100,130,30,:k,:i)"),
                {{QStringLiteral("k"), key}, {QStringLiteral("i"), g * 3 + line}});
        }
    }
    // One waybill row for the template that has no detail dataset.
    exec(QStringLiteral("insert into x_tyddy(djh,drq,toaddr,hwmc,js,yfje,jsfs1,jsfs2,jedx,gsmc) "
                        "values('SG0001',:d,'北京','电视机',2,150,'现付','√','壹佰伍拾元整',"
                        "'某某物流')"),
         {{QStringLiteral("d"), day}});
    for (int row = 1; row <= 13; ++row) {
        // Rows 1 to 6 get key _1, rows 7 to 12 get _2 and row 13 gets _3, as (row - 1) / 6 + 1
        // shows.
        const QString key = QStringLiteral("FH2401150001_%1").arg((row - 1) / 6 + 1);
        exec(QStringLiteral("insert into x_fhmxbdy(djh,drq,hwmc,js,yfje,yfcdf,zdjh,shdw) "
                            "values('FH2401150001',:d,'电视机',2,150,'收货方',:k,'收货公司')"),
             {{QStringLiteral("d"), day}, {QStringLiteral("k"), key}});
    }
    // One summary row per dispatch key, matching the three keys of the detail rows.
    for (int g = 1; g <= 3; ++g) {
        exec(QStringLiteral("insert into x_fhhzbdy(djh,drq,toaddr,cphm,zxje,kzhjje,gsmc,zdjh) "
                            "values('FH2401150001',:d,'北京','沪A12345',50,50,'某某物流',:k)"),
             {{QStringLiteral("d"), day},
              {QStringLiteral("k"), QStringLiteral("FH2401150001_%1").arg(g)}});
    }

    // Shipped templates are loaded from the program's own report folder, not from the fixtures.
    const QString path = shippedFolder + name + QStringLiteral(".qrep");
    ReportEngine engine(&dbhouse->bdado);
    QVERIFY(engine.load(path));
    engine.prepare();
    const PreparedReport &report = engine.prepared();
    // Page counts come from the row counts above; every shipped template uses A4.
    QCOMPARE(report.pageCount(), pages);
    QCOMPARE(report.page.paper, QPageSize::A4);
    QStringList texts;
    for (int p = 0; p < report.pageCount(); ++p)
        texts += pageTexts(report, p);
    // Joined with newlines, so a text in `shown` need only be part of one printed line.
    const QString all = texts.join(QLatin1Char('\n'));
    for (const QString &text : shown)
        QVERIFY2(all.contains(text), qPrintable(text));
    // The joint forms of seven lines: the two empty slots of the last form carry no captions.
    if (name == QLatin1String("sdgrk3"))
        QCOMPARE(texts.filter(QRegularExpression(QStringLiteral("^备注："))).size(), 7);
    // Everything lies inside the margins.
    const QMarginsF margins = report.page.margins;
    // The body is the paper minus its margins; each item's top-left and bottom-right corners must
    // lie in it.
    const QRectF body = QRectF(QPointF(0, 0), report.page.paperSize()).marginsRemoved(margins);
    for (const PreparedPage &page : report.pages) {
        for (const PreparedItem &item : page.items) {
            QVERIFY2(body.contains(item.rect.topLeft()) && body.contains(item.rect.bottomRight()),
                     qPrintable(item.text));
        }
    }

    // Every column the print fills is printed somewhere.
    const ReportTemplate &source = *report.source;
    // Every dataset.field named in any placeholder of any band, counted whether or not the band
    // printed here.
    QStringList used;
    for (const ReportBand &band : source.bands) {
        for (const ReportItem &item : band.items) {
            for (const TextPart &part : parseText(item.text)) {
                if (part.kind == TextPart::Field)
                    used.append(part.text + QLatin1Char('.') + part.field);
            }
        }
    }
    // Reads the template's master and detail datasets; `iid` and the names in `notPrinted` are the
    // only fields allowed to go unprinted.
    const ReportData data = readReportData(dbhouse->bdado, {source.master, source.detail});
    for (const DatasetRows &rows : data.datasets) {
        for (const QString &field : rows.fields) {
            const QString key = rows.name + QLatin1Char('.') + field;
            if (field == QLatin1String("iid") || notPrinted.contains(key))
                continue;
            QVERIFY2(used.contains(key), qPrintable(key + " is not printed"));
        }
    }
    // The shipped file reads back exactly as the designer would write it.
    const ReportTemplate reread = ReportTemplate::fromJson(source.toJson(), name);
    // Serializing the loaded template, reading that JSON back and serializing again must give the
    // same text, so nothing is lost or reordered in the round trip.
    QCOMPARE(QString::fromUtf8(reread.toJson()), QString::fromUtf8(source.toJson()));
}

void TestReport::shippedTemplatesFitWidestValues_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("delivery list") << "sdgrk1";
    QTest::newRow("joint forms") << "sdgrk3";
    QTest::newRow("waybill") << "sttz_tyd";
    QTest::newRow("dispatch note") << "sdgck2";
}

void TestReport::shippedTemplatesFitWidestValues()
{
    QFETCH(QString, name);
    TestEnvironment env;
    // The report header as long as its screen takes it.
    for (const char *column : {"gsmc", "gsdz", "gsdh"}) {
        // Company name, address and telephone come from settings named with an s_ prefix; their
        // widest values must be exactly as long as the settings screen accepts.
        const QString setting = QStringLiteral("s_") + QLatin1String(column);
        QCOMPARE(widestValue(QStringLiteral("x_tyddy"), QLatin1String(column)).size(),
                 fieldlengths::limit(QStringLiteral("judge"), setting).length);
    }
    // Enough lines to run over pages once they grow.
    fillWidest(QStringLiteral("tb_khb"), 1, QStringLiteral("TY261212010001_1"));
    // Twelve lines under one key, all at the widest values, so grown lines run over pages; each
    // print table gets rows under its own key.
    fillWidest(QStringLiteral("tb_mxb"), 12, QStringLiteral("TY261212010001_1"));
    fillWidest(QStringLiteral("x_tyddy"), 1, QString());
    fillWidest(QStringLiteral("x_fhhzbdy"), 1, QStringLiteral("FH2612120101_1"));
    fillWidest(QStringLiteral("x_fhmxbdy"), 6, QStringLiteral("FH2612120101_1"));

    ReportEngine engine(&dbhouse->bdado);
    QVERIFY(engine.load(shippedFolder + name + QStringLiteral(".qrep")));
    engine.prepare();
    const PreparedReport &report = engine.prepared();
    const QRectF body
        = QRectF(QPointF(0, 0), report.page.paperSize()).marginsRemoved(report.page.margins);
    // Checks every item on every page and collects all problems, so one run reports them together
    // instead of stopping at the first.
    TextFitter fitter;
    QStringList problems;
    for (const PreparedPage &page : report.pages) {
        for (const PreparedItem &prepared : page.items) {
            const ReportItem &item = *prepared.item;
            const QString where = QStringLiteral("%1 (%2 mm x %3 mm)")
                                      .arg(item.text)
                                      .arg(item.rect.width())
                                      .arg(item.rect.height());
            // Bands that grew still break onto the next page whole.
            if (!body.contains(prepared.rect.topLeft())
                || !body.contains(prepared.rect.bottomRight()))
                problems.append(where + QStringLiteral(": off the page's body"));
            // Only text items with something printed are measured; others are checked just for
            // position.
            if (item.type != ItemType::Text || prepared.text.isEmpty())
                continue;
            const FittedText &fitted = prepared.fitted;
            // Whole: every character is on the page, in the lines the renderer draws.
            if (fitted.lines.join(QString()).remove(QLatin1Char(' '))
                != QString(prepared.text).remove(QLatin1Char(' ')).remove(QLatin1Char('\n')))
                problems.append(where + QStringLiteral(": characters lost"));
            // The measured size of the fitted lines at their fitted point size must fit the item's
            // text area, with 1e-6 mm allowed for rounding.
            const QSizeF area = textArea(item, prepared.rect).size();
            const QSizeF size = fitter.measure(item.font, fitted.pointSize, fitted.lines);
            if (size.width() > area.width() + 1e-6 || size.height() > area.height() + 1e-6)
                problems.append(
                    where
                    + QStringLiteral(": needs %1 mm x %2 mm").arg(size.width()).arg(size.height()));
            // No text may be shrunk below 6 pt.
            if (fitted.pointSize < 6)
                problems.append(where + QStringLiteral(": %1 pt").arg(fitted.pointSize));
            // Each column the item prints gets its own rules for shrinking and for line breaks.
            for (const auto &[table, column] : printedColumns(item)) {
                const Kind kind = kindOf(table, column);
                // Adds a problem when the fitted size is below `below` points.
                const auto shrinks = [&](double below) {
                    if (fitted.pointSize < below)
                        problems.append(where
                                        + QStringLiteral(": %1 prints at %2 pt")
                                              .arg(column)
                                              .arg(fitted.pointSize));
                };
                // Numbers, names and remarks as typed, amounts still easy to read.
                if (kind == Kind::Code || kind == Kind::Name || kind == Kind::Remark)
                    shrinks(item.font.size);
                else if (kind == Kind::Amount)
                    shrinks(7);
                // These kinds hold numbers, which must never be split over two lines.
                const bool number = kind == Kind::Code || kind == Kind::Telephone
                                    || kind == Kind::Pieces || kind == Kind::Total
                                    || kind == Kind::Weight || kind == Kind::Amount
                                    || kind == Kind::LineNumber;
                // The widest value, formatted as text with the item's own format; a format such as
                // 0.00 still applies to numeric text, as `formats` checks.
                const QString shown
                    = formatValue(widestValue(table, column), FieldType::Text, item.format);
                bool oneLine = false;
                for (const QString &line : fitted.lines)
                    oneLine = oneLine || line.contains(shown);
                // A number counts as whole only if some single line contains the whole formatted
                // value.
                if (number && !oneLine)
                    problems.append(where
                                    + QStringLiteral(": %1 is broken across lines").arg(column));
            }
        }
    }
    // The same item repeats on every line and page, so a problem would otherwise be listed many
    // times.
    problems.removeDuplicates();
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

void TestReport::textIsNeverCut_data()
{
    QTest::addColumn<QString>("text");
    // Box width and height in mm; `fullSize` says whether the font keeps its 9 pt.
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<bool>("fullSize");
    QTest::addColumn<int>("lines");
    QTest::newRow("fits") << "123.45" << 30.0 << 6.0 << true << 1;
    // Ten characters do not fit 10 mm at 9 pt; the number shrinks instead of being split.
    QTest::newRow("number shrinks, one line") << "1234567.50" << 10.0 << 12.0 << false << 1;
    QTest::newRow("telephone shrinks, one line")
        << digits(accepted.telephone) << 15.0 << 12.0 << false << 1;
    // The name wraps into three lines at 9 pt when 16 mm of height allows it.
    QTest::newRow("text wraps at full size")
        << QString(accepted.name, wide) << 20.0 << 16.0 << true << 3;
    // With only 6 mm of height the same name wraps to two lines and shrinks to fit them.
    QTest::newRow("text wraps, then shrinks")
        << QString(accepted.name, wide) << 20.0 << 6.0 << false << 2;
    // The digits keep together on their own line, and the text shrinks so both lines fit.
    QTest::newRow("a number in a text is not split")
        << QStringLiteral("电话：") + digits(accepted.telephone) << 30.0 << 12.0 << false << 2;
}

void TestReport::textIsNeverCut()
{
    QFETCH(QString, text);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(bool, fullSize);
    QFETCH(int, lines);
    // Only the size is set; every other font property keeps its default.
    FontStyle font;
    font.size = 9;
    TextFitter fitter;
    const FittedText fitted = fitter.fit(font, text, QSizeF(width, height));
    // Joining the lines must give back the text exactly, so no character is dropped or added.
    QCOMPARE(fitted.lines.join(QString()), text);
    QCOMPARE(fitted.lines.size(), lines);
    QCOMPARE(fitted.pointSize == font.size, fullSize);
    const QSizeF size = fitter.measure(font, fitted.pointSize, fitted.lines);
    // The fitted text measured at its final size must fit inside the box.
    QVERIFY(size.width() <= width);
    QVERIFY(size.height() <= height);
}

void TestReport::lineBreaks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("width"); // mm; five wide characters at 9 pt fit 16.5 mm
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("wide characters fill each line")
        << "中中中中中中中" << 16.5 << QStringList{"中中中中中", "中中"};
    // A comma may not start a line, so the character before it moves down with it.
    QTest::newRow("no line starts with a comma")
        << "中中中中中，中中" << 16.5 << QStringList{"中中中中", "中，中中"};
    // An opening bracket may not end a line, so it starts the next one.
    QTest::newRow("no line ends with an opening bracket")
        << "中中中中（中）" << 16.5 << QStringList{"中中中中", "（中）"};
    // The double space where the line breaks hangs at the end of the first line and is not
    // printed; the words fit two per line only after that.
    QTest::newRow("words break at spaces, which hang")
        << "Harbour  Road Port" << 16.5 << QStringList{"Harbour", "Road Port"};
    // The digits move to the next line as a whole.
    QTest::newRow("a number moves whole to the next line")
        << "中中中12345" << 16.5 << QStringList{"中中中", "12345"};
    // An empty line between paragraphs stays as an empty line.
    QTest::newRow("paragraphs stay apart") << "中\n\n中" << 16.5 << QStringList{"中", "", "中"};
}

// At the font's own size, with all the height it needs, as a growing box sets its text.
void TestReport::lineBreaks()
{
    // Infinite height means the text never has to shrink, so only line breaking is under test.
    QFETCH(QString, text);
    QFETCH(double, width);
    QFETCH(QStringList, lines);
    FontStyle font;
    font.size = 9;
    TextFitter fitter;
    const FittedText fitted
        = fitter.fit(font, text, QSizeF(width, std::numeric_limits<double>::infinity()));
    QCOMPARE(fitted.lines, lines);
    QCOMPARE(fitted.pointSize, 9.0);
    // Each line's stored width must equal that line measured alone at 9 pt.
    QCOMPARE(fitted.widths.size(), lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        QVERIFY(fitted.widths.at(i) <= width);
        QCOMPARE(fitted.widths.at(i), fitter.measure(font, 9, {lines.at(i)}).width());
    }
}

void TestReport::growingLinesPushDown()
{
    TestEnvironment env;
    // 100 x 100 mm, 10 mm bands: lines run from 30 mm to the footer at 80 mm.
    auto source = std::make_shared<ReportTemplate>(
        ReportTemplate::load(fixtures + QStringLiteral("list.qrep")));
    ReportBand &detail = *source->band(BandType::Detail);
    detail.items[0].grow = true;
    ReportItem rule;
    rule.type = ItemType::Line;
    // A zero-height line at y 10, the band's bottom edge, shows how band-relative items move when
    // the band grows.
    rule.rect = QRectF(0, 10, 80, 0); // along the band's bottom edge
    detail.items.append(rule);
    const ReportItem *name = &detail.items.at(0);
    const ReportItem *amount = &detail.items.at(1);
    // 80 wide characters at 15 a line need six lines, since 80 / 15 is 5 and a third.
    const QString longName = QString(80, wide); // six lines of 15 in the 50 mm box
    // Short and long lines alternate so the second long line comes where it no longer fits the
    // page.
    insertLines(QStringLiteral("G_1"), {"短", longName, "短", longName});
    const ReportData data = readReportData(dbhouse->bdado, {"qkhdb_s", "qdddb_s"});
    const PreparedReport report = layoutReport(source, data, source->page, QStringLiteral("x"));

    const QVector<const PreparedItem *> names = itemsOf(report, name);
    const QVector<const PreparedItem *> amounts = itemsOf(report, amount);
    const QVector<const PreparedItem *> rules = itemsOf(report, &detail.items.last());
    QCOMPARE(names.size(), 4);
    // The long line keeps its size and takes the rows it needs ...
    const PreparedItem &grown = *names.at(1);
    QCOMPARE(grown.fitted.pointSize, 9.0);
    QCOMPARE(grown.fitted.lines.size(), 6);
    QCOMPARE(grown.rect.top(), 40.0);
    // The grown box is as tall as its text plus padding above and below.
    QCOMPARE(grown.rect.height(), grown.fitted.height() + 2 * growPadding());
    QVERIFY(grown.rect.height() > 20);
    // ... its row's other cell stretches with it, the rule at the bottom moves down, and the
    // next line starts below it.
    QCOMPARE(amounts.at(1)->rect, QRectF(60, 40, 30, grown.rect.height()));
    // The rule keeps its place at the band's bottom, now the grown box's bottom; the 10 mm margin
    // moves it to x 10.
    QCOMPARE(rules.at(1)->rect, QRectF(10, grown.rect.bottom(), 80, 0));
    QCOMPARE(names.at(2)->rect, QRectF(10, grown.rect.bottom(), 50, 10));
    // A short line keeps its box.
    QCOMPARE(names.at(0)->rect, QRectF(10, 30, 50, 10));
    // The second long line no longer fits: it starts the next page under the repeated header.
    QCOMPARE(report.pageCount(), 2);
    // The new page repeats the group header before the long line.
    QCOMPARE(pageTexts(report, 1).mid(0, 3),
             (QStringList{"页眉", "组:G_1", QStringLiteral("行:") + longName}));
    // On the new page, detail starts at 30 again: margin, page header and group header.
    QCOMPARE(names.at(3)->rect.top(), 30.0);
}

void TestReport::growingSlotsPushDown()
{
    TestEnvironment env;
    // 100 x 140 mm, two 60 mm forms a page; three 10 mm slots from 20 mm, framed by a rect.
    auto source = std::make_shared<ReportTemplate>(
        ReportTemplate::load(fixtures + QStringLiteral("form.qrep")));
    ReportBand &form = *source->band(BandType::Form);
    ReportItem footer;
    // A plain text item below the three slots, which run from 20 to 50 in the form, shows what
    // lies under the slots being pushed down.
    footer.rect = QRectF(0, 50, 80, 10);
    footer.text = QStringLiteral("尾");
    form.items.append(footer);
    ReportItem *name = nullptr;
    for (ReportItem &item : form.items) {
        if (item.slot && item.text.contains(QLatin1String("spmc")))
            name = &item;
    }
    QVERIFY(name);
    name->grow = true;
    // The fixture's third form item is the frame rectangle around the slots.
    const ReportItem *frame = &form.items.at(2);
    QCOMPARE(frame->type, ItemType::Rect);
    insertLines(QStringLiteral("F_1"), {"短", QString(80, wide), "短"});
    insertLines(QStringLiteral("F_2"), {"短"});
    const ReportData data = readReportData(dbhouse->bdado, {"qkhdb_s", "qdddb_s"});
    const PreparedReport report = layoutReport(source, data, source->page, QStringLiteral("x"));

    const QVector<const PreparedItem *> names = itemsOf(report, name);
    QCOMPARE(names.size(), 4);
    // Extra height the grown slot took beyond its 10 mm template height.
    const double added = names.at(1)->rect.height() - 10;
    QVERIFY(added > 0);
    QCOMPARE(names.at(1)->fitted.pointSize, 9.0);
    // Slot 1 at x 20 and y 30: the 10 mm margin added to the item's own offset of 10 and slot top
    // of 20; width 70.
    QCOMPARE(names.at(0)->rect, QRectF(20, 30, 70, 10));
    QCOMPARE(names.at(1)->rect.top(), 40.0);
    // Slot 3 starts `added` lower than its template position of 50.
    QCOMPARE(names.at(2)->rect.top(), 50 + added);
    // The frame around the slots and the line number beside the grown slot stretch; what lies
    // below the slots moves down.
    QCOMPARE(itemsOf(report, frame).at(0)->rect, QRectF(10, 30, 80, 30 + added));
    // The footer item at form y 50 prints at 60 with the margin, plus the growth.
    QCOMPARE(itemsOf(report, &form.items.last()).at(0)->rect, QRectF(10, 60 + added, 80, 10));
    // The first form has grown past half the page: the second starts the next one.
    QCOMPARE(report.pageCount(), 2);
    // The second form begins the new page, its first slot at 30 as on the first page.
    QCOMPARE(names.at(3)->rect.top(), 30.0);
}

void TestReport::bandsThatStayTogether_data()
{
    // The list fixture: 60 mm of body below the page header, 10 mm bands; "长" is a line that
    // grows to more than 20 mm.
    QTest::addColumn<QList<QStringList>>("groups");
    // Height given to the group footer band; all rows but the last keep it at 10 mm.
    QTest::addColumn<double>("footerHeight");
    QTest::addColumn<QList<QStringList>>("pages");
    const QStringList five{"a", "b", "c", "d", "e"};
    QTest::newRow("the footer fits below the last line")
        << QList<QStringList>{{"a", "b", "c", "d"}} << 10.0
        << QList<QStringList>{{"组:P_1", "a", "b", "c", "d", "计"}};
    // Header and five lines fill the 60 mm, leaving no room for the footer, so the last line goes
    // over with it.
    QTest::newRow("the last line goes over with the footer")
        << QList<QStringList>{five} << 10.0
        << QList<QStringList>{{"组:P_1", "a", "b", "c", "d"}, {"组:P_1", "e", "计"}};
    // Header and five lines fill the page exactly; the sixth line goes over and the footer follows
    // it.
    QTest::newRow("a line past a full page")
        << QList<QStringList>{five + QStringList{"f"}} << 10.0
        << QList<QStringList>{{"组:P_1", "a", "b", "c", "d", "e"}, {"组:P_1", "f", "计"}};
    // Group 2's header, line and footer do not fit the 10 mm left, so all three move together.
    QTest::newRow("a single line goes over with its header and footer")
        << QList<QStringList>{{"a", "b"}, {"x"}} << 10.0
        << QList<QStringList>{{"组:P_1", "a", "b", "计"}, {"组:P_2", "x", "计"}};
    // At its template 10 mm the long line would fit after c, but grown to more than 20 mm it does
    // not, so it starts the next page.
    QTest::newRow("a grown line that fits only at its template height starts the next page")
        << QList<QStringList>{{"a", "b", "c", "长", "e"}} << 10.0
        << QList<QStringList>{{"组:P_1", "a", "b", "c"}, {"组:P_1", "长", "e", "计"}};
    // The grown last line does not fit with the footer under it, so both go to the next page.
    QTest::newRow("a grown last line goes over with the footer")
        << QList<QStringList>{{"a", "b", "长"}} << 10.0
        << QList<QStringList>{{"组:P_1", "a", "b"}, {"组:P_1", "长", "计"}};
    // Group 2's header would fit in the last 10 mm, but not its first line, so it moves with that
    // line.
    QTest::newRow("a header that fits at the page foot moves with its first line")
        << QList<QStringList>{{"a", "b", "c"}, {"x", "y"}} << 10.0
        << QList<QStringList>{{"组:P_1", "a", "b", "c", "计"}, {"组:P_2", "x", "y", "计"}};
    // Header, line and footer together are taller than a page: the line stays, the footer
    // goes alone, without the header.
    QTest::newRow("a footer no page holds with a line")
        << QList<QStringList>{{"a", "b"}} << 45.0
        << QList<QStringList>{{"组:P_1", "a", "b"}, {"计"}};
}

// No page shows a group header without a line under it, and a band starts the page where it
// no longer fits at the height it has grown to.
void TestReport::bandsThatStayTogether()
{
    // Each data row replaces the group footer height and makes the first detail item grow.
    QFETCH(QList<QStringList>, groups);
    QFETCH(double, footerHeight);
    QFETCH(QList<QStringList>, pages);
    TestEnvironment env;
    auto source = std::make_shared<ReportTemplate>(
        ReportTemplate::load(fixtures + QStringLiteral("list.qrep")));
    source->band(BandType::Detail)->items[0].grow = true;
    source->band(BandType::GroupFooter)->height = footerHeight;
    for (int g = 0; g < groups.size(); ++g) {
        QStringList texts = groups.at(g);
        // The anchored pattern replaces only a text that is exactly "长" with the 80-character long
        // line.
        texts.replaceInStrings(QRegularExpression(QStringLiteral("^长$")), QString(80, wide));
        insertLines(QStringLiteral("P_%1").arg(g + 1), texts);
    }
    const ReportData data = readReportData(dbhouse->bdado, {"qkhdb_s", "qdddb_s"});
    const PreparedReport report = layoutReport(source, data, source->page, QStringLiteral("x"));

    QList<QStringList> found;
    for (int p = 0; p < report.pageCount(); ++p)
        found << pageBody(report, p);
    QCOMPARE(found, pages);
    // Nothing reaches into the page footer.
    for (const PreparedPage &page : report.pages) {
        for (const PreparedItem &item : page.items) {
            // Every item except the page footer's must end by 80 mm, where the page footer starts,
            // within 1e-6 mm.
            if (item.item != &source->band(BandType::PageFooter)->items.at(0))
                QVERIFY2(item.rect.bottom() <= 80 + 1e-6, qPrintable(item.text.left(10)));
        }
    }
}

void TestReport::textStandsWhereLaidOut_data()
{
    QTest::addColumn<int>("align");
    QTest::addColumn<QString>("text");
    // `recorded` rows draw into a `QPicture` and play it back.
    QTest::addColumn<bool>("recorded"); // as the preview draws: into a picture, played back
    QTest::newRow("left, top") << int(Qt::AlignLeft | Qt::AlignTop) << "中中中" << false;
    QTest::newRow("centred") << int(Qt::AlignHCenter | Qt::AlignVCenter) << "中中中" << false;
    QTest::newRow("right, bottom") << int(Qt::AlignRight | Qt::AlignBottom) << "123.45" << false;
    QTest::newRow("two lines, right")
        << int(Qt::AlignRight | Qt::AlignVCenter) << QString(14, wide) << false;
    QTest::newRow("preview, right, bottom")
        << int(Qt::AlignRight | Qt::AlignBottom) << "123.45" << true;
    QTest::newRow("preview, two lines, centred")
        << int(Qt::AlignHCenter | Qt::AlignVCenter) << QString(14, wide) << true;
}

// Renders one boxless text and compares where its ink fell with where the layout set it.
void TestReport::textStandsWhereLaidOut()
{
    // One text item on an 80 x 40 mm custom page, laid out with no data since it prints no field.
    QFETCH(int, align);
    QFETCH(QString, text);
    QFETCH(bool, recorded);
    registerPrintDatasets();
    auto source = std::make_shared<ReportTemplate>();
    source->page.paper = QPageSize::Custom;
    source->page.customSize = QSizeF(80, 40);
    ReportBand band;
    band.type = BandType::PageHeader;
    band.height = 30;
    ReportItem item;
    item.rect = QRectF(10, 5, 30, 20);
    item.text = text;
    item.align = Qt::Alignment(align);
    band.items.append(item);
    source->bands.append(band);
    const PreparedReport report = layoutReport(source, ReportData(), source->page, "x");
    const PreparedItem &prepared = report.pages.at(0).items.at(0);
    // The text must keep its font size, so the ink can be compared with an unshrunk layout.
    QCOMPARE(prepared.fitted.pointSize, item.font.size);

    constexpr int dpi = 600;
    // 600 dpi gives about 23.6 pixels per millimetre, fine enough for the 0.2 mm slack below.
    QImage image = renderPageImage(report, 0, dpi);
    // The recorded rows render the same page again through a picture, and the image is rebuilt at
    // the same pixel size, white, before playback.
    if (recorded) {
        QPicture picture;
        QPainter recorder(&picture);
        PageRenderer(report, dpi / 25.4).render(recorder, 0);
        recorder.end();
        // Played back at the picture's own resolution, as the preview shows its pages.
        image = QImage(image.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter player(&image);
        picture.play(&player);
    }
    // The ink box is the union of all pixels darker than mid grey.
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
        }
    }
    // Pixels per millimetre, used to turn the ink box into millimetres.
    const double mm = dpi / 25.4;
    const QRectF inked(ink.x() / mm, ink.y() / mm, ink.width() / mm, ink.height() / mm);
    // The lines as laid out: from the first line's top to the last one's bottom, the widest
    // line's width, placed as the alignment says.
    const QRectF area = textArea(item, prepared.rect);
    // The laid-out box spans every line's origin plus its width horizontally, and from the first
    // line's top to the total text height.
    const FittedText &fitted = prepared.fitted;
    // Starting left at the area's right edge and right at its left edge, so the first line's
    // extent replaces both.
    double left = area.right();
    double right = area.left();
    for (int i = 0; i < fitted.lines.size(); ++i) {
        const QPointF origin = fitted.origin(i, area, item.align);
        left = qMin(left, origin.x());
        right = qMax(right, origin.x() + fitted.widths.at(i));
    }
    // A line's origin is on its baseline, so the top of the first line is its origin minus the
    // ascent.
    const double top = fitted.origin(0, area, item.align).y() - fitted.ascent;
    const QRectF laidOut(left, top, right - left, fitted.height());
    // Shrunk by 1e-6 mm on each side so rounding at the area's edges does not fail the check.
    QVERIFY(area.contains(laidOut.adjusted(1e-6, 1e-6, -1e-6, -1e-6)));
    // Glyphs sit inside their advances and between ascent and descent, give or take a
    // fraction of a millimetre of side bearing.
    const QRectF slack = laidOut.adjusted(-0.2, -0.2, 0.2, 0.2);
    // The ink must lie inside the laid-out box grown by 0.2 mm on every side.
    QVERIFY2(slack.contains(inked),
             qPrintable(QStringLiteral("ink %1,%2 %3x%4 outside %5,%6 %7x%8")
                            .arg(inked.x())
                            .arg(inked.y())
                            .arg(inked.width())
                            .arg(inked.height())
                            .arg(laidOut.x())
                            .arg(laidOut.y())
                            .arg(laidOut.width())
                            .arg(laidOut.height())));
    // ... and fill most of them.
    QVERIFY(inked.width() > laidOut.width() - 1.5);
    // The ink must be within 1.5 mm of the laid-out width and more than half its height, so text
    // drawn far too small would fail.
    QVERIFY(inked.height() > laidOut.height() * 0.5);
}

int main(int argc, char *argv[])
{
    // The application object is created before the test object, since the tests open widgets,
    // render and print.
    QuenlorApplication application(argc, argv);
    TestReport test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_report.moc"
