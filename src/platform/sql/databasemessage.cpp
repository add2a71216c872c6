/*
 * Builds the one shape of database failure text the clerk reads: a lead, optional advice, then in
 * parentheses the database's own words or, when it gave none, a description of what this thread
 * was doing. Thread-local pointers hold the outermost named operation and the outermost running
 * statement; DatabaseActivity and RunningStatement set them for their own lifetime, and current()
 * reads them only when a message needs them. A table-name map, published once through an atomic
 * pointer, turns table identifiers into the clerk's words for describeStatement.
 */
#include "platform/sql/databasemessage.h"

#include <QRegularExpression>
#include <QSqlError>
#include <atomic>

namespace {

// The map is owned by whoever called nameTablesInMessages; the release store and acquire load let
// any thread read it once it is published. While it is null, every table gets the fallback name.
std::atomic<const QHash<QString, QString> *> tableNames{nullptr};

// The innermost scopes know nothing the outermost did not: only the first one sets these.
thread_local const QString *namedActivity = nullptr;
// At most one of these two is set at a time: each RunningStatement constructor backs off when
// either is already set.
thread_local const QStringList *runningLines = nullptr;
thread_local const QString *runningText = nullptr;

// The lookup is lowercased, so "X_TYB" and "x_tyb" find the same name; an empty or unknown table
// falls back to the generic word.
QString tableName(const QString &table)
{
    const QHash<QString, QString> *names = tableNames.load(std::memory_order_acquire);
    const QString name = names ? names->value(table.toLower()) : QString();
    return name.isEmpty() ? QStringLiteral("数据") : name;
}

// The table a statement's verb works on: the word after `after` (or the first one after the
// verb when `after` is empty).
QString tableAfter(const QString &statement, const QString &after)
{
    // Built on each call because `after` varies. With "from": "SELECT a FROM \"x_tyb\" WHERE …"
    // captures x_tyb, the optional quote skipped; with `after` empty: "UPDATE x_tyb SET …"
    // captures the word after the verb. The first FROM in the text wins, even one inside a
    // subquery.
    const QRegularExpression pattern(
        (after.isEmpty() ? QStringLiteral("^\\W*\\w+\\s+") : QStringLiteral("\\b%1\\s+").arg(after))
            + QStringLiteral("\"?([A-Za-z_][A-Za-z0-9_]*)"),
        QRegularExpression::CaseInsensitiveOption);
    // No match yields an empty capture, which tableName turns into the fallback.
    return pattern.match(statement).captured(1);
}

} // namespace

QString databaseMessage(const QString &lead, const QString &advice, const QString &databaseText)
{
    QString text = lead;
    if (!advice.isEmpty())
        text += QLatin1Char('\n') + advice;
    // simplified() folds newlines and runs of spaces, keeping the database's words on the
    // parenthesised line; text that is only whitespace counts as none.
    const QString said = databaseText.simplified();
    return text
           + QStringLiteral("\n（%1）")
                 .arg(said.isEmpty() ? DatabaseActivity::current() + QStringLiteral("时出错")
                                     : said);
}

DatabaseError databaseError(const QString &lead,
                            const QString &advice,
                            const QString &databaseText,
                            const QString &code)
{
    return DatabaseError(
        databaseMessage(lead, advice, databaseText), code, databaseText.simplified());
}

QString databaseErrorText(const QSqlError &error)
{
    // Example: database text "relation x does not exist" with driver text "Unable to prepare"
    // gives "relation x does not exist (Unable to prepare)"; a driver text already contained in
    // the database text is not added again.
    QString text = error.databaseText().simplified();
    const QString driver = error.driverText().simplified();
    if (text.isEmpty())
        return driver;
    if (!driver.isEmpty() && !text.contains(driver))
        text += QStringLiteral(" (") + driver + QLatin1Char(')');
    return text;
}

DatabaseError statementError(const QSqlError &error)
{
    return statementError(databaseErrorText(error), error.nativeErrorCode());
}

DatabaseError statementError(const QString &databaseText, const QString &code)
{
    return databaseError(QStringLiteral("数据库报告出错，这一步没有完成。"),
                         QStringLiteral("请把这段文字告诉系统管理员。"),
                         databaseText,
                         code);
}

QString causeOf(const Error &error)
{
    // A DatabaseError the database reported gives back only its stored words, so one composed
    // message never ends up inside another's parentheses.
    const auto *database = dynamic_cast<const DatabaseError *>(&error);
    if (database && database->reportedByDatabase())
        return database->databaseText();
    return error.message().simplified();
}

void nameTablesInMessages(const QHash<QString, QString> *names)
{
    tableNames.store(names, std::memory_order_release);
}

QString describeStatement(const QString &statement)
{
    // Leading spaces and parentheses are skipped, so "(SELECT …) UNION …" reads as a select. A
    // WITH statement takes its table after its first FROM, which may sit inside the common table
    // expression.
    static const QRegularExpression firstWord(QStringLiteral("^[\\s(]*([A-Za-z]+)"));
    const QString verb = firstWord.match(statement).captured(1).toLower();
    if (verb == QLatin1String("select") || verb == QLatin1String("with"))
        return QStringLiteral("读取") + tableName(tableAfter(statement, QStringLiteral("from")));
    if (verb == QLatin1String("insert"))
        return QStringLiteral("保存") + tableName(tableAfter(statement, QStringLiteral("into")));
    if (verb == QLatin1String("update"))
        return QStringLiteral("保存") + tableName(tableAfter(statement, QString()));
    if (verb == QLatin1String("delete"))
        return QStringLiteral("删除") + tableName(tableAfter(statement, QStringLiteral("from")));
    if (verb == QLatin1String("begin") || verb == QLatin1String("savepoint")
        || verb == QLatin1String("lock"))
        return QStringLiteral("开始保存");
    if (verb == QLatin1String("commit") || verb == QLatin1String("release"))
        return QStringLiteral("完成保存");
    if (verb == QLatin1String("create") || verb == QLatin1String("alter")
        || verb == QLatin1String("drop"))
        return QStringLiteral("更新数据库结构");
    return QStringLiteral("操作数据库");
}

DatabaseActivity::DatabaseActivity(const QString &what)
    : m_what(what)
{
    // An outer activity already named in this thread stays; m_named stays false, so this
    // destructor leaves the outer name in place.
    if (namedActivity)
        return;
    namedActivity = &m_what;
    m_named = true;
}

DatabaseActivity::~DatabaseActivity()
{
    if (m_named)
        namedActivity = nullptr;
}

QString DatabaseActivity::current()
{
    if (namedActivity)
        return *namedActivity;
    // Lines are joined so a verb and its table on separate lines are still found.
    if (runningLines)
        return describeStatement(runningLines->join(QLatin1Char('\n')));
    if (runningText)
        return describeStatement(*runningText);
    return QStringLiteral("操作数据库");
}

RunningStatement::RunningStatement(const QStringList &lines)
{
    if (runningLines || runningText)
        return;
    runningLines = &lines;
    m_set = true;
}

RunningStatement::RunningStatement(const QString &statement)
{
    if (runningLines || runningText)
        return;
    runningText = &statement;
    m_set = true;
}

RunningStatement::~RunningStatement()
{
    if (!m_set)
        return;
    // Clearing both is enough, because only one of them was set, and by this object.
    runningLines = nullptr;
    runningText = nullptr;
}
