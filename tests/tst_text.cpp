/*
 * Qt Test suite for the text conversion helpers and the GBK, GB18030 and Unicode codecs, built as
 * pairs of X_data and X slots. Each data slot declares columns and adds rows, and QtTest then runs
 * the matching slot once per row, reading the columns back with QFETCH. Parsers are checked both
 * ways: valid rows compare the throwing and the optional-returning variants, and invalid rows
 * expect an empty optional plus a ConversionError quoting the input. Codec tests check the ok
 * out-parameter and exact byte round trips, all under the German default locale set in
 * initTestCase.
 */
#include "platform/error.h"
#include "platform/text/conversions.h"
#include "platform/text/gbk.h"

#include <QLocale>
#include <QtTest>
#include <cmath>

// Declared in the .cpp file, so the generated moc code is pulled in by the include at the bottom.
class TextTest : public QObject
{
    Q_OBJECT

private slots:
    // A desktop locale with ',' as decimal point and '.' for grouping must change nothing.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    // Restores the C locale so the German default does not outlive this test object.
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }

    // QtTest pairs each slot with the one named like it plus _data, so renaming one without the
    // other leaves the test without its rows.
    void dateToText_data();
    void dateToText();
    void textToDate_data();
    void textToDate();
    void dateTimeToText_data();
    void dateTimeToText();
    void floatToText_data();
    void floatToText();
    void textToInt_data();
    void textToInt();
    void textToFloat_data();
    void textToFloat();
    void valueToFloat_data();
    void valueToFloat();

    void gbkRoundTrip_data();
    void gbkRoundTrip();
    void gbkRefusesWhatItCannotHold();
    void gb18030();
    void unicodeIsStrict_data();
    void unicodeIsStrict();
};

void TextTest::dateToText_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("text");
    QTest::newRow("padded") << QDate(2026, 1, 5) << "2026-01-05";
    QTest::newRow("end of year") << QDate(2025, 12, 31) << "2025-12-31";
    // A default-constructed, invalid date formats as an empty string rather than throwing.
    QTest::newRow("invalid") << QDate() << "";
}

void TextTest::dateToText()
{
    QFETCH(QDate, date);
    QFETCH(QString, text);
    QCOMPARE(::dateToText(date), text);
}

void TextTest::textToDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date"); // invalid: refused
    // Rows pin the accepted form: four-digit year, then month and day joined by '-', leading zeros
    // optional, blanks around allowed; slashes, day-first order, trailing text, a time part and
    // full-width digits are refused.
    QTest::newRow("canonical") << "2026-01-05" << QDate(2026, 1, 5);
    QTest::newRow("no leading zeros") << "2026-1-5" << QDate(2026, 1, 5);
    QTest::newRow("blanks around") << "  2026-01-05 \t" << QDate(2026, 1, 5);
    QTest::newRow("leap day") << "2024-02-29" << QDate(2024, 2, 29);
    // The calendar is checked, not just the digits: month 13 and 29 February 2025 are refused
    // while 29 February 2024 is accepted.
    QTest::newRow("month and day out of range") << "2026-13-45" << QDate();
    QTest::newRow("not a leap year") << "2025-02-29" << QDate();
    QTest::newRow("slashes") << "2026/01/05" << QDate();
    QTest::newRow("empty") << "" << QDate();
    QTest::newRow("blank") << "   " << QDate();
    QTest::newRow("letters") << "abc" << QDate();
    QTest::newRow("two-digit year") << "26-1-5" << QDate();
    QTest::newRow("day first") << "05-01-2026" << QDate();
    QTest::newRow("trailing text") << "2026-01-05x" << QDate();
    QTest::newRow("with time") << "2026-01-05 10:00:00" << QDate();
    QTest::newRow("full-width digits") << QString::fromUtf8("２０２６-01-05") << QDate();
}

void TextTest::textToDate()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    // The expected date doubles as the flag: an invalid QDate marks a row that must be refused.
    if (date.isValid()) {
        QCOMPARE(::textToDate(text), date);
        QCOMPARE(tryTextToDate(text), std::optional<QDate>(date));
        return;
    }
    QVERIFY(!tryTextToDate(text).has_value());
    try {
        ::textToDate(text);
        // Reached only when textToDate returned instead of throwing.
        QFAIL("no error");
    } catch (const ConversionError &e) {
        // The message quotes the text as given, untrimmed; for the "blank" row it is "'   '
        // 不是有效的日期".
        QCOMPARE(e.message(), QStringLiteral("'%1' 不是有效的日期").arg(text));
    }
}

