#pragma once

// What the receipt, receivables and receipt-return tests share: an operator, waybills, dispatch
// rows and receipts written straight into the business tables, and reads back.

#include "data/dbhouse.h"
#include "frame/session.h"
#include "platform/sql/query.h"
#include "support/fakeprompter.h"
#include "support/queries.h"
#include "support/sqlverify.h"
#include "support/testenv.h"
#include "support/windows.h"

#include <QApplication>
#include <QDate>
#include <QInputMethodEvent>
#include <QStringList>
#include <QtTest>
#include <memory>

namespace accountstest {

inline void logIn()
{
    CurrentOperatorCode = QStringLiteral("zs");
    CurrentOperatorId = QStringLiteral("07");
    CurrentOperatorName = QStringLiteral("张三");
    CurrentOperatorStation = QStringLiteral("所有");
}

// Binds the values; a null text is bound as '' as the screens bind it (QVariant() stays NULL).
inline void bindAll(Query &q, const QVariantMap &values)
{
    for (auto it = values.begin(); it != values.end(); ++it) {
        const QVariant &value = it.value();
        if (value.typeId() == QMetaType::QString && value.toString().isNull())
            q.setText(it.key(), QString());
        else
            q.setValue(it.key(), value);
    }
}

// Runs one statement with bound values on the business database.
inline void run(const QString &sql, const QVariantMap &values = {})
{
    Query q(&dbhouse->adoacccon, QStringLiteral("accountstest"));
    q.setSql(sql);
    bindAll(q, values);
    q.execute();
}

// The rows of a statement, one text per row of the given field.
inline QStringList column(const QString &sql, const QString &field, const QVariantMap &values = {})
{
    Query q(&dbhouse->adoacccon, QStringLiteral("accountstest"));
    q.setSql(sql);
    bindAll(q, values);
    q.open();
    return columnTexts(q, field);
}

inline double number(const QString &sql, const QVariantMap &values = {})
{
    Query q(&dbhouse->adoacccon, QStringLiteral("accountstest"));
    q.setSql(sql);
    bindAll(q, values);
    q.open();
    return q.isEmpty() ? 0 : q.toFloat(q.fieldName(0));
}

struct Waybill
{
    QString djh;
    QDate drq = QDate::currentDate();
    QString fhdw = QStringLiteral("华东机械厂");
    QString shdw = QStringLiteral("华南商行");
    QString hwmc = QStringLiteral("螺丝");
    double yfje = 100, yfkje = 0, wfkje = 100;
    QString hwzt = QStringLiteral("在库");
};

inline void store(const Waybill &w)
{
    run(QStringLiteral("insert into x_tyb(djh,drq,fhdw,shdw,hwmc,yfje,yfkje,wfkje,hwzt) "
                       "values(:djh,:drq,:fhdw,:shdw,:hwmc,:yfje,:yfkje,:wfkje,:hwzt)"),
        {{"djh", w.djh},
         {"drq", w.drq},
         {"fhdw", w.fhdw},
         {"shdw", w.shdw},
         {"hwmc", w.hwmc},
         {"yfje", w.yfje},
         {"yfkje", w.yfkje},
         {"wfkje", w.wfkje},
         {"hwzt", w.hwzt}});
}

// Received and owed totals of a waybill as stored.
inline QPair<double, double> totals(const QString &djh)
{
    return {number(QStringLiteral("select yfkje from x_tyb where djh= :djh"), {{"djh", djh}}),
            number(QStringLiteral("select wfkje from x_tyb where djh= :djh"), {{"djh", djh}})};
}

inline void storeReceiptRow(const QString &zddh,
                            const QString &qkdh,
                            double hkje,
                            const QDate &djrq = QDate::currentDate(),
                            const QString &khmc = QStringLiteral("华东机械厂"),
                            const QString &khbh = QString())
{
    run(QStringLiteral("insert into dd_hkb(zddh,qkdh,hkje,djrq,khmc,khbh,bz) "
                       "values(:zddh,:qkdh,:hkje,:djrq,:khmc,:khbh,:bz)"),
        {{"zddh", zddh},
         {"qkdh", qkdh},
         {"hkje", hkje},
         {"djrq", djrq},
         {"khmc", khmc},
         {"khbh", khbh},
         {"bz", QStringLiteral("应收款")}});
}

// Types text as an input method commits it (Chinese cannot go through key clicks).
inline void commitText(QWidget *box, const QString &text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(box, &event);
}

// Shows the screen made from the arguments (a list screen from its description) and waits for it.
template<typename Screen, typename... Arguments>
std::unique_ptr<Screen> openScreen(Arguments &&...arguments)
{
    auto screen = std::make_unique<Screen>(std::forward<Arguments>(arguments)...);
    showActive(screen.get());
    return screen;
}

} // namespace accountstest
