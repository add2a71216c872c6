#pragma once

// What the logistics-bill list and line query tests share: stored bills written straight into
// the business tables, as a save would have left them, reads of their lines, and a screen shown
// over a seeded database.

#include "common/datepicker.h"
#include "common/listscreen.h"
#include "logisticsfixture.h"
#include "platform/sql/query.h"
#include "support/queries.h"
#include "support/testenv.h"
#include "support/windows.h"

#include <QCalendarWidget>
#include <QDate>
#include <QStringList>
#include <QVector>
#include <memory>

namespace listtest {

struct StoredLine
{
    QString spmc = QStringLiteral("螺丝");
    double sl = 1, xfje = 0, tfje = 0, hfje = 0, dsje = 0;
    QString fhr = QStringLiteral("华东机械厂");
    QString shr = QStringLiteral("华南商行");
    QString dzmc = QStringLiteral("广州");
    QString sfdyld = QStringLiteral("否");
    bool sfxz = false;
    bool noConsignee = false; // shr stored as NULL
};

struct StoredBill
{
    QString ddbh;
    QDate drq;
    QString zdmc = QStringLiteral("北京站");
    QString khbh = QStringLiteral("赵师傅");
    QString khmc = QStringLiteral("京A12345");
    QString sgdh;
    QString bzsm;
    QVector<StoredLine> lines;
};

struct Sums
{
    double sl = 0, yfje = 0, dsje = 0;
};

// The lines of a bill, after any it already has; returns their sums.
inline Sums storeLines(const StoredBill &bill)
{
    Connection *server = &dbhouse->adoacccon;
    Query line(server, QStringLiteral("storeLine"));
    Sums sums;
    for (const StoredLine &given : bill.lines) {
        line.setSql(QStringLiteral(
            "insert into dd_ckmxb(ddbh,sgdh,khbh,khmc,lxdh,spbh,spmc,sl,zl,xfje,tfje,hfje,yfje,"
            "dsje,hjje,fhr,fhrdh,shr,shrdh,dzmc,zzmc,bzsm,czy,drq,zdmc,sfdyld,sfxz,zdjh) "
            "values(:ddbh,:sgdh,:khbh,:khmc,:lxdh,:spbh,:spmc,:sl,:zl,:xfje,:tfje,:hfje,:yfje,"
            ":dsje,:hjje,:fhr,:fhrdh,:shr,:shrdh,:dzmc,:zzmc,:bzsm,:czy,:drq,:zdmc,:sfdyld,:sfxz,"
            ":zdjh)"));
        const double freight = given.xfje + given.tfje + given.hfje;
        line.setText(QStringLiteral("ddbh"), bill.ddbh);
        line.setText(QStringLiteral("sgdh"), bill.sgdh);
        line.setText(QStringLiteral("khbh"), bill.khbh);
        line.setText(QStringLiteral("khmc"), bill.khmc);
        line.setText(QStringLiteral("lxdh"), QStringLiteral("13800000001"));
        line.setText(QStringLiteral("spbh"), QStringLiteral("M6"));
        line.setText(QStringLiteral("spmc"), given.spmc);
        line.setFloat(QStringLiteral("sl"), given.sl);
        line.setFloat(QStringLiteral("zl"), 0);
        line.setFloat(QStringLiteral("xfje"), given.xfje);
        line.setFloat(QStringLiteral("tfje"), given.tfje);
        line.setFloat(QStringLiteral("hfje"), given.hfje);
        line.setFloat(QStringLiteral("yfje"), freight);
        line.setFloat(QStringLiteral("dsje"), given.dsje);
        line.setFloat(QStringLiteral("hjje"), freight + given.dsje);
        line.setText(QStringLiteral("fhr"), given.fhr);
        line.setText(QStringLiteral("fhrdh"), QStringLiteral("021-1"));
        if (given.noConsignee)
            line.setNull(QStringLiteral("shr"));
        else
            line.setText(QStringLiteral("shr"), given.shr);
        line.setText(QStringLiteral("shrdh"), QStringLiteral("020-3"));
        line.setText(QStringLiteral("dzmc"), given.dzmc);
        line.setText(QStringLiteral("zzmc"), QString());
        line.setText(QStringLiteral("bzsm"), QString());
        line.setText(QStringLiteral("czy"), QStringLiteral("张三"));
        line.setDate(QStringLiteral("drq"), bill.drq);
        line.setText(QStringLiteral("zdmc"), bill.zdmc);
        line.setText(QStringLiteral("sfdyld"), given.sfdyld);
        line.setBool(QStringLiteral("sfxz"), given.sfxz);
        line.setText(QStringLiteral("zdjh"), QString());
        line.execute();
        sums.sl += given.sl;
        sums.yfje += freight;
        sums.dsje += given.dsje;
    }
    return sums;
}

// Header and lines in one go; the header's totals are the sums of the lines.
inline void store(const StoredBill &bill)
{
    const Sums sums = storeLines(bill);
    Query header(&dbhouse->adoacccon, QStringLiteral("storeHeader"));
    header.setSql(QStringLiteral(
        "insert into dd_ckhzb(ddbh,khbh,khmc,khdz,pyzjh,lxdh,sl,zl,dsje,yfje,drq,czy,bzsm,sfxz,"
        "sgdh,zdmc) values(:ddbh,:khbh,:khmc,:khdz,:pyzjh,:lxdh,:sl,:zl,:dsje,:yfje,:drq,:czy,"
        ":bzsm,:sfxz,:sgdh,:zdmc)"));
    header.setText(QStringLiteral("ddbh"), bill.ddbh);
    header.setText(QStringLiteral("khbh"), bill.khbh);
    header.setText(QStringLiteral("khmc"), bill.khmc);
    header.setText(QStringLiteral("khdz"), QString());
    header.setText(QStringLiteral("pyzjh"), QString());
    header.setText(QStringLiteral("lxdh"), QStringLiteral("13800000001"));
    header.setFloat(QStringLiteral("sl"), sums.sl);
    header.setFloat(QStringLiteral("zl"), 0);
    header.setFloat(QStringLiteral("dsje"), sums.dsje);
    header.setFloat(QStringLiteral("yfje"), sums.yfje);
    header.setDate(QStringLiteral("drq"), bill.drq);
    header.setText(QStringLiteral("czy"), QStringLiteral("张三"));
    header.setText(QStringLiteral("bzsm"), bill.bzsm);
    header.setBool(QStringLiteral("sfxz"), false);
    header.setText(QStringLiteral("sgdh"), bill.sgdh);
    header.setText(QStringLiteral("zdmc"), bill.zdmc);
    header.execute();
}

inline std::unique_ptr<Query> rows(const QString &sql, const QString &ddbh = QString())
{
    auto q = std::make_unique<Query>(&dbhouse->adoacccon, QStringLiteral("check"));
    q->setSql(sql);
    if (!ddbh.isNull())
        q->setText(QStringLiteral("ddbh"), ddbh);
    q->open();
    return q;
}

// One field of the stored lines of a bill, in iid order.
inline QStringList lineField(const QString &ddbh, const QString &field)
{
    return fieldTexts(
        *rows(QStringLiteral("select * from dd_ckmxb where ddbh = :ddbh order by iid"), ddbh),
        field);
}

// The date picker's answer: the day chosen, then OK.
inline FakePrompter::DialogHandler pickDay(const QDate &day)
{
    return [day](QDialog *d) {
        static_cast<TBrDateForm *>(d)->Calendar->setSelectedDate(day);
        return int(ui::mrOk);
    };
}

// One test's world: an operator of a station, master data with the dispatch stations 北京站 and
// 上海站, and the screen once it is opened.
struct ScreenFixture
{
    ScreenFixture(Engine engine, const QString &station, ListScreen::Description (*description)())
        : env(engine)
        , describe(description)
    {
        logisticstest::logIn(station);
        logisticstest::seedMasterData(env);
        env.exec("insert into x_bzfsb (bzfs) values ('北京站')");
        env.exec("insert into x_bzfsb (bzfs) values ('上海站')");
    }

    // Shows the screen, which runs its query, as the active window.
    ListScreen &open()
    {
        screen = std::make_unique<ListScreen>(describe());
        showActive(screen.get());
        return *screen;
    }

    TestEnvironment env;
    FakePrompter fake;
    ListScreen::Description (*describe)();
    std::unique_ptr<ListScreen> screen;
};

} // namespace listtest
