/*
 * Seeds the business database with waybills and dispatch notes through direct SQL, opens a
 * new-note editor ready for picking, and reads both databases so dispatch-note tests can assert on
 * them. logIn sets the process-wide operator globals, and EditorFixture calls it before it seeds
 * data and builds the editor. seedWaybills fills lookup rows and four waybills, which W1 to W4
 * name by number. serverValue and serverColumn open a fresh query on the business database for
 * each call, and localColumn does the same on the local one. statusFaults combines these reads to
 * cross-check goods status against stored notes and local scratch rows.
 */
#pragma once

// What the dispatch-note tests share: a logged-in operator, waybills and stored notes seeded
// straight into the tables, an editor on a new note, and reads of both databases.

#include "app/screens.h"
#include "data/dbhouse.h"
#include "data/schemainstaller.h"
#include "frame/commandregistry.h"
#include "frame/session.h"
#include "freight/dispatchprint.h"
#include "freight/dispatchsave.h"
#include "freight/formdctyd.h"
#include "freight/formfhdgl.h"
#include "freight/formxzfhd.h"
#include "platform/grid/datagrid.h"
#include "platform/report/reportpreview.h"
#include "platform/text/conversions.h"
#include "platform/ui/application.h"
#include "platform/ui/guard.h"
#include "settings/globalsettings.h"
#include "support/fakeprompter.h"
#include "support/queries.h"
#include "support/sqlverify.h"
#include "support/testenv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>
#include <memory>

