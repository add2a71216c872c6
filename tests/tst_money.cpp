/*
 * Tests Money, a whole-cent amount type. The static_asserts pin that no double or integer becomes
 * Money on its own, that Money never turns back into one, and that it cannot be added, subtracted
 * or compared with a plain number; only fromCents with an integer count and rounded with a double
 * lead in. The slots, each driven by its _data table, check these things: half-up rounding on the
 * two-place text, exact cent arithmetic, and the nine-integer-digit limit with its prompt and
 * SilentAbort. They also check reading from a line edit, the two-place text, and a round trip
 * through a money column on each engine. Each test that expects a prompt creates a FakePrompter
 * first and compares its texts.
 */
#include "common/money.h"
#include "data/dbhouse.h"
#include "platform/error.h"
#include "platform/grid/displayformat.h"
#include "platform/sql/query.h"
#include "support/fakeprompter.h"
#include "support/queries.h"
#include "support/sqlverify.h"
#include "support/testenv.h"

#include <QLineEdit>
#include <QTest>
#include <functional>
#include <type_traits>

// No way into or out of Money but the named ones: a count or a double never becomes an amount
// by itself, and an amount never slips into a sum of doubles.
static_assert(!std::is_convertible_v<double, Money>);
static_assert(!std::is_convertible_v<qint64, Money>);
static_assert(!std::is_convertible_v<int, Money>);
static_assert(!std::is_constructible_v<Money, double>);
static_assert(!std::is_constructible_v<Money, int>);
static_assert(!std::is_convertible_v<Money, double>);
static_assert(!std::is_convertible_v<Money, qint64>);
static_assert(!std::is_invocable_v<std::plus<>, Money, int>);
static_assert(!std::is_invocable_v<std::plus<>, Money, double>);
static_assert(!std::is_invocable_v<std::minus<>, double, Money>);
static_assert(!std::is_invocable_v<std::less<>, Money, double>);

// Detection idiom: the primary template says no, and the partial specialisation is chosen only
// when Money::fromCents accepts a T, because void_t makes the substitution fail otherwise.
template<typename T, typename = void>
struct TakesCents : std::false_type
{
};
template<typename T>
struct TakesCents<T, std::void_t<decltype(Money::fromCents(std::declval<T>()))>> : std::true_type
{
};
static_assert(TakesCents<int>::value && TakesCents<qint64>::value);
// The check fails for double even though a double converts to int implicitly, so a fractional
// value cannot be passed as a count of cents.
static_assert(!TakesCents<double>::value);

// QCOMPARE looks up this overload to print Money in failure messages, so a mismatch shows the
// two-place texts.
char *toString(const Money &money)
{
    return QTest::toString(money.text());
}

class TestMoney : public QObject
{
    Q_OBJECT
private slots:
    void roundsHalfUpOnTheShownText_data();
    void roundsHalfUpOnTheShownText();
    void sumsAndDifferencesInWholeCents_data();
    void sumsAndDifferencesInWholeCents();
    void nineIntegerDigits_data();
    void nineIntegerDigits();
    void fromABox_data();
    void fromABox();
    void twoPlaceText_data();
    void twoPlaceText();
    void boundAndReadBack_data();
    void boundAndReadBack();
};

void TestMoney::roundsHalfUpOnTheShownText_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<qint64>("cents");
    // A half rounds up on the decimal text, whatever binary fraction the double holds.
    QTest::newRow("2.675") << 2.675 << qint64(268);
    QTest::newRow("1.005") << 1.005 << qint64(101);
    QTest::newRow("0.285") << 0.285 << qint64(29);
    QTest::newRow("0.125") << 0.125 << qint64(13);
    QTest::newRow("half a cent") << 0.005 << qint64(1);
    QTest::newRow("just below a half") << 0.0049 << qint64(0);
    // Negative amounts round away from zero, as the grids show them.
    QTest::newRow("-2.675") << -2.675 << qint64(-268);
    QTest::newRow("-0.005") << -0.005 << qint64(-1);
    // Below half a cent a negative amount becomes zero cents, and the text compared in the test
    // must then match what formatNumber prints for it.
    QTest::newRow("-0.001 is zero") << -0.001 << qint64(0);
    // Differences of doubles that land near a whole cent or a half.
    QTest::newRow("100.7-0.1-100.6") << 100.7 - 0.1 - 100.6 << qint64(0);
    QTest::newRow("1.015-0.01") << 1.015 - 0.01 << qint64(101);
    QTest::newRow("0.1+0.2") << 0.1 + 0.2 << qint64(30);
    // 999999.995 rounds up to 1000000.00, so the carry runs through every nine of the integer
    // part: 100000000 cents.
    QTest::newRow("carry into the integer") << 999999.995 << qint64(100000000);
    QTest::newRow("largest nine digits") << 999999999.99 << qint64(99999999999);
    // rounded itself does not clamp: 999999999.995 becomes 1000000000.00, and only fits() refuses
    // that later.
    QTest::newRow("carry into a tenth digit") << 999999999.995 << qint64(100000000000);
    QTest::newRow("whole") << 12.0 << qint64(1200);
    QTest::newRow("zero") << 0.0 << qint64(0);
}

