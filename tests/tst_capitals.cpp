/*
 * A Qt Test suite that checks four things: AmountInCapitals renders amount strings as Chinese
 * financial capitals, RoundDecimals rounds to a given number of places, the two key filter
 * functions keep or drop single characters, and the same filters behave the same once installed on
 * a QLineEdit. Each _data slot adds named columns and rows. QTest runs the slot of the same name
 * without the suffix once per row, and QFETCH reads that row's values into locals. QTEST_MAIN
 * builds the application object that the QLineEdit test needs and runs the private slots.
 */
#include "common/capitals.h"
#include "common/keyfilters.h"

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <cmath>

class TestCapitals : public QObject
{
    Q_OBJECT
private slots:
    void amountInCapitals_data();
    void amountInCapitals();
    void roundDecimals_data();
    void roundDecimals();
    void keyFilters_data();
    void keyFilters();
    void filterOnABox();
};

void TestCapitals::amountInCapitals_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("words");

    // The worked examples.
    QTest::newRow("1234.5") << "1234.5"
                            << "壹仟贰佰叁拾肆元伍角整";
    QTest::newRow("1234.56") << "1234.56"
                             << "壹仟贰佰叁拾肆元伍角陆分";
    QTest::newRow("10") << "10"
                        << "壹拾元整";
    // Four zero digits between 壹拾万 and 伍 collapse into a single 零.
    QTest::newRow("100005") << "100005"
                            << "壹拾万零伍元整";
    QTest::newRow("1000000") << "1000000"
                             << "壹佰万元整";
    QTest::newRow("1010000") << "1010000"
                             << "壹佰零壹万元整";
    QTest::newRow("100000000") << "100000000"
                               << "壹亿元整";
    QTest::newRow("100001000") << "100001000"
                               << "壹亿零壹仟元整";
    QTest::newRow("10.5") << "10.5"
                          << "壹拾元伍角整";
    QTest::newRow("10.05") << "10.05"
                           << "壹拾元零伍分";
    QTest::newRow("1004.08") << "1004.08"
                             << "壹仟零肆元零捌分";
    QTest::newRow("0") << "0"
                       << "零元整";
    QTest::newRow("0.00") << "0.00"
                          << "零元整";

    // Zero runs and the places of 万.
    QTest::newRow("zero run inside") << "10001"
                                     << "壹万零壹元整";
    // Zeros that run down to the units produce no 零 at all.
    QTest::newRow("zero run to the units") << "1200"
                                           << "壹仟贰佰元整";
    // The whole 万 group is zero here, so neither 万 nor any of its digits appears, and one 零
    // bridges from 亿 to the units.
    QTest::newRow("万 group empty") << "300000005"
                                    << "叁亿零伍元整";
    QTest::newRow("万 group partly") << "120030000"
                                     << "壹亿贰仟零叁万元整";
    // A zero units digit puts no 零 before 角, while a zero 角 does put 零 before 分, as the next row
    // shows.
    QTest::newRow("first decimal after zero units") << "100.1"
                                                    << "壹佰元壹角整";
    QTest::newRow("second decimal only") << "100.05"
                                         << "壹佰元零伍分";
    QTest::newRow("largest nine digits") << "999999999.99"
                                         << "玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分";

    // Normalised first: trimmed, read as a number, rounded to two places.
    QTest::newRow("blanks around") << "  12.5 "
                                   << "壹拾贰元伍角整";
    // Leading zeros vanish because the text is read as a number, so 00100000 is rendered as
    // 100000.
    QTest::newRow("leading zeros") << "00100000"
                                   << "壹拾万元整";
    // 1.006 rounds to 1.01, leaving a zero 角 and 壹分.
    QTest::newRow("third decimal rounds") << "1.006"
                                          << "壹元零壹分";
    // 9.999 rounds to 10.00, so the carry reaches the integer part and no decimals remain.
    QTest::newRow("rounds up to a whole") << "9.999"
                                          << "壹拾元整";
    // 0.125 rounds to 0.12 rather than 0.13, matching the half-to-even rows of roundDecimals.
    QTest::newRow("half to even, exact") << "0.125"
                                         << "壹角贰分";
    QTest::newRow("empty counts as 0") << ""
                                       << "零元整";
    // Text that does not read as a number yields an empty string, not 零元整.
    QTest::newRow("not a number") << "12a"
                                  << "";

    // Below one: no leading 元.
    QTest::newRow("0.5") << "0.5"
                         << "伍角整";
    QTest::newRow("0.05") << "0.05"
                          << "伍分";
    QTest::newRow("0.55") << "0.55"
                          << "伍角伍分";

    // Negative amounts.
    QTest::newRow("negative") << "-1234.5"
                              << "负壹仟贰佰叁拾肆元伍角整";
    QTest::newRow("negative below one") << "-0.05"
                                        << "负伍分";
    // -0.001 rounds to zero, and the zero result carries no 负.
    QTest::newRow("negative rounding to zero") << "-0.001"
                                               << "零元整";

    // Ten or more integer digits continue the places.
    QTest::newRow("ten digits") << "1234567890"
                                << "壹拾贰亿叁仟肆佰伍拾陆万柒仟捌佰玖拾元整";
    // From ten digits on, the places continue past 亿: the leading 1 of 1000000000 is read as 壹拾亿.
    QTest::newRow("ten digits, 亿 on a zero") << "1000000000"
                                              << "壹拾亿元整";
    QTest::newRow("ten digits with 万") << "1000010000"
                                        << "壹拾亿零壹万元整";
    // Thirteen digits reach 万亿, so 1000000000000 is 壹万亿.
    QTest::newRow("万亿") << "1000000000000"
                          << "壹万亿元整";
    QTest::newRow("拾万亿") << "12000000000001"
                            << "壹拾贰万亿零壹元整";
}