namespace dispatchtest {

// The status texts that storeNote, seedWaybills and statusFaults compare with x_tyb.hwzt, so the
// tests and the queries match on the exact strings.
inline const QString inStock = QStringLiteral("在库");
inline const QString dispatched = QStringLiteral("已发货");

// Fills the current-operator globals and sets GlobalSettings->ss_qydy, so any code run afterwards
// sees a logged-in operator. EditorFixture calls it before it seeds data and creates the editor.
inline void logIn()
{
    CurrentOperatorCode = QStringLiteral("zs");
    CurrentOperatorId = QStringLiteral("07");
    CurrentOperatorName = QStringLiteral("张三");
    CurrentOperatorStation = QStringLiteral("所有");
    GlobalSettings->ss_qydy = QStringLiteral("否");
}

// Holds the fields a test varies per waybill, in aggregate-initialization order: djh, hwmc, shdw,
// shlxdh, then hwzt, drq, yfje and fhdh. Leaving fhdh out gives an empty note number, as
// seedWaybills does for its in-stock waybills.
struct Waybill
{
    QString djh, hwmc, shdw, shlxdh;
    QString hwzt = QStringLiteral("在库");
    QDate drq = QDate::currentDate();
    double yfje = 0;
    QString fhdh = {};
};

// Inserts one x_tyb row. Columns outside Waybill get fixed values, and hwbh is a fixed prefix plus
// the last character of djh, so TY250101070003 gets a hwbh ending in 3.
inline void addWaybill(const Waybill &w)
{
    Query q(&dbhouse->adoacccon, QStringLiteral("seedWaybill"));
    q.setSql(QStringLiteral(
        "insert into x_tyb (djh,drq,hwbh,hwmc,js,zl,tj,yfje,bzsm,sfxhd,yfcdf,shdw,shlxdh,fhdw,"
        "fhlxdh,jsfs,hwzt,fhdh) values (:djh,:drq,:hwbh,:hwmc,:js,:zl,:tj,:yfje,:bzsm,:sfxhd,"
        ":yfcdf,:shdw,:shlxdh,:fhdw,:fhlxdh,:jsfs,:hwzt,:fhdh)"));
    q.setText(QStringLiteral("djh"), w.djh);
    q.setDate(QStringLiteral("drq"), w.drq);
    q.setText(QStringLiteral("hwbh"), QStringLiteral("规格") + w.djh.right(1));
    q.setText(QStringLiteral("hwmc"), w.hwmc);
    q.setFloat(QStringLiteral("js"), 2);
    q.setFloat(QStringLiteral("zl"), 1.5);
    q.setFloat(QStringLiteral("tj"), 0.5);
    q.setFloat(QStringLiteral("yfje"), w.yfje);
    q.setText(QStringLiteral("bzsm"), QStringLiteral("轻放"));
    q.setText(QStringLiteral("sfxhd"), QStringLiteral("是"));
    q.setText(QStringLiteral("yfcdf"), QStringLiteral("收货方"));
    q.setText(QStringLiteral("shdw"), w.shdw);
    q.setText(QStringLiteral("shlxdh"), w.shlxdh);
    q.setText(QStringLiteral("fhdw"), QStringLiteral("华东机械厂"));
    q.setText(QStringLiteral("fhlxdh"), QStringLiteral("021-1"));
    q.setText(QStringLiteral("jsfs"), QStringLiteral("现付"));
    q.setText(QStringLiteral("hwzt"), w.hwzt);
    q.setText(QStringLiteral("fhdh"), w.fhdh);
    q.execute();
}

// A statement on the business database with its one optional parameter :p, opened.
inline std::unique_ptr<Query> openServer(const QString &sql, const QString &param)
{
    auto q = std::make_unique<Query>(&dbhouse->adoacccon, QStringLiteral("check"));
    q->setSql(sql);
    // A null param means the statement has no :p. An empty but non-null string is still bound.
    if (!param.isNull())
        q->setText(QStringLiteral("p"), param);
    q->open();
    return q;
}

// One value of the first row, or every value of one column.
inline QVariant serverValue(const QString &sql, const QString &field, const QString &param = {})
{
    const auto q = openServer(sql, param);
    // An empty result gives an invalid QVariant, so a caller's toString() yields an empty string
    // and toLongLong() yields 0 instead of failing.
    return q->isEmpty() ? QVariant() : q->value(field);
}

inline QStringList serverColumn(const QString &sql, const QString &field, const QString &param = {})
{
    const auto q = openServer(sql, param);
    QStringList values;
    for (q->first(); !q->eof(); q->next())
        values.append(q->text(field));
    return values;
}

// Walks the rows the same way serverColumn does, but on the local database dbhouse->bdado and with
// no parameter.
inline QStringList localColumn(const QString &sql, const QString &field)
{
    Query q(&dbhouse->bdado, QStringLiteral("checkLocal"));
    q.setSql(sql);
    q.open();
    QStringList values;
    for (q.first(); !q.eof(); q.next())
        values.append(q.text(field));
    return values;
}

inline int serverCount(const QString &table)
{
    // count(*) is aliased to n so that serverValue can read it by name, and the long long result
    // is narrowed to int.
    return int(
        serverValue(QStringLiteral("select count(*) as n from ") + table, QStringLiteral("n"))
            .toLongLong());
}

inline QString statusOf(const QString &waybill)
{
    // An unknown waybill yields an empty string rather than an error. The same holds for noteOf
    // and holderOf, which read other columns of the same row.
    return serverValue(QStringLiteral("select hwzt from x_tyb where djh= :p"),
                       QStringLiteral("hwzt"),
                       waybill)
        .toString();
}

inline QString noteOf(const QString &waybill)
{
    return serverValue(QStringLiteral("select fhdh from x_tyb where djh= :p"),
                       QStringLiteral("fhdh"),
                       waybill)
        .toString();
}

inline QString holderOf(const QString &waybill)
{
    return serverValue(QStringLiteral("select dispatch_holder from x_tyb where djh= :p"),
                       QStringLiteral("dispatch_holder"),
                       waybill)
        .toString();
}

inline QStringList notesCarrying(const QString &waybill)
{
    // Returns one entry per x_fhmxb row, ordered by djh, so a waybill carried by two notes shows
    // up twice.
    return serverColumn(QStringLiteral("select djh from x_fhmxb where tydjh= :p order by djh"),
                        QStringLiteral("djh"),
                        waybill);
}

// A second workstation's data module: its own local database beside the first one's, and its
// own connection to the same business database.
inline std::unique_ptr<Tdbhouse> openSecondWorkstation(TestEnvironment &env)
{
    // The second local file sits in the same dat folder under its own name. Both workstations
    // therefore share the server tables but keep separate local files, and the Local schema is
    // created before openLocalFile opens the file.
    const QString local = env.programFolder() + QStringLiteral("/dat/second.db");
    schema::createSqliteFile(local, schema::Database::Local);
    auto house = std::make_unique<Tdbhouse>();
    house->openLocalFile(local);
    house->openServer(env.serverName());
    return house;
}

// Four waybills: W1 and W3 in stock, W2 dispatched, W4 in stock but older than 180 days.
inline void seedWaybills(TestEnvironment &env)
{
    // The plate, driver and phone in the w_clxxb row, and the 广州 station, are the values
    // EditorFixture types into the editor.
    env.exec("insert into w_jsaddrb (jsaddr, bz) values ('广州', '到站')");
    env.exec("insert into w_jsaddrb (jsaddr, bz) values ('成都', '到站')");
    env.exec("insert into w_clxxb (cphm, czxm, lxdh, bzsm, cllx) values ('京A12345', '赵师傅', "
             "'13800000001', '老车', '厢式')");
    addWaybill({"TY250101070001", "螺丝", "华南商行", "020-3", inStock, daysAgo(3), 80});
    // W2 is seeded dispatched with fhdh FH250101070001 but no x_fhmxb row. With only this seeding,
    // statusFaults reports it as stranded unless the local scratch table holds a row for it.
    addWaybill({"TY250101070002",
                "轴承",
                "华南商行",
                "020-4",
                dispatched,
                daysAgo(2),
                60,
                "FH250101070001"});
    addWaybill({"TY250101070003", "钢管", "西北建材", "029-8", inStock, daysAgo(1), 40});
    addWaybill({"TY250101070004", "木箱", "东北粮库", "024-5", inStock, daysAgo(200), 30});
}

// These must stay equal to the djh values seedWaybills writes out separately.
inline const QString W1 = QStringLiteral("TY250101070001");
inline const QString W2 = QStringLiteral("TY250101070002");
inline const QString W3 = QStringLiteral("TY250101070003");
inline const QString W4 = QStringLiteral("TY250101070004");

// The editor on a new note with a plate and a station typed.
struct EditorFixture
{
    // env is declared first, so it exists before fake and before the constructor body runs.
    // Seeding precedes the editor, and BitBtn1Click runs before the header fields are typed.
    explicit EditorFixture(Engine engine)
        : env(engine)
    {
        logIn();
        seedWaybills(env);
        editor = std::make_unique<TFormxzfhd>();
        QVERIFY_SQL(editor->BitBtn1Click());
        editor->Edit3->setText(QStringLiteral("京A12345"));
        editor->Edit10->setText(QStringLiteral("赵师傅"));
        editor->Edit4->setText(QStringLiteral("13800000001"));
        editor->ComboBox4->setEditText(QStringLiteral("广州"));
    }

