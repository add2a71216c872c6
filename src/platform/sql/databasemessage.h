#pragma once

#include "platform/error.h"

#include <QHash>
#include <QString>
#include <QStringList>

class QSqlError;

// Every database failure the clerk reads has one shape, built here and nowhere else: what
// happened and what to do, in Chinese, first; last, on a line of its own in parentheses, the
// database's own words folded onto that one line, or, where it said nothing, what was being done
// ("（保存托运单时出错）").
QString databaseMessage(const QString &lead, const QString &advice, const QString &databaseText);
// A DatabaseError of that shape; it keeps the database's words for a caller that says more.
DatabaseError databaseError(const QString &lead,
                            const QString &advice,
                            const QString &databaseText,
                            const QString &code = QString());

// The database's own words for a failed statement, on one line; empty when it gave none.
QString databaseErrorText(const QSqlError &error);
// A statement the database refused for a reason of its own (a lost connection says more).
DatabaseError statementError(const QSqlError &error);
DatabaseError statementError(const QString &databaseText, const QString &code);
// What a failure said, for the parentheses of a message that says more: the database's words
// (maybe none) of an error it reported, otherwise the error's own message, on one line.
QString causeOf(const Error &error);

// The tables' names in the clerk's words ("x_tyb" → "托运单"), kept by the data module, which
// knows the tables; the platform names none. Set once at start; a table without a name is "数据".
void nameTablesInMessages(const QHash<QString, QString> *names);

// What a statement does, in the clerk's words, from its verb and its table: "读取托运单",
// "保存物流单", "删除站点", "开始保存".
QString describeStatement(const QString &statement);

// Names what the database is doing in this thread, for a message whose database said nothing.
// An operation may name itself at its entry ("保存收款记录"); otherwise the statement running
// names it by its verb and table. The outermost name stands: it is what the clerk asked for.
class DatabaseActivity
{
public:
    explicit DatabaseActivity(const QString &what);
    ~DatabaseActivity();
    DatabaseActivity(const DatabaseActivity &) = delete;
    DatabaseActivity &operator=(const DatabaseActivity &) = delete;

    // The named operation, else the statement running, else "操作数据库".
    static QString current();

private:
    QString m_what;
    bool m_named = false;
};

// A statement the SQL layer is running, named from its text only when a message needs it; the
// outermost one stands (a single write's own BEGIN is part of that write).
class RunningStatement
{
public:
    // The text must outlive the statement's run.
    explicit RunningStatement(const QStringList &lines);
    explicit RunningStatement(const QString &statement);
    ~RunningStatement();
    RunningStatement(const RunningStatement &) = delete;
    RunningStatement &operator=(const RunningStatement &) = delete;

private:
    bool m_set = false;
};
