/*
 * Builds named edit boxes and buttons, and runs the unit lookup. The lookup fills the shared qwty
 * query, then opens the chooser dialog only when the query found rows.
 */
#include "freight/waybillui.h"

#include "data/dbhouse.h"
#include "masterdata/lookups.h"

#include <QLineEdit>
#include <QPushButton>

namespace waybillui {

QLineEdit *newEdit(QWidget *parent, const QString &name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

QPushButton *newButton(QWidget *parent, const QString &name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

LookupResult
lookupUnit(QWidget *owner, bool consignee, const QStringList &statement, const QString &text)
{
    // UnitLookupKind is set before the query runs, so it already holds this lookup's kind when
    // TFormdcdwxx is shown.
    UnitLookupKind = consignee;
    Query *q = dbhouse->qwty;
    q->close();
    // The SQL is cleared before the lines are added, so no earlier statement stays on the shared
    // query.
    q->clearSql();
    for (const QString &line : statement)
        q->addSql(line);
    q->setText(QStringLiteral("dwmc"), contains(text));
    // The bz parameter limits the rows to one unit kind: "收货单位" for a consignee, otherwise "发货单位".
    q->setText(QStringLiteral("bz"),
               consignee ? QStringLiteral("收货单位") : QStringLiteral("发货单位"));
    q->open();
    // An empty result returns NoRows without showing the dialog.
    if (q->isEmpty())
        return LookupResult::NoRows;
    TFormdcdwxx dialog(owner);
    return dialog.choose() ? LookupResult::Chosen : LookupResult::Cancelled;
}

} // namespace waybillui