void TestCapitals::amountInCapitals()
{
    QFETCH(QString, amount);
    QFETCH(QString, words);
    QCOMPARE(AmountInCapitals(amount), words);
}

void TestCapitals::roundDecimals_data()
{
    QTest::addColumn<int>("places");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");

    // With zero places, ties go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4, and the
    // same holds for negatives.
    QTest::newRow("2.5 to 2") << 0 << 2.5 << 2.0;
    QTest::newRow("3.5 to 4") << 0 << 3.5 << 4.0;
    QTest::newRow("-2.5 to -2") << 0 << -2.5 << -2.0;
    QTest::newRow("-3.5 to -4") << 0 << -3.5 << -4.0;
    QTest::newRow("below the half") << 0 << 2.4999 << 2.0;
    QTest::newRow("above the half") << 0 << 2.5001 << 3.0;
    // A negative place count rounds to a whole number, like 0: 1234.5 ties to the even 1234.
    QTest::newRow("negative places are whole") << -2 << 1234.5 << 1234.0;
    QTest::newRow("0.125 exact half") << 2 << 0.125 << 0.12;
    QTest::newRow("0.375 exact half") << 2 << 0.375 << 0.38;
    QTest::newRow("0.135 lies above") << 2 << 0.135 << 0.14;
    // The double nearest 2.675 lies below the half; scaling in double would make it 267.5.
    QTest::newRow("2.675 lies below") << 2 << 2.675 << 2.67;
    // Like 2.675, the double stored for 1.005 lies just below the half, so the result is 1.0, not
    // 1.01.
    QTest::newRow("1.005 lies below") << 2 << 1.005 << 1.0;
    QTest::newRow("1.115 lies below") << 2 << 1.115 << 1.11;
    QTest::newRow("negative two places") << 2 << -0.125 << -0.12;
    QTest::newRow("already two places") << 2 << 1234.56 << 1234.56;
    // 0.1 + 0.2 is not exactly the double for 0.3, yet rounding to two places must return exactly
    // that double.
    QTest::newRow("sum of amounts") << 2 << (0.1 + 0.2) << 0.3;
    QTest::newRow("large amount") << 2 << 123456789.125 << 123456789.12;
    QTest::newRow("three places") << 3 << 1.0005 << 1.0;
}

void TestCapitals::roundDecimals()
{
    QFETCH(int, places);
    QFETCH(double, value);
    QFETCH(double, expected);
    const double rounded = RoundDecimals(places, value);
    // Exactly the double nearest the decimal, not one that prints the same.
    QVERIFY2(
        rounded == expected,
        qPrintable(QStringLiteral("%1 != %2").arg(rounded, 0, 'g', 17).arg(expected, 0, 'g', 17)));
}

void TestCapitals::keyFilters_data()
{
    QTest::addColumn<QChar>("key");
    QTest::addColumn<bool>("unsignedKeeps");
    QTest::addColumn<bool>("signedKeeps");

    QTest::newRow("0") << QChar('0') << true << true;
    QTest::newRow("9") << QChar('9') << true << true;
    QTest::newRow("point") << QChar('.') << true << true;
    // Backspace (8) passes both filters, and escape (27) passes only the signed one, so control
    // keys are judged one by one.
    QTest::newRow("backspace") << QChar(8) << true << true;
    QTest::newRow("minus") << QChar('-') << false << true;
    QTest::newRow("escape") << QChar(27) << false << true;
    QTest::newRow("comma") << QChar(',') << false << false;
    QTest::newRow("blank") << QChar(' ') << false << false;
    QTest::newRow("plus") << QChar('+') << false << false;
    QTest::newRow("letter") << QChar('e') << false << false;
    // The full-width digit is dropped even though it counts as a digit in Unicode, so only ASCII
    // digits pass.
    QTest::newRow("full-width digit") << QChar(0xFF11) << false << false;
    QTest::newRow("hanzi") << QChar(0x4E00) << false << false;
    QTest::newRow("enter") << QChar(13) << false << false;
}

void TestCapitals::keyFilters()
{
    QFETCH(QChar, key);
    QFETCH(bool, unsignedKeeps);
    QFETCH(bool, signedKeeps);
    // A key the filter drops comes back as a null QChar, and a key it keeps comes back unchanged.
    QCOMPARE(FilterDecimalKey(key), unsignedKeeps ? key : QChar());
    QCOMPARE(FilterSignedDecimalKey(key), signedKeeps ? key : QChar());
}

void TestCapitals::filterOnABox()
{
    QLineEdit plain;
    QLineEdit signedBox;
    applyDecimalFilter(&plain);
    applySignedDecimalFilter(&signedBox);
    // Both boxes get the same typed keys and the same input-method commit, so the commit path is
    // tested apart from key presses.
    for (QLineEdit *box : {&plain, &signedBox}) {
        QTest::keyClicks(box, "-1a2.,3 -.");
        QInputMethodEvent commit;
        // From this commit string only the ASCII 5 survives: the full-width 4 and the hanzi are
        // both dropped.
        commit.setCommitString(QStringLiteral("４5中"));
        QCoreApplication::sendEvent(box, &commit);
    }
    // The filters do not look at the text: points and signs may repeat.
    QCOMPARE(plain.text(), QStringLiteral("12.3.5"));
    // The signed box keeps both minus signs from the typed text, while the plain box keeps
    // neither.
    QCOMPARE(signedBox.text(), QStringLiteral("-12.3-.5"));
    // Backspace still edits the text after the filter is installed.
    QTest::keyClick(&signedBox, Qt::Key_Backspace);
    QCOMPARE(signedBox.text(), QStringLiteral("-12.3-."));
}

QTEST_MAIN(TestCapitals)
#include "tst_capitals.moc"
