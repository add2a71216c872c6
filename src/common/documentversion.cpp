/*
 * Keeps a version number on each stored document's header row so that two workstations cannot
 * overwrite each other's saves. An editor records the version on opening (openedVersion) or starts
 * a new row at 1 (bindFirstVersion). Each save first calls takeNextVersion, whose single update
 * succeeds only while the row still holds the opened version. Other writers call moveVersion so
 * that an editor's next save fails. readVersion reads back who saved last and when, for the
 * refusal message.
 */
#include "common/documentversion.h"

#include "platform/sql/connection.h"
#include "platform/sql/query.h"

namespace {

// found stays false for iid 0 or a missing row, leaving version 0 and an empty name and time.
struct StoredVersion
{
    bool found = false;
    qint64 version = 0;
    QString savedBy;
    QDateTime savedAt;
};

StoredVersion readVersion(Connection &business, const QString &table, qint64 iid)
{
    StoredVersion stored;
    if (iid == 0)
        return stored;
    Query q(&business, QStringLiteral("readVersion"));
    q.setSql(QStringLiteral("select row_version,saved_by,saved_at from ") + table
             + QStringLiteral(" where iid= :iid "));
    q.setInt(QStringLiteral("iid"), iid);
    q.open();
    if (!q.isEmpty()) {
        stored.found = true;
        stored.version = q.toInt(QStringLiteral("row_version"));
        stored.savedBy = q.text(QStringLiteral("saved_by"));
        stored.savedAt = q.toDateTime(QStringLiteral("saved_at"));
    }
    q.close();
    return stored;
}

// Who saved the row and when, to the second as the message shows it.
void bindSavedStamp(Query &q, const QString &operatorName)
{
    q.setText(QStringLiteral("saved_by"), operatorName);
    const QDateTime now = QDateTime::currentDateTime();
    // Milliseconds are cut off: 10:15:30.742 is stored as 10:15:30.000.
    q.setDateTime(QStringLiteral("saved_at"), now.addMSecs(-now.time().msec()));
}

// The statement that moves the header rows `condition` selects one version on, stamped with the
// operator and the time.
void prepareVersionMove(Query &q,
                        const QString &table,
                        const QString &condition,
                        const QString &operatorName)
{
    // coalesce makes a null version count as 0, and the compare in takeNextVersion reads null the
    // same way, so such a row opened as 0 compares equal and moves to 1.
    q.setSql(QStringLiteral("update ") + table
             + QStringLiteral(" set row_version=coalesce(row_version,0)+1,saved_by= :saved_by,"
                              "saved_at= :saved_at where ")
             + condition);
    bindSavedStamp(q, operatorName);
}

} // namespace

OpenedVersion openedVersion(Connection &business, const QString &table, qint64 iid)
{
    return {iid, readVersion(business, table, iid).version};
}

QString reopenFromListAdvice()
{
    return QStringLiteral("请关闭本窗口，在列表中重新查询后再处理。");
}

QString documentChangedText(const QString &documentKind,
                            const QString &number,
                            const QString &savedBy,
                            const QDateTime &savedAt,
                            bool deleted,
                            const QString &whatToDo)
{
    // Only the parts the row holds go in the parentheses; with no name and no valid time the
    // parentheses are left out.
    QString text = documentKind + QStringLiteral("“") + number + QStringLiteral("”");
    if (deleted) {
        text += QStringLiteral("在本窗口打开后已被其他工作站删除，本次保存没有写入。");
    } else {
        text += QStringLiteral("在本窗口打开后已被其他工作站修改并保存");
        QStringList who;
        if (!savedBy.isEmpty())
            who << QStringLiteral("操作员：") + savedBy;
        if (savedAt.isValid())
            who << QStringLiteral("时间：")
                       + savedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!who.isEmpty())
            text += QStringLiteral("（") + who.join(QStringLiteral("，")) + QStringLiteral("）");
        text += QStringLiteral("，本次保存没有写入，以免覆盖对方的修改。");
    }
    return text + whatToDo;
}

qint64 takeNextVersion(Connection &business,
                       const QString &table,
                       const OpenedVersion &opened,
                       const QString &operatorName,
                       const QString &documentKind,
                       const QString &number,
                       const QString &whatToDo)
{
    // One statement compares and moves the version, so two saves in overlapping turns cannot
    // both find the version they opened.
    Query q(&business, QStringLiteral("takeNextVersion"));
    prepareVersionMove(
        q, table, QStringLiteral("iid= :iid and coalesce(row_version,0)= :version "), operatorName);
    q.setInt(QStringLiteral("iid"), opened.iid);
    q.setInt(QStringLiteral("version"), opened.version);
    // One changed row means the version still matched: opened {iid 7, version 3} returns 4. Zero
    // rows means another save moved it or the row is gone.
    if (q.execute() == 1)
        return opened.version + 1;

    // Read after the failed update, so the message names the save that got in first; a row no
    // longer found is reported as deleted.
    const StoredVersion stored = readVersion(business, table, opened.iid);
    throw DocumentChanged(documentChangedText(
        documentKind, number, stored.savedBy, stored.savedAt, !stored.found, whatToDo));
}

void moveVersion(Connection &business,
                 const QString &table,
                 const QString &numberColumn,
                 const QString &number,
                 const QString &operatorName)
{
    Query q(&business, QStringLiteral("moveVersion"));
    // Every header row whose number column holds the number moves on.
    prepareVersionMove(q, table, numberColumn + QStringLiteral("= :number "), operatorName);
    q.setText(QStringLiteral("number"), number);
    q.execute();
}

qint64 bindFirstVersion(Query &insert, const QString &operatorName)
{
    const qint64 first = 1;
    insert.setInt(QStringLiteral("row_version"), first);
    bindSavedStamp(insert, operatorName);
    return first;
}