    // Returns an index into the editor's rowModel, at column 0 unless another column is given.
    QModelIndex cell(int row, int column = 0) const { return editor->rowModel->index(row, column); }

    // Picks the waybill into the row through the picker, searching with the text.
    void pick(int row, const QString &waybill, const QString &search = {})
    {
        // Selects the row first and optionally types the search text into its first cell. The
        // dialog handler is armed before the edit-button click because the picker opens during
        // that click. If the dialog is not a TFormdctyd, or the waybill cannot be located in
        // dbhouse->qwty, the handler answers mrNo without clicking. Otherwise it presses BitBtn1
        // and returns the picker's result.
        editor->DBGrid2->setCurrentIndex(cell(row));
        if (!search.isEmpty())
            editor->rowModel->setData(cell(row), search);
        fake.onDialog([waybill](QDialog *dialog) {
            auto *picker = qobject_cast<TFormdctyd *>(dialog);
            if (!picker || !dbhouse->qwty->locate(QStringLiteral("djh"), waybill, false))
                return int(ui::mrNo);
            picker->BitBtn1->click();
            return picker->result();
        });
        ui::guarded([this] { editor->DBGrid2EditButtonClick(); });
    }

    // The list's change command on the first stored note, into this editor.
    void openStoredNote()
    {
        // Re-points the shared qfhhz dataset at x_fhhzb ordered by djh, so the note with the
        // lowest number is current when loadStoredNote reads it. BitBtn1Click runs first, as in
        // the constructor.
        Query *notes = testDataset(QStringLiteral("qfhhz"));
        notes->setSql("select * from x_fhhzb order by djh");
        notes->open();
        QVERIFY_SQL(editor->BitBtn1Click());
        QVERIFY_SQL(editor->loadStoredNote(*notes));
    }

