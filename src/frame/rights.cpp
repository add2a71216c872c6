/*
 * Enables and disables main-menu actions from the operator's grant rows, matched by each action's
 * objectName. The reset and the apply walk only the menu bar's top actions and the actions of
 * their direct menus, so deeper submenus keep whatever state they had. Apply always resets first,
 * so an earlier operator's grants never linger.
 */
#include "frame/rights.h"

#include "data/dbhouse.h"
#include "frame/formmain.h"
#include "frame/menutable.h"
#include "frame/session.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

namespace {

void resetItem(QAction *action)
{
    // An action with no menu-table entry keeps its current state.
    if (const frame::MenuEntry *entry = frame::findMenuEntry(action->objectName().toUtf8()))
        action->setEnabled(entry->enabled);
}

} // namespace

void ResetOperatorRights(QMenuBar *menu)
{
    for (QAction *top : menu->actions()) {
        resetItem(top);
        if (QMenu *items = top->menu()) {
            for (QAction *item : items->actions())
                resetItem(item);
        }
    }
}

void ApplyOperatorRights(QMenuBar *menu, const QString &operatorCode)
{
    ResetOperatorRights(menu);
    Query grants(&dbhouse->adoacccon, QStringLiteral("grants"));
    grants.addSql(QStringLiteral("select * from yhqxb where loginuser=:tjq1"));
    grants.setText(QStringLiteral("tjq1"), operatorCode);
    grants.open();
    QSet<QString> granted;
    // Every grant row is read before the menu is touched; a name granted twice counts once in the
    // set.
    for (grants.first(); !grants.eof(); grants.next())
        granted.insert(grants.text(QStringLiteral("funcename")));
    const bool hasGrants = grants.recordCount() > 0;
    grants.close();
    if (!hasGrants)
        return;
    for (QAction *top : menu->actions()) {
        if (granted.contains(top->objectName()))
            top->setEnabled(true);
        if (QMenu *items = top->menu()) {
            for (QAction *item : items->actions())
                item->setEnabled(granted.contains(item->objectName()));
        }
    }
}

void ApplyOperatorRights()
{
    if (Formmain)
        ApplyOperatorRights(Formmain->MainMenu1, CurrentOperatorCode);
}