void TextTest::dateTimeToText_data()
{
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<QString>("text");
    // The time part is dropped only when it is exactly 00:00:00; the next row shows that one
    // second past midnight already prints the full time.
    QTest::newRow("midnight") << QDateTime(QDate(2026, 1, 5), QTime(0, 0)) << "2026-01-05";
    QTest::newRow("time of day") << QDateTime(QDate(2026, 1, 5), QTime(8, 3, 9))
                                 << "2026-01-05 08:03:09";
    QTest::newRow("one second past midnight")
        << QDateTime(QDate(2026, 1, 5), QTime(0, 0, 1)) << "2026-01-05 00:00:01";
    QTest::newRow("afternoon") << QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59))
                               << "2026-12-31 23:59:59";
    QTest::newRow("invalid") << QDateTime() << "";
}

void TextTest::dateTimeToText()
{
    QFETCH(QDateTime, value);
    QFETCH(QString, text);
    QCOMPARE(::dateTimeToText(value), text);
}

void TextTest::floatToText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // Expected forms: at most 15 significant digits, trailing zeros dropped, no grouping and '.'
    // as the decimal point even under the German locale.
    QTest::newRow("fraction") << 12.5 << "12.5";
    QTest::newRow("whole") << 200.0 << "200";
    // 0.1 + 0.2 is not exactly 0.3 in binary, but rounding to 15 significant digits hides the
    // excess.
    QTest::newRow("binary noise") << 0.1 + 0.2 << "0.3";
    QTest::newRow("negative") << -1234.75 << "-1234.75";
    QTest::newRow("no grouping") << 1234567.0 << "1234567";
    QTest::newRow("zero") << 0.0 << "0";
    // Negative zero prints without a sign.
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("one third") << 1.0 / 3 << "0.333333333333333";
    QTest::newRow("two thirds rounds") << 2.0 / 3 << "0.666666666666667";
    QTest::newRow("15 digits") << 123456789012345.0 << "123456789012345";
    // From 1E15 upward the value switches to exponent form, written with a capital E, no plus sign
    // and no leading zeros in the exponent.
    QTest::newRow("16 digits") << 1e15 << "1E15";
    // 999999999999999.9 rounds to 1000000000000000 at 15 digits, which needs 16, so it too comes
    // out as 1E15.
    QTest::newRow("rounds up to 16 digits") << 999999999999999.9 << "1E15";
    QTest::newRow("large") << 1e20 << "1E20";
    QTest::newRow("large with fraction") << -1.5e20 << "-1.5E20";
    QTest::newRow("small") << 0.0001 << "0.0001";
    QTest::newRow("smaller") << 0.00001 << "0.00001";
    // 1e-15 still fits in 15 decimals as fixed text; 1.5e-15 would need 16, so the next row uses
    // exponent form.
    QTest::newRow("15 decimals") << 1e-15 << "0.000000000000001";
    QTest::newRow("16 decimals") << 1.5e-15 << "1.5E-15";
    QTest::newRow("tiny") << 2.5e-300 << "2.5E-300";
}

void TextTest::floatToText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(::floatToText(value), text);
    // What we write we read back (to 15 digits).
    const double back = ::textToFloat(text);
    // Read-back tolerance is relative, 1e-14 of the value; for 1/3 the 15-digit text differs by
    // about 3e-16, well inside 0.333e-14. Zero must read back exactly.
    QVERIFY2(value == 0 ? back == 0 : std::fabs(back - value) <= std::fabs(value) * 1e-14,
             qPrintable(text));
}

void TextTest::textToInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << "42" << true << 42;
    QTest::newRow("negative with blanks") << "  -7 " << true << -7;
    QTest::newRow("plus sign") << "+5" << true << 5;
    QTest::newRow("leading zeros") << "007" << true << 7;
    QTest::newRow("largest") << "2147483647" << true << 2147483647;
    // Built from a long long because 2147483648 does not fit in int, so negating an int literal
    // would not give the smallest value.
    QTest::newRow("smallest") << "-2147483648" << true << int(-2147483648LL);
    // One past either end of the int range is refused, not wrapped or clamped.
    QTest::newRow("too large") << "2147483648" << false << 0;
    QTest::newRow("too small") << "-2147483649" << false << 0;
    QTest::newRow("far too large") << "99999999999999999999999" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("blank") << "  " << false << 0;
    QTest::newRow("decimal") << "1.5" << false << 0;
    QTest::newRow("exponent") << "1e3" << false << 0;
    QTest::newRow("hex") << "0x10" << false << 0;
    QTest::newRow("grouping") << "1,000" << false << 0;
    QTest::newRow("sign apart") << "- 5" << false << 0;
    QTest::newRow("sign alone") << "-" << false << 0;
    QTest::newRow("letters") << "12abc" << false << 0;
    // Only ASCII digits count; full-width digits are refused.
    QTest::newRow("full-width") << QString::fromUtf8("１２") << false << 0;
}

