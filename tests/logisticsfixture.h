/*
 * Sets up the world the logistics-bill tests run in. seedMasterData writes arrival stations,
 * vehicles, shipper and consignee units and goods through TestEnvironment, logIn sets the
 * session's operator globals, and EditorFixture combines them with a FakePrompter and a shown
 * TFormxzrk on a new bill. fillHeader and addLine type into the editor's boxes and press its
 * buttons as a user would. serverRows and serverCount read the business database (adoacccon), and
 * scratchRows reads the scratch table dd_rkmxbls (bdado). EditorFixture's members are destroyed in
 * reverse order, so the editor goes first while the fake prompter is still installed.
 */
#pragma once

// What the logistics-bill editor and save tests share: a logged-in operator, a little master
// data, an editor on a new bill, typing, and reads of both databases.

#include "data/dbhouse.h"
#include "frame/session.h"
#include "logistics/formxzrk.h"
#include "platform/error.h"
#include "support/fakeprompter.h"
#include "support/queries.h"
#include "support/sqlverify.h"
#include "support/testenv.h"
#include "support/windows.h"

#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

namespace logisticstest {

inline void seedMasterData(TestEnvironment &env)
{
    // The bz column marks each place's role: two arrival stations (到站), one transfer (中转站) and one
    // departure (发站).
    env.exec("insert into w_jsaddrb (jsaddr, bz) values ('广州', '到站')");
    env.exec("insert into w_jsaddrb (jsaddr, bz) values ('成都', '到站')");
    env.exec("insert into w_jsaddrb (jsaddr, bz) values ('武汉', '中转站')");
    env.exec("insert into w_jsaddrb (jsaddr, bz) values ('天津', '发站')");
    // The first vehicle's plate and driver match fillHeader's defaults, and the units 华东机械厂 and
    // 华南商行 below match Line's defaults, so a default header and line refer to stored master data.
    env.exec("insert into w_clxxb (cphm, czxm, lxdh) values ('京A12345', '赵师傅', '13800000001')");
    env.exec("insert into w_clxxb (cphm, czxm, lxdh) values ('沪B67890', '钱师傅', '13800000002')");
    env.exec("insert into w_clxxb (cphm, czxm, lxdh) values ('京C24680', '孙师傅', '13800000003')");
    env.exec("insert into x_dwmcb (bz, dwmc, lxdh, addr) values ('发货单位', '华东机械厂', "
             "'021-1', '上海')");
    env.exec("insert into x_dwmcb (bz, dwmc, lxdh, addr) values ('收货单位', '华南商行', '020-3', "
             "'广州天河路1号')");
    env.exec("insert into x_hwmcb (hwmc, xhgg, pyzjh) values ('螺丝', 'M6', 'LS')");
    env.exec("insert into x_hwmcb (hwmc, xhgg, pyzjh) values ('轴承', '6204', 'ZC')");
}

inline void logIn(const QString &station = QStringLiteral("北京站"))
{
    // The code, id and name are fixed; only the station varies between tests. The id 07 is the one
    // billNumber puts into each number.
    CurrentOperatorCode = QStringLiteral("zs");
    CurrentOperatorId = QStringLiteral("07");
    CurrentOperatorName = QStringLiteral("张三");
    CurrentOperatorStation = station;
}

// Types text as an input method commits it (Chinese cannot go through key clicks).
inline void commitText(QWidget *box, const QString &text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(box, &event);
}

inline void pressEnter(QWidget *widget)
{
    QTest::keyClick(widget, Qt::Key_Return);
}

// The number the editor draws today as the n-th bill of operator 07.
inline QString billNumber(int serial)
{
    // The number is "TY", today as yyMMdd, the operator id "07" and the serial padded with zeros
    // to four digits. For example, serial 3 ends in "070003", and serial 12 ends in "070012".
    return QStringLiteral("TY") + QDate::currentDate().toString(QStringLiteral("yyMMdd"))
           + QStringLiteral("07") + QStringLiteral("%1").arg(serial, 4, 10, QLatin1Char('0'));
}

struct Line
{
    QString spbh = QStringLiteral("M6");
    QString spmc = QStringLiteral("螺丝");
    // Numbers are kept as the text typed into the boxes; an empty string leaves its box empty.
    QString sl, zl, xfje, tfje, hfje, dsje;
    QString fhr = QStringLiteral("华东机械厂");
    QString shr = QStringLiteral("华南商行");
    QString dzmc = QStringLiteral("广州");
    QString bzsm;
};

// One test's world: an operator, master data, both databases and an editor on a new bill.
struct EditorFixture
{
    explicit EditorFixture(Engine engine, const QString &station = QStringLiteral("北京站"))
        : env(engine)
    {
        // The operator and master data are in place before the editor is made and shown.
        logIn(station);
        seedMasterData(env);
        editor = std::make_unique<TFormxzrk>();
        showActive(editor.get(), "editor");
        // The ini button puts the editor on a new bill before any test types into it.
        editor->ini->click();
    }

    void fillHeader(const QString &plate = QStringLiteral("京A12345"),
                    const QString &driver = QStringLiteral("赵师傅"))
    {
        editor->Edit3->setText(plate);
        editor->Edit21->setText(driver);
        editor->Edit16->setText(QStringLiteral("13800000001"));
        editor->Edit20->setText(QStringLiteral("整车"));
    }

    // Fills the line boxes and presses "输入完一行确定".
    void addLine(const Line &line = Line())
    {
        editor->Edit6->setText(line.spbh);
        editor->Edit7->setText(line.spmc);
        editor->Edit12->setText(line.sl);
        editor->Edit26->setText(line.zl);
        editor->Edit14->setText(line.xfje);
        editor->etfje->setText(line.tfje);
        editor->ehfje->setText(line.hfje);
        editor->Edit17->setText(line.dsje);
        editor->Edit22->setText(line.fhr);
        editor->Edit24->setText(line.shr);
        editor->cbdzmc->setEditText(line.dzmc);
        editor->Edit15->setText(line.bzsm);
        // BitBtn1 is the "输入完一行确定" button, which takes the typed line into the bill.
        editor->BitBtn1->click();
    }

    TestEnvironment env;
    FakePrompter fake;
    std::unique_ptr<TFormxzrk> editor;
};

// Reads of either database for the checks.
inline std::unique_ptr<Query> serverRows(const QString &sql)
{
    auto q = std::make_unique<Query>(&dbhouse->adoacccon, QStringLiteral("check"));
    q->setSql(sql);
    q->open();
    return q;
}

inline std::unique_ptr<Query> scratchRows(const QString &where = QString())
{
    auto q = std::make_unique<Query>(&dbhouse->bdado, QStringLiteral("check"));
    // `where` is pasted in as it stands, so it must start with "where" or be empty; rows come in
    // iid order.
    q->setSql(QStringLiteral("select * from dd_rkmxbls ") + where
              + QStringLiteral(" order by iid"));
    q->open();
    return q;
}

inline int serverCount(const QString &table, const QString &ddbh)
{
    auto q = std::make_unique<Query>(&dbhouse->adoacccon, QStringLiteral("count"));
    // The table name is pasted in, while the bill number is bound as :ddbh.
    q->setSql(QStringLiteral("select count(*) as n from ") + table
              + QStringLiteral(" where ddbh = :ddbh"));
    q->setText(QStringLiteral("ddbh"), ddbh);
    q->open();
    // The count is aliased n so that it can be read by name.
    return int(q->toInt(QStringLiteral("n")));
}

inline QStringList column(Query &q, const QString &field)
{
    return columnTexts(q, field);
}

} // namespace logisticstest
