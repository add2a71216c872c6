#pragma once

#include "platform/error.h"

#include <QDateTime>
#include <QString>

class Connection;
class Query;

// The header row of a stored document as an editor opened it: its identity and version. An
// editor of a new document holds iid 0.
struct OpenedVersion
{
    qint64 iid = 0;
    qint64 version = 0;
};

// Another workstation saved the document after this editor opened it (or deleted it): the save
// wrote nothing. The message says who saved it and when, where the row says so, and what the
// clerk can do.
class DocumentChanged : public Error
{
public:
    using Error::Error;
};

// The version of the header row `iid` of `table` as stored now; iid 0 (nothing stored) or a row
// that is gone gives {iid, 0}. `table` is a fixed name from the caller's code, never input.
OpenedVersion openedVersion(Connection &business, const QString &table, qint64 iid);

// Inside the caller's write turn, before anything else of the document is written: moves the
// header row `opened.iid` one version on and stamps the operator and time, provided it still
// holds `opened.version`. Otherwise throws DocumentChanged naming `documentKind` (e.g. "托运单")
// and `number`, and what `whatToDo` tells the clerk ("请关闭后重新打开再修改。"). Returns the new
// version, which the editor keeps for its next save.
qint64 takeNextVersion(Connection &business,
                       const QString &table,
                       const OpenedVersion &opened,
                       const QString &operatorName,
                       const QString &documentKind,
                       const QString &number,
                       const QString &whatToDo);

// For a write beside the editors' saves that changes what an editor's save would write back
// (a printed mark, a hand-typed row's return flag): inside the caller's transaction, moves the
// header row of `table` whose `numberColumn` holds `number` one version on and stamps the
// operator and time, so an editor that opened the earlier version is refused and its clerk
// reopens the document to see the change. A document without its header row moves nothing.
// `table` and `numberColumn` are fixed names from the caller's code, never input.
void moveVersion(Connection &business,
                 const QString &table,
                 const QString &numberColumn,
                 const QString &number,
                 const QString &operatorName);

// What an editor opened from a list tells its clerk to do after such a refusal: the list shows
// the document as it now stands (or no more).
QString reopenFromListAdvice();

// The message of DocumentChanged: exported so that a test or a screen can tell the text.
QString documentChangedText(const QString &documentKind,
                            const QString &number,
                            const QString &savedBy,
                            const QDateTime &savedAt,
                            bool deleted,
                            const QString &whatToDo);

// A new document's header insert names row_version, saved_by and saved_at among its columns and
// binds them here: the row starts at version 1, saved by the operator now. Returns that version,
// which the editor keeps for its next save.
qint64 bindFirstVersion(Query &insert, const QString &operatorName);
