/*
 * Compares what a list screen's lookup picker offers for a text with what the lookup dialog's own
 * search finds for it. The fake prompter is scripted to read the rows from the picker's dialog and
 * then close it.
 */
#include "support/listlookups.h"

#include "common/listscreen.h"
#include "common/lookupdialog.h"
#include "platform/sql/query.h"
#include "platform/ui/pickerbutton.h"
#include "platform/ui/prompter.h"
#include "support/fakeprompter.h"
#include "support/queries.h"

#include <QLineEdit>
#include <QPushButton>

LookupRows offeredAndFound(ListScreen &screen,
                           FakePrompter &fake,
                           const QString &box,
                           const QString &picker,
                           LookupDialog &dialog,
                           const QString &field,
                           const QString &text)
{
    LookupRows rows;
    dialog.Edit1->setText(text);
    dialog.searchButton->click();
    rows.found = fieldTexts(*dialog.query(), field);
    // The search's query is closed before the picker runs the same lookup.
    dialog.query()->close();

    // Where the dialog finds nothing the picker must not open it either: an unscripted dialog
    // fails the test.
    if (!rows.found.isEmpty())
        fake.onDialog([&rows, field](QDialog *d) {
            rows.offered = fieldTexts(*qobject_cast<LookupDialog *>(d)->query(), field);
            // Answering mrNo leaves the lookup without picking a row, so the box keeps the typed
            // text.
            return int(ui::mrNo);
        });
    screen.edit(box)->setText(text);
    screen.edit(box)->setFocus();
    screen.picker(picker)->run();
    return rows;
}
