#pragma once

#include <QStringList>

class FakePrompter;
class ListScreen;
class LookupDialog;

// What a list box's lookup offers for a text, beside what the same lookup's own "查询" finds.
struct LookupRows
{
    QStringList offered; // by the box's picker; none when it found nothing and said so
    QStringList found;   // by the dialog's search button, in `dialog`
};

// Searches `dialog` for `text` with its own button (its query is closed again), then types the
// text into the box and runs its picker, leaving the lookup with 取消; both as the rows' `field`.
LookupRows offeredAndFound(ListScreen &screen,
                           FakePrompter &fake,
                           const QString &box,
                           const QString &picker,
                           LookupDialog &dialog,
                           const QString &field,
                           const QString &text);