void TestMoney::roundsHalfUpOnTheShownText()
{
    QFETCH(double, amount);
    QFETCH(qint64, cents);
    QCOMPARE(Money::rounded(amount).cents(), cents);
    QCOMPARE(Money::rounded(amount), Money::fromCents(cents));
    // What is stored is what every grid, print and export showed.
    QCOMPARE(Money::rounded(amount).text(), formatNumber(amount, QStringLiteral("0.00")));
}

void TestMoney::sumsAndDifferencesInWholeCents_data()
{
    QTest::addColumn<QVector<double>>("added");
    QTest::addColumn<QVector<double>>("taken");
    QTest::addColumn<QString>("result");
    QTest::newRow("100.7 less 0.1 less 100.6")
        << QVector<double>{100.7} << QVector<double>{0.1, 100.6} << "0.00";
    QTest::newRow("ten times 0.1") << QVector<double>(10, 0.1) << QVector<double>{} << "1.00";
    QTest::newRow("freight less receipts")
        << QVector<double>{1234.56} << QVector<double>{1000, 234.57} << "-0.01";
    // Each 1.005 becomes 1.01 before the sum, giving 2.02; summing the doubles first and rounding
    // once would give 2.01.
    QTest::newRow("each rounded before the sum")
        << QVector<double>{1.005, 1.005} << QVector<double>{} << "2.02";
    QTest::newRow("to the limit") << QVector<double>{999999999.98, 0.01} << QVector<double>{}
                                  << "999999999.99";
}

void TestMoney::sumsAndDifferencesInWholeCents()
{
    QFETCH(QVector<double>, added);
    QFETCH(QVector<double>, taken);
    QFETCH(QString, result);
    // A default Money is zero, which the check Money() - difference == -difference below also
    // relies on.
    Money sum;
    for (double amount : added)
        sum += Money::rounded(amount);
    Money difference = sum;
    for (double amount : taken)
        difference = difference - Money::rounded(amount);
    QCOMPARE(difference.text(), result);
    // What was taken, added back, comes to the same cents.
    Money back = difference;
    for (double amount : taken)
        back += Money::rounded(amount);
    // Adding the rounded amounts back must restore the sum exactly; with doubles, 100.7 - 0.1 -
    // 100.6 + 0.1 + 100.6 need not equal 100.7.
    QCOMPARE(back, sum);
    QCOMPARE(Money() - difference, -difference);
    // Taking amounts off leaves less.
    QCOMPARE(difference < sum, !taken.isEmpty());
    QCOMPARE(difference == sum, taken.isEmpty());
}

void TestMoney::nineIntegerDigits_data()
{
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<bool>("fits");
    // The limit is nine integer digits on either side of zero: ±99999999999 cents fits and
    // ±100000000000 does not.
    QTest::newRow("999999999.99") << qint64(99999999999) << true;
    QTest::newRow("1000000000.00") << qint64(100000000000) << false;
    QTest::newRow("-999999999.99") << qint64(-99999999999) << true;
    QTest::newRow("-1000000000.00") << qint64(-100000000000) << false;
    QTest::newRow("zero") << qint64(0) << true;
    QTest::newRow("far past") << qint64(1000000000000000) << false;
}

void TestMoney::nineIntegerDigits()
{
    QFETCH(qint64, cents);
    QFETCH(bool, fits);
    const Money amount = Money::fromCents(cents);
    QCOMPARE(amount.fits(), fits);
    // amountFits on the double form must agree with fits() on the cents, so checks made on doubles
    // elsewhere draw the same line.
    QCOMPARE(amountFits(amount.toDouble()), fits);

    // The fake has to exist before requireFits, so that the refusal's message box goes to it
    // instead of to the screen.
    FakePrompter fake;
    bool refused = false;
    try {
        // The label passed here is the field name that opens the refusal text; on refusal the call
        // throws SilentAbort after the message, and it returns normally when the amount fits.
        amount.requireFits(QStringLiteral("总运费"));
    } catch (const SilentAbort &) {
        refused = true;
    }
    QCOMPARE(refused, !fits);
    QCOMPARE(fake.texts(),
             fits ? QStringList()
                  : QStringList{QStringLiteral("总运费 的数值太大：金额的整数部分最多 9 位！")});
}

void TestMoney::fromABox_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("amount"); // empty: refused as too large
    QTest::newRow("half up") << "2.675"
                             << "2.68";
    QTest::newRow("negative") << "-0.285"
                              << "-0.29";
    QTest::newRow("largest") << "999999999.99"
                             << "999999999.99";
    // Rows with an empty expected amount must be refused: ten integer digits typed directly, with
    // a minus sign, reached only by rounding up, or written in exponent form.
    QTest::newRow("ten digits") << "1000000000"
                                << "";
    QTest::newRow("negative ten digits") << "-1000000000.00"
                                         << "";
    QTest::newRow("carried into ten digits") << "999999999.995"
                                             << "";
    QTest::newRow("beyond what rounding counts") << "1e20"
                                                 << "";
}

