#pragma once

// What the waybill tests share: a logged-in operator, a little master data, an editor on a new
// waybill, stored waybills and receipts, and reads of both databases.

#include "data/dbhouse.h"
#include "frame/session.h"
#include "freight/formxztyd.h"
#include "freight/waybillsave.h"
#include "platform/error.h"
#include "settings/globalsettings.h"
#include "support/fakeprompter.h"
#include "support/queries.h"
#include "support/sqlverify.h"
#include "support/testenv.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

namespace waybilltest {

inline void logIn()
{
    CurrentOperatorCode = QStringLiteral("zs");
    CurrentOperatorId = QStringLiteral("07");
    CurrentOperatorName = QStringLiteral("张三");
    CurrentOperatorStation = QStringLiteral("北京站");
}

inline void seedMasterData(TestEnvironment &env)
{
    env.exec("insert into w_jsaddrb (jsaddr, bz) values ('广州', '到站')");
    env.exec("insert into w_jsaddrb (jsaddr, bz) values ('成都', '到站')");
    env.exec("insert into w_jsaddrb (jsaddr, bz) values ('天津', '发站')");
    env.exec("insert into x_bzfsb (bzfs) values ('纸箱')");
    env.exec("insert into x_cxmcb (cxmc) values ('厢式')");
    env.exec("insert into x_jsfsb (jsfs) values ('现付')");
    env.exec("insert into x_jsfsb (jsfs) values ('月付')");
    env.exec("insert into x_jjfsb (jjfs) values ('自提')");
    env.exec("insert into w_clxxb (cphm, czxm, lxdh, bzsm, cllx) values ('京A12345', '赵师傅', "
             "'13800000001', '老车', '自有')");
    env.exec("insert into x_dwmcb (bz, dwmc, lxdh, addr, bzsm) values ('收货单位', '华南商行', "
             "'020-3', '广州天河路1号', '老客户')");
    env.exec("insert into x_hwmcb (hwmc, xhgg, pyzjh) values ('螺丝', 'M6', 'LS')");
}

// The number the editor draws today as the n-th waybill of operator 07.
inline QString waybillNumber(int serial)
{
    return QStringLiteral("TY") + QDate::currentDate().toString(QStringLiteral("yyMMdd"))
           + QStringLiteral("07") + QStringLiteral("%1").arg(serial, 4, 10, QLatin1Char('0'));
}

inline std::unique_ptr<Query> server(const QString &sql, const Values &values = {})
{
    return rowsOn(dbhouse->adoacccon, sql, values);
}

inline int count(const QString &sql, const Values &values = {})
{
    return int(server(sql, values)->toInt(QStringLiteral("n")));
}

// A stored waybill as another screen or workstation left it.
struct StoredRow
{
    QString djh;
    QDate drq = QDate::currentDate();
    QString shdw = QStringLiteral("华南商行");
    QString fhdw = QStringLiteral("华东机械厂");
    double yfje = 100;
    QString jsfs = QStringLiteral("现付");
    QString hwzt = QStringLiteral("在库");
    QString czy = QStringLiteral("李四");
};

inline void storeRow(const StoredRow &row)
{
    execOn(dbhouse->adoacccon,
           QStringLiteral("insert into x_tyb(djh,sgdjh,drq,toaddr,shdw,fhdw,hwmc,yfje,yfje1,jsfs,"
                          "hwzt,fhdh,czy,sfsh,ysfs,js) values(:djh,:sgdjh,:drq,'广州',:shdw,:fhdw,"
                          "'螺丝',:yfje,:yfje1,:jsfs,:hwzt,'FH1',:czy,'否','铁路',3)"),
           {{"djh", row.djh},
            {"sgdjh", QStringLiteral("手-") + row.djh},
            {"drq", row.drq},
            {"shdw", row.shdw},
            {"fhdw", row.fhdw},
            {"yfje", row.yfje},
            {"yfje1", row.yfje},
            {"jsfs", row.jsfs},
            {"hwzt", row.hwzt},
            {"czy", row.czy}});
}

// A waybill stored by storeRow as another workstation's clerk saves it again, with the
// consignee's name changed to "别人改的收货人".
inline Waybill consigneeChanged(const QString &djh, double freight)
{
    Waybill w;
    w.djh = djh;
    w.sgdjh = QStringLiteral("手-") + djh;
    w.drq = QDate::currentDate();
    w.toaddr = QStringLiteral("广州");
    w.shdw = QStringLiteral("别人改的收货人");
    w.hwmc = QStringLiteral("螺丝");
    w.yfje = w.yfje1 = Money::rounded(freight);
    return w;
}

inline void addReceipt(const QString &zddh, const QString &qkdh, double hkje)
{
    execOn(dbhouse->adoacccon,
           QStringLiteral("insert into dd_hkb(zddh,qkdh,hkje) values(:zddh,:qkdh,:hkje)"),
           {{"zddh", zddh}, {"qkdh", qkdh}, {"hkje", hkje}});
}

// Puts the shipped waybill template into the test's program folder.
inline void installTemplate(const TestEnvironment &env)
{
    const QString folder = env.programFolder() + QStringLiteral("/report/");
    QDir().mkpath(folder);
    const QString shipped = QStringLiteral(QUENLOR_FIXTURES "/../../report/sttz_tyd.qrep");
    if (!QFile::copy(shipped, folder + QStringLiteral("sttz_tyd.qrep")))
        QTest::qFail("template not copied", __FILE__, __LINE__);
}

// One test's world: an operator, master data, both databases and an editor on a new waybill
// whose print-on-save box is cleared.
struct EditorFixture
{
    explicit EditorFixture(Engine engine)
        : env(engine)
    {
        logIn();
        seedMasterData(env);
        GlobalSettings->ss_qydy = QStringLiteral("否");
        editor = std::make_unique<TFormxztyd>();
        editor->BitBtn1Click();
        editor->show();
    }

    // The boxes of a complete waybill: goods line 1, consignee, plate, freight 1000.
    void fillWaybill()
    {
        editor->cbfzmc->setEditText(QStringLiteral("天津"));
        editor->ComboBox4->setEditText(QStringLiteral("广州"));
        editor->Edit3->setText(QStringLiteral("华南商行"));
        editor->Edit4->setText(QStringLiteral("020-9"));
        editor->Edit13->setText(QStringLiteral("广州新址"));
        editor->Edit18->setText(QStringLiteral("京A12345"));
        editor->Edit19->setText(QStringLiteral("赵师傅"));
        editor->Edit20->setText(QStringLiteral("13900000009"));
        editor->Edit8->setText(QStringLiteral("螺丝"));
        editor->Edit7->setText(QStringLiteral("M6"));
        editor->Edit9->setText(QStringLiteral("3"));
        editor->Edit17->setText(QStringLiteral("1000"));
        editor->ComboBox7->setEditText(QStringLiteral("月付"));
        editor->Memo1->setPlainText(QStringLiteral("轻放"));
    }

    // Opens a waybill stored by storeRow, as the list's "修改/重打印" does.
    void openStored(const QString &djh)
    {
        storeRow({djh});
        editor->BitBtn1->hide();
        editor->loadWaybill(*server(QStringLiteral("select * from x_tyb where djh = :djh"),
                                    {{QStringLiteral("djh"), djh}}));
    }

    TestEnvironment env;
    FakePrompter fake;
    std::unique_ptr<TFormxztyd> editor;
};

} // namespace waybilltest