    // Another workstation holding the same stored note took the waybill's row off and saved:
    // the waybill is back in stock.
    void givenBackElsewhere(const QString &waybill)
    {
        // Does the other workstation's save in plain SQL. It deletes the waybill's x_fhmxb rows on
        // every note, then sets the waybill to 在库 with an empty fhdh. The same Query is reused,
        // and :w is rebound after each setSql.
        Query q(&dbhouse->adoacccon, QStringLiteral("elsewhere"));
        q.setSql(QStringLiteral("delete from x_fhmxb where tydjh= :w"));
        q.setText(QStringLiteral("w"), waybill);
        q.execute();
        q.setSql(QStringLiteral("update x_tyb set hwzt='在库', fhdh='' where djh= :w"));
        q.setText(QStringLiteral("w"), waybill);
        q.execute();
    }

    QString scratchValue(int row, const QString &field) const
    {
        // The row index follows the order of allRowsStatement. A row past the end gives an empty
        // string through QStringList::value.
        return localColumn(dispatchscratch::allRowsStatement(), field).value(row);
    }

    // Every close of the editor goes through its close-time save.
    bool closeEditor()
    {
        // The editor is shown so that the BitBtn3 click can hide it. A result of true means it
        // closed, and false means the close was refused and the editor stayed visible.
        editor->show();
        editor->BitBtn3->click();
        return !editor->isVisible();
    }