void TextTest::textToInt()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, value);
    if (valid) {
        QCOMPARE(::textToInt(text), value);
        QCOMPARE(tryTextToInt(text), std::optional<int>(value));
        return;
    }
    QVERIFY(!tryTextToInt(text).has_value());
    try {
        ::textToInt(text);
        QFAIL("no error");
    } catch (const ConversionError &e) {
        QCOMPARE(e.message(), QStringLiteral("'%1' 不是有效的整数").arg(text));
    }
}

void TextTest::textToFloat_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("value");
    QTest::newRow("decimal") << "12.5" << true << 12.5;
    QTest::newRow("whole") << "200" << true << 200.0;
    // A point may stand at either end of the digits, but "." alone is refused below.
    QTest::newRow("point last") << "5." << true << 5.0;
    QTest::newRow("point first") << ".5" << true << 0.5;
    QTest::newRow("negative") << "-0.25" << true << -0.25;
    QTest::newRow("plus sign") << "+2" << true << 2.0;
    QTest::newRow("blanks around") << " 3.75\t" << true << 3.75;
    QTest::newRow("exponent") << "1e3" << true << 1000.0;
    QTest::newRow("signed exponent") << "1.5E-3" << true << 0.0015;
    QTest::newRow("our own large form") << "1E20" << true << 1e20;
    // Underflow quietly reads as zero, while overflow and the inf and nan spellings are refused.
    QTest::newRow("underflow is zero") << "1e-400" << true << 0.0;
    QTest::newRow("overflow") << "1e400" << false << 0.0;
    QTest::newRow("inf") << "inf" << false << 0.0;
    QTest::newRow("nan") << "nan" << false << 0.0;
    QTest::newRow("grouping") << "1,000.5" << false << 0.0;
    // The comma is refused despite the German default locale, so parsing does not follow the
    // locale.
    QTest::newRow("decimal comma") << "12,5" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("two points") << "1.2.3" << false << 0.0;
    QTest::newRow("trailing letters") << "12abc" << false << 0.0;
    QTest::newRow("point alone") << "." << false << 0.0;
    QTest::newRow("exponent alone") << "e5" << false << 0.0;
    QTest::newRow("exponent without digits") << "1e" << false << 0.0;
    QTest::newRow("hex") << "0x10" << false << 0.0;
}

void TextTest::textToFloat()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, value);
    if (valid) {
        QCOMPARE(::textToFloat(text), value);
        QCOMPARE(tryTextToFloat(text), std::optional<double>(value));
        return;
    }
    QVERIFY(!tryTextToFloat(text).has_value());
    try {
        ::textToFloat(text);
        QFAIL("no error");
    } catch (const ConversionError &e) {
        QCOMPARE(e.message(), QStringLiteral("'%1' 不是有效的数值").arg(text));
    }
}

void TextTest::valueToFloat_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("number");
    // Null variants and empty text read as 0, while a single blank is refused, unlike the empty
    // string.
    QTest::newRow("null") << QVariant() << true << 0.0;
    QTest::newRow("typed null") << QVariant(QMetaType(QMetaType::Double)) << true << 0.0;
    QTest::newRow("integer") << QVariant(qint64(7)) << true << 7.0;
    QTest::newRow("double") << QVariant(12.5) << true << 12.5;
    QTest::newRow("number text") << QVariant("3.25") << true << 3.25;
    QTest::newRow("empty text") << QVariant("") << true << 0.0;
    QTest::newRow("other text") << QVariant("abc") << false << 0.0;
    QTest::newRow("blank text") << QVariant(" ") << false << 0.0;
}

void TextTest::valueToFloat()
{
    QFETCH(QVariant, value);
    QFETCH(bool, valid);
    QFETCH(double, number);
    if (valid) {
        QCOMPARE(::valueToFloat(value), number);
        return;
    }
    try {
        ::valueToFloat(value);
        QFAIL("no error");
    } catch (const ConversionError &e) {
        // The message quotes the variant through toString(), so text rows show their own text.
        QCOMPARE(e.message(), QStringLiteral("'%1' 不是有效的数值").arg(value.toString()));
    }
}

void TextTest::gbkRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    // A null string maps to an empty byte array and back.
    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("ascii") << "server_name=127.0.0.1" << QByteArray("server_name=127.0.0.1");
    QTest::newRow("chinese") << QString::fromUtf8("中文测试abc")
                             << QByteArray::fromHex("d6d0cec4b2e2cad4616263");
    QTest::newRow("yes") << QString::fromUtf8("是") << QByteArray::fromHex("cac7");
    QTest::newRow("euro of code page 936") << QString::fromUtf8("€") << QByteArray("\x80");
}