// Focus is put on the other edit first, so the test can tell a silent success, where focus stays
// there, from a refusal, which moves focus to the box.
void TestMoney::fromABox()
{
    QFETCH(QString, typed);
    QFETCH(QString, amount);
    FakePrompter fake;
    QWidget window;
    auto *other = new QLineEdit(&window);
    auto *box = new QLineEdit(&window);
    box->move(0, 40);
    box->setText(typed);
    window.show();
    // Focus is only reported for an active window, so the hasFocus checks would fail if the window
    // were not active yet.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    try {
        const Money money = Money::ofBox(box, QStringLiteral("运费合计"));
        QVERIFY2(!amount.isEmpty(), qPrintable(money.text()));
        QCOMPARE(money.text(), amount);
        // A successful read shows no message at all.
        QVERIFY(fake.boxes.isEmpty());
        QVERIFY(other->hasFocus());
    } catch (const SilentAbort &) {
        QVERIFY2(amount.isEmpty(), qPrintable(typed));
        QCOMPARE(fake.texts(),
                 QStringList{QStringLiteral("运费合计 的数值太大：金额的整数部分最多 9 位！")});
        // The operator lands on the box to correct it.
        QVERIFY(box->hasFocus());
    }
}

void TestMoney::twoPlaceText_data()
{
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "0.00";
    QTest::newRow("a cent") << qint64(1) << "0.01";
    QTest::newRow("minus five cents") << qint64(-5) << "-0.05";
    QTest::newRow("whole") << qint64(100) << "1.00";
    // The text has no thousands grouping and a dot as the decimal sign, as formatNumber with
    // "0.00" gives.
    QTest::newRow("no grouping") << qint64(123450) << "1234.50";
    QTest::newRow("largest negative") << qint64(-99999999999) << "-999999999.99";
}

void TestMoney::twoPlaceText()
{
    QFETCH(qint64, cents);
    QFETCH(QString, text);
    const Money amount = Money::fromCents(cents);
    QCOMPARE(amount.text(), text);
    QCOMPARE(formatNumber(amount.toDouble(), QStringLiteral("0.00")), text);
    // Cents to double and back through rounded gives the same cents, even at eleven digits, where
    // the double is not exact.
    QCOMPARE(Money::rounded(amount.toDouble()), amount);
}

void TestMoney::boundAndReadBack_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<double>("amount");
    QTest::addColumn<qint64>("cents");
    // forEachEngine supplies the engine column for each row, so the lambda adds only the amount
    // and its cents, once per engine.
    forEachEngine([](auto row) {
        row("2.675") << 2.675 << qint64(268);
        row("0.285") << 0.285 << qint64(29);
        row("-0.05") << -0.05 << qint64(-5);
        row("largest") << 999999999.99 << qint64(99999999999);
    });
}

// An amount bound to a money column comes back as the same cents, on both engines (PostgreSQL
// hands numeric columns over as text).
void TestMoney::boundAndReadBack()
{
    QFETCH(double, amount);
    QFETCH(qint64, cents);
    // The environment for the row's engine gives a fresh database, so dd_hkb starts empty and
    // holds only the two rows inserted here.
    TestEnvironment env(currentEngine());
    Query insert(&dbhouse->adoacccon, QStringLiteral("insert"));
    insert.setSql(QStringLiteral("insert into dd_hkb(zddh,hkje) values(:zddh,:hkje)"));
    insert.setText(QStringLiteral("zddh"), QStringLiteral("bound"));
    // setMoney binds the rounded Money, while the second insert below binds the raw double with
    // setFloat.
    setMoney(insert, QStringLiteral("hkje"), Money::rounded(amount));
    QVERIFY_SQL(insert.execute());
    // An amount stored unrounded by another program is read to the cent all the same.
    insert.setText(QStringLiteral("zddh"), QStringLiteral("raw"));
    insert.setFloat(QStringLiteral("hkje"), amount);
    QVERIFY_SQL(insert.execute());

    std::unique_ptr<Query> rows;
    QVERIFY_SQL(rows = rowsOn(dbhouse->adoacccon,
                              QStringLiteral("select zddh,hkje from dd_hkb order by iid")));
    // Both rows must read back through moneyOf as the same cents, whether the column held a
    // rounded or an unrounded value.
    QCOMPARE(rows->recordCount(), 2);
    for (rows->first(); !rows->eof(); rows->next())
        QCOMPARE(moneyOf(*rows, QStringLiteral("hkje")), Money::fromCents(cents));
}

QTEST_MAIN(TestMoney)
#include "tst_money.moc"
