/*
 * Tests PinyinInitials, which replaces each hanzi with the capital initial letter of its reading.
 * It drops blanks and tabs and keeps every other character, including Latin letters in their own
 * case, punctuation and characters outside the BMP. A second test walks every two-byte GBK code,
 * decodes it, and requires pinyin::initialOf to give a letter for nearly every unified ideograph
 * it reaches.
 */
#include "platform/pinyin/pinyin.h"
#include "platform/pinyin/pinyintable.h"
#include "platform/text/gbk.h"

#include <QTest>

class TestPinyin : public QObject
{
    Q_OBJECT
private slots:
    void initials_data();
    void initials();
    void everyGbkHanziHasALetter();
};

void TestPinyin::initials_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("initials");

    // Common words of the trade.
    QTest::newRow("station") << "北京"
                             << "BJ";
    QTest::newRow("city") << "上海浦东"
                          << "SHPD";
    QTest::newRow("goods") << "电脑配件"
                           << "DNPJ";
    QTest::newRow("person") << "王小明"
                            << "WXM";
    QTest::newRow("company") << "物流有限公司"
                             << "WLYXGS";
    QTest::newRow("level-2 hanzi") << "鄞州"
                                   << "YZ";
    // Hanzi outside GB2312 still get a letter, and so do traditional forms.
    QTest::newRow("beyond GB2312") << "堃"
                                   << "K";
    QTest::newRow("traditional form") << "貨運"
                                      << "HY";

    // Polyphones: the GB2312 level-1 order decides.
    QTest::newRow("长沙") << "长沙"
                          << "CS";
    QTest::newRow("厦门") << "厦门"
                          << "XM";
    QTest::newRow("长城") << "长城"
                          << "CC";
    // 重 is filed under zhong in that order.
    QTest::newRow("重庆") << "重庆"
                          << "ZQ";

    // Compatibility ideographs read as their unified forms.
    QTest::newRow("compatibility 郎") << QString(QChar(0xF92C)) << "L";
    QTest::newRow("compatibility 凉") << QString(QChar(0xF979)) << "L";

    // Everything else is kept.
    QTest::newRow("plate") << "京A12345"
                           << "JA12345";
    QTest::newRow("lower case kept") << "粤b-88"
                                     << "Yb-88";
    QTest::newRow("signs kept") << "钢管(Φ20)#"
                                << "GG(Φ20)#";
    QTest::newRow("Chinese punctuation kept") << "北京，上海"
                                              << "BJ，SH";
    QTest::newRow("blanks dropped") << " 北京 西站\t"
                                    << "BJXZ";
    // 〇 gets no letter and is kept as it stands, while the hanzi around it are converted.
    QTest::newRow("hanzi without reading kept") << "二〇二六"
                                                << "E〇EL";
    QTest::newRow("empty") << ""
                           << "";
    // A character outside the BMP is a surrogate pair in QString, and it must come through whole,
    // not split or replaced.
    QTest::newRow("outside the BMP kept")
        << QString::fromUcs4(U"A\U00020000B") << QString::fromUcs4(U"A\U00020000B");
}

void TestPinyin::initials()
{
    QFETCH(QString, text);
    QFETCH(QString, initials);
    QCOMPARE(PinyinInitials(text), initials);
}

void TestPinyin::everyGbkHanziHasALetter()
{
    // Every double-byte code of GBK that decodes to a unified ideograph has its letter, apart
    // from the few with no Mandarin reading at all (unit characters).
    int checked = 0;
    QStringList missing;
    // Lead bytes 0x81–0xFE and trail bytes 0x40–0xFE without 0x7F cover every two-byte GBK code.
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F)
                continue;
            bool ok = false;
            const QString decoded
                = decodeGbk(QByteArray().append(char(lead)).append(char(trail)), &ok);
            // Codes the decoder rejects, or that decode to something other than one UTF-16 unit,
            // are not hanzi of the range and are skipped.
            if (!ok || decoded.size() != 1)
                continue;
            const char16_t cp = decoded.at(0).unicode();
            // Only 0x4E00–0x9FA5 is checked; compatibility and extension blocks fall outside it.
            if (cp < 0x4E00 || cp > 0x9FA5)
                continue;
            ++checked;
            const char letter = pinyin::initialOf(cp);
            if (letter < 'A' || letter > 'Z')
                missing.append(QString::number(cp, 16));
        }
    }
    // 20902 is the size of the range 0x4E00–0x9FA5, so the decoder reaches that many ideographs of
    // it.
    QCOMPARE(checked, 20902);
    // Up to ten characters without a reading are allowed; if the limit is passed, their hex code
    // points are printed.
    QVERIFY2(missing.size() <= 10, qPrintable(missing.join(' ')));
}

QTEST_MAIN(TestPinyin)
#include "tst_pinyin.moc"