void TextTest::gbkRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    // ok is preset to the wrong answer before each call, so the check only passes if the function
    // writes it.
    bool ok = false;
    QCOMPARE(encodeGbk(text, &ok), bytes);
    QVERIFY(ok);
    ok = false;
    QCOMPARE(decodeGbk(bytes, &ok), text);
    QVERIFY(ok);
}

void TextTest::gbkRefusesWhatItCannotHold()
{
    // Preset to true here, so each failing call must clear ok itself.
    bool ok = true;
    // The first two characters are encodable, yet the one emoji outside GBK makes the whole call
    // report failure.
    encodeGbk(QString::fromUtf8("公司😀"), &ok);
    QVERIFY(!ok);
    ok = true;
    encodeGbk(QString(QChar(0xD800)), &ok); // a lone surrogate
    QVERIFY(!ok);

    ok = true;
    decodeGbk(QByteArray("\x81\x20", 2), &ok); // lead byte with an impossible trail byte
    QVERIFY(!ok);
    ok = true;
    decodeGbk(QByteArray("ab\xd6", 3), &ok); // cut off after a lead byte
    QVERIFY(!ok);
}

void TextTest::gb18030()
{
    // GB18030, unlike GBK, must carry the emoji that GBK refuses above.
    const QString text = QString::fromUtf8("货物😀€");
    bool ok = false;
    const QByteArray bytes = encodeGb18030(text, &ok);
    QVERIFY(ok);
    QCOMPARE(bytes, QByteArray::fromHex("bbf5ceef9439fc36a2e3"));
    QCOMPARE(decodeGb18030(bytes, &ok), text);
    QVERIFY(ok);

    // Same impossible trail byte as the GBK case, also refused by the GB18030 decoder.
    ok = true;
    decodeGb18030(QByteArray("\x81\x20", 2), &ok);
    QVERIFY(!ok);
}

void TextTest::unicodeIsStrict_data()
{
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text"); // what reads back; empty for bytes that are refused
    // The encoding is stored as int to match the column type and cast back in unicodeIsStrict.
    const auto row
        = [](const char *name,
             QStringConverter::Encoding encoding,
             QByteArray bytes,
             const QString &text) { QTest::newRow(name) << int(encoding) << bytes << text; };
    row("UTF-8", QStringConverter::Utf8, "\xE5\x85\xAC\xE5\x8F\xB8", "公司");
    // The caller decides what a mark means, so it is not swallowed.
    row("UTF-8 mark kept",
        QStringConverter::Utf8,
        "\xEF\xBB\xBF"
        "a",
        QChar(0xFEFF) + QString("a"));
    // A multi-byte sequence cut short is refused rather than replaced.
    row("UTF-8 cut off", QStringConverter::Utf8, "\xE5\x85", "");
    row("GBK is not UTF-8", QStringConverter::Utf8, "\xD6\xD0", "");
    row("UTF-16 LE", QStringConverter::Utf16LE, QByteArray("\x6C\x51\xF8\x53", 4), "公司");
    row("UTF-16 BE", QStringConverter::Utf16BE, QByteArray("\x51\x6C\x53\xF8", 4), "公司");
    row("UTF-16 pair", QStringConverter::Utf16LE, QByteArray("\x3D\xD8\x00\xDE", 4), "😀");
    // Three bytes cannot form whole UTF-16 units, so the input is refused.
    row("UTF-16 odd byte", QStringConverter::Utf16LE, QByteArray("a\0b", 3), "");
    row("UTF-16 lone surrogate", QStringConverter::Utf16LE, QByteArray("\x3D\xD8", 2), "");
    row("UTF-16 low surrogate first",
        QStringConverter::Utf16BE,
        QByteArray("\xDE\x00\xD8\x3D", 4),
        "");
}

void TextTest::unicodeIsStrict()
{
    QFETCH(int, encoding);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const auto converter = QStringConverter::Encoding(encoding);
    // ok is preset to the opposite of the expected result: true for refused rows, whose text is
    // empty, false otherwise.
    bool ok = text.isEmpty();
    const QString read = decodeUnicode(converter, bytes, &ok);
    QCOMPARE(ok, !text.isEmpty());
    // Refused rows stop here; what decodeUnicode returned on failure is not checked.
    if (!ok)
        return;
    QCOMPARE(read, text);
    ok = false;
    // Encoding the decoded text must give back the exact bytes, including the kept mark in the
    // "UTF-8 mark kept" row.
    QCOMPARE(encodeUnicode(converter, text, &ok), bytes);
    QVERIFY(ok);
}

// Runs the suite with a QCoreApplication only, so no GUI is needed.
QTEST_GUILESS_MAIN(TextTest)
#include "tst_text.moc"