    TestEnvironment env;
    FakePrompter fake;
    std::unique_ptr<TFormxzfhd> editor;
};

inline void copyTemplate(const TestEnvironment &env)
{
    // The template is copied from the compile-time fixtures path into programFolder/report.
    // QFile::copy does not overwrite, so a second copy in the same environment fails the test.
    const QString shipped = QStringLiteral(QUENLOR_FIXTURES "/../../report/sdgck2.qrep");
    const QString folder = env.programFolder() + QStringLiteral("/report/");
    QDir().mkpath(folder);
    if (!QFile::copy(shipped, folder + QStringLiteral("sdgck2.qrep")))
        QTest::qFail("template not copied", __FILE__, __LINE__);
}

// A stored note with rows for the given waybills, written straight into the tables.
inline void storeNote(const QString &djh,
                      const QDate &drq,
                      const QString &cphm,
                      const QString &czxm,
                      const QString &lxdh,
                      double zxje,
                      const QStringList &waybills)
{
    Query q(&dbhouse->adoacccon, QStringLiteral("seedNote"));
    // kzhjje is bound to the same value as zxje, and thje, glje and qtje are zero, so a note with
    // zxje 50 stores kzhjje 50. toaddr is fixed to the station EditorFixture types.
    q.setSql(QStringLiteral("insert into x_fhhzb (djh,drq,toaddr,cphm,czxm,lxdh,zxje,thje,glje,"
                            "qtje,kzhjje,bzsm) values (:djh,:drq,'广州',:cphm,:czxm,:lxdh,:zxje,0,"
                            "0,0,:kz,'')"));
    q.setText(QStringLiteral("djh"), djh);
    q.setDate(QStringLiteral("drq"), drq);
    q.setText(QStringLiteral("cphm"), cphm);
    q.setText(QStringLiteral("czxm"), czxm);
    q.setText(QStringLiteral("lxdh"), lxdh);
    q.setFloat(QStringLiteral("zxje"), zxje);
    q.setFloat(QStringLiteral("kz"), zxje);
    q.execute();
    // Each waybill gets one x_fhmxb row copied from its x_tyb row, with its djh as tydjh, and is
    // then marked dispatched on this note. A waybill missing from x_tyb inserts and updates
    // nothing. Listing a waybill twice gives it two rows.
    for (const QString &waybill : waybills) {
        q.close();
        q.setSql(QStringLiteral("insert into x_fhmxb (djh,drq,hwmc,yfje,tydjh) select :djh,drq,"
                                "hwmc,yfje,djh from x_tyb where djh= :w"));
        q.setText(QStringLiteral("djh"), djh);
        q.setText(QStringLiteral("w"), waybill);
        q.execute();
        q.close();
        q.setSql(QStringLiteral("update x_tyb set hwzt= :s, fhdh= :djh where djh= :w"));
        q.setText(QStringLiteral("s"), dispatched);
        q.setText(QStringLiteral("djh"), djh);
        q.setText(QStringLiteral("w"), waybill);
        q.execute();
    }
}

// Where the goods status and the notes disagree: a waybill "已发货" that neither the stored note
// in its fhdh nor a scratch row of that note carries, a stored row whose waybill is not
// "已发货" on that note, or a waybill on two stored notes. Empty while the status tells the
// truth.
inline QStringList statusFaults()
{
    QStringList faults;
    // The first check finds waybills on more than one distinct stored note, leaving out rows whose
    // tydjh equals djh. Each one is reported as "W on N notes".
    const auto twice = openServer(
        QStringLiteral("select tydjh,count(distinct djh) as n from x_fhmxb where tydjh<>djh "
                       "group by tydjh having count(distinct djh)>1 order by tydjh"),
        QString());
    for (twice->first(); !twice->eof(); twice->next())
        faults.append(
            QStringLiteral("%1 on %2 notes")
                .arg(twice->text(QStringLiteral("tydjh")), twice->text(QStringLiteral("n"))));
    // The second check requires each dispatched waybill to be carried by the note in its fhdh,
    // either in x_fhmxb (matched ignoring case) or in the local x_fhmxbls scratch table under that
    // note.
    const auto dispatchedWaybills = openServer(
        QStringLiteral("select djh,fhdh from x_tyb where hwzt= :p order by djh"), dispatched);
    for (dispatchedWaybills->first(); !dispatchedWaybills->eof(); dispatchedWaybills->next()) {
        const QString waybill = dispatchedWaybills->text(QStringLiteral("djh"));
        const QString note = dispatchedWaybills->text(QStringLiteral("fhdh"));
        const bool stored = serverColumn(QStringLiteral("select djh from x_fhmxb where tydjh= :p"),
                                         QStringLiteral("djh"),
                                         waybill)
                                .contains(note, Qt::CaseInsensitive);
        // The scratch count is read from dbhouse->bdado. With W2 seeded and nothing stored, stored
        // is false and the count is 0, which gives "stranded TY250101070002 on FH250101070001".
        Query scratch(&dbhouse->bdado, QStringLiteral("checkLocal"));
        scratch.setSql(
            QStringLiteral("select count(*) as n from x_fhmxbls where tydjh= :w and djh= :n"));
        scratch.setText(QStringLiteral("w"), waybill);
        scratch.setText(QStringLiteral("n"), note);
        scratch.open();
        if (!stored && scratch.toInt(QStringLiteral("n")) == 0)
            faults.append(QStringLiteral("stranded %1 on %2").arg(waybill, note));
    }
    // The third check flags each stored row whose waybill is not dispatched, or whose fhdh differs
    // from the row's note ignoring case. The inner join skips rows whose waybill is missing from
    // x_tyb.
    const auto storedRows = openServer(
        QStringLiteral("select r.djh,r.tydjh,w.hwzt,w.fhdh from x_fhmxb r join x_tyb w "
                       "on w.djh=r.tydjh order by r.djh"),
        QString());
    for (storedRows->first(); !storedRows->eof(); storedRows->next()) {
        if (storedRows->text(QStringLiteral("hwzt")) != dispatched
            || storedRows->text(QStringLiteral("fhdh"))
                       .compare(storedRows->text(QStringLiteral("djh")), Qt::CaseInsensitive)
                   != 0)
            faults.append(QStringLiteral("%1 carries %2, which is %3 on %4")
                              .arg(storedRows->text(QStringLiteral("djh")),
                                   storedRows->text(QStringLiteral("tydjh")),
                                   storedRows->text(QStringLiteral("hwzt")),
                                   storedRows->text(QStringLiteral("fhdh"))));
    }
    return faults;
}

} // namespace dispatchtest
