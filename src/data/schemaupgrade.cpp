#include "data/schemaupgrade.h"

#include "data/sqlscript.h"
#include "platform/sql/databasemessage.h"
#include "platform/sql/query.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>

namespace schema {
namespace {

using sqltext::Token;

// A definition's tokens and the text, without comments, they were read from.
struct Tokens
{
    explicit Tokens(const QString &definition)
        : text(sqltext::withoutComments(definition))
        , list(sqltext::tokenize(text))
    {
    }

    bool is(qsizetype i, QLatin1String word) const
    {
        return i < list.size() && list.at(i).word == word;
    }
    bool isGroup(qsizetype i) const { return i < list.size() && list.at(i).group; }
    // From token `from` up to token `to`, as written.
    QString span(qsizetype from, qsizetype to) const
    {
        if (from >= to)
            return {};
        return text.mid(list.at(from).start, list.at(to - 1).end - list.at(from).start);
    }

    QString text;
    QVector<Token> list;
};

// The parts of a table's body between the commas that separate its columns and constraints;
// commas inside parentheses (numeric(15,2)) or quotes do not count, and comments are left out.
QStringList splitDefinitions(const QString &body)
{
    const Tokens tokens(body);
    QStringList parts;
    qsizetype from = 0;
    for (qsizetype i = 0; i <= tokens.list.size(); ++i) {
        if (i < tokens.list.size() && tokens.list.at(i).text != QLatin1String(","))
            continue;
        if (const QString part = tokens.span(from, i); !part.isEmpty())
            parts.append(part);
        from = i + 1;
    }
    return parts;
}

// Names as the catalogs list them, to compare with what the catalogs hold (all in lower case).
QString catalogName(const QString &name)
{
    if (name.size() > 1 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        return name.mid(1, name.size() - 2)
            .replace(QLatin1String("\"\""), QLatin1String("\""))
            .toLower();
    return name.toLower();
}

// One past a name at token i, maybe with its schema (public.p).
qsizetype pastName(const Tokens &t, qsizetype i)
{
    ++i;
    while (i + 1 < t.list.size() && t.list.at(i).text == QLatin1String("."))
        i += 2;
    return i;
}

// One past what may follow a constraint: whether and when it is checked, and NO INHERIT.
qsizetype pastAttributes(const Tokens &t, qsizetype i)
{
    for (;;) {
        if (t.is(i, QLatin1String("DEFERRABLE")) || t.is(i, QLatin1String("ENFORCED")))
            i += 1;
        else if (t.is(i, QLatin1String("NOT"))
                 && (t.is(i + 1, QLatin1String("DEFERRABLE"))
                     || t.is(i + 1, QLatin1String("ENFORCED"))))
            i += 2;
        else if ((t.is(i, QLatin1String("INITIALLY")) && i + 1 < t.list.size())
                 || (t.is(i, QLatin1String("NO")) && t.is(i + 1, QLatin1String("INHERIT"))))
            i += 2;
        else
            return i;
    }
}

// One past the index a key or an exclusion makes: INCLUDE (…), WITH (…), USING INDEX TABLESPACE.
qsizetype pastIndexParameters(const Tokens &t, qsizetype i)
{
    for (;;) {
        if ((t.is(i, QLatin1String("INCLUDE")) || t.is(i, QLatin1String("WITH")))
            && t.isGroup(i + 1))
            i += 2;
        else if (t.is(i, QLatin1String("USING")) && t.is(i + 1, QLatin1String("INDEX"))
                 && t.is(i + 2, QLatin1String("TABLESPACE")))
            i = pastName(t, i + 3);
        else
            return i;
    }
}

// One past REFERENCES at token i with its table, columns, MATCH and actions.
qsizetype pastReferences(const Tokens &t, qsizetype i)
{
    i = pastName(t, i + 1);
    if (t.isGroup(i))
        ++i;
    if (t.is(i, QLatin1String("MATCH")))
        i += 2;
    while (t.is(i, QLatin1String("ON"))
           && (t.is(i + 1, QLatin1String("DELETE")) || t.is(i + 1, QLatin1String("UPDATE")))) {
        i += 2;
        if (t.is(i, QLatin1String("NO")) || t.is(i, QLatin1String("SET"))) {
            i += 2; // NO ACTION, SET NULL, SET DEFAULT, maybe with their columns
            if (t.isGroup(i))
                ++i;
        } else {
            ++i; // RESTRICT, CASCADE
        }
    }
    return i;
}

struct ReadConstraint
{
    QString definition; // as the table takes it on its own; empty for one that lives only in its
                        // column (NOT NULL, NULL, DEFAULT, …)
    qsizetype end = 0;  // one past its last token
};

// The constraint whose kind is token i, declared by `column` (empty: by the table). It ends where
// its own grammar ends: what follows (NOT NULL, DEFAULT, another constraint) is not part of it.
ReadConstraint readConstraint(const Tokens &t, qsizetype i, const QString &column)
{
    if (t.is(i, QLatin1String("CHECK"))) {
        const qsizetype end = pastAttributes(t, t.isGroup(i + 1) ? i + 2 : i + 1);
        return {t.span(i, end), end};
    }
    if (t.is(i, QLatin1String("REFERENCES"))) {
        const qsizetype end = pastAttributes(t, pastReferences(t, i));
        const QString definition = t.span(i, end);
        return {column.isEmpty() ? definition
                                 : QStringLiteral("FOREIGN KEY (%1) %2").arg(column, definition),
                end};
    }
    if (t.is(i, QLatin1String("FOREIGN")) && t.is(i + 1, QLatin1String("KEY"))) {
        qsizetype end = t.isGroup(i + 2) ? i + 3 : i + 2;
        if (t.is(end, QLatin1String("REFERENCES")))
            end = pastReferences(t, end);
        end = pastAttributes(t, end);
        return {t.span(i, end), end};
    }
    const bool unique = t.is(i, QLatin1String("UNIQUE"));
    if (unique || (t.is(i, QLatin1String("PRIMARY")) && t.is(i + 1, QLatin1String("KEY")))) {
        qsizetype keyEnd = unique ? i + 1 : i + 2;
        if (t.is(keyEnd, QLatin1String("NULLS"))) {
            keyEnd += t.is(keyEnd + 1, QLatin1String("NOT")) ? 3 : 2; // NULLS [NOT] DISTINCT
        }
        const bool columns = t.isGroup(keyEnd);
        const qsizetype end
            = pastAttributes(t, pastIndexParameters(t, columns ? keyEnd + 1 : keyEnd));
        if (column.isEmpty() || columns)
            return {t.span(i, end), end};
        // On a column its key words name no column: the table's form names it after them.
        QString definition = QStringLiteral("%1 (%2)").arg(t.span(i, keyEnd), column);
        if (keyEnd < end)
            definition += QLatin1Char(' ') + t.span(keyEnd, end);
        return {definition, end};
    }
    if (t.is(i, QLatin1String("EXCLUDE"))) {
        qsizetype end = t.is(i + 1, QLatin1String("USING")) ? i + 3 : i + 1;
        if (t.isGroup(end))
            ++end;
        end = pastIndexParameters(t, end);
        if (t.is(end, QLatin1String("WHERE")) && t.isGroup(end + 1))
            end += 2;
        end = pastAttributes(t, end);
        return {t.span(i, end), end};
    }
    return {QString(), i};
}

// The named constraints of a column's or the table's definition, as the table takes them.
QVector<ShippedConstraint> namedConstraints(const QString &definition, const QString &column)
{
    const Tokens t(definition);
    QVector<ShippedConstraint> found;
    for (qsizetype i = 0; i < t.list.size();) {
        if (!t.is(i, QLatin1String("CONSTRAINT")) || i + 2 >= t.list.size()) {
            ++i;
            continue;
        }
        const ReadConstraint read = readConstraint(t, i + 2, column);
        if (!read.definition.isEmpty())
            found.append({t.list.at(i + 1).text, read.definition, column});
        i = std::max(read.end, i + 2);
    }
    return found;
}

bool isCheck(const QString &definition)
{
    return definition.startsWith(QLatin1String("CHECK"), Qt::CaseInsensitive);
}

// The condition of a check: the parenthesised group after its word CHECK.
QString checkCondition(const QString &definition)
{
    const Tokens t(definition);
    for (qsizetype i = 0; i + 1 < t.list.size(); ++i) {
        if (t.is(i, QLatin1String("CHECK")) && t.isGroup(i + 1))
            return t.list.at(i + 1).text;
    }
    return {};
}

// The columns and named constraints between the parentheses of a CREATE TABLE.
void readTableBody(const QString &body, ShippedTable &table)
{
    static const QStringList tableConstraints{QStringLiteral("CONSTRAINT"),
                                              QStringLiteral("PRIMARY"),
                                              QStringLiteral("UNIQUE"),
                                              QStringLiteral("CHECK"),
                                              QStringLiteral("FOREIGN"),
                                              QStringLiteral("EXCLUDE")};
    for (const QString &part : splitDefinitions(body)) {
        const Tokens t(part);
        const Token &head = t.list.first();
        // One without a name comes with its table and cannot be told apart in a database.
        if (tableConstraints.contains(head.word)) {
            table.constraints += namedConstraints(part, QString());
            continue;
        }
        const ShippedColumn column{head.text, t.text.mid(head.end).trimmed()};
        table.columns.append(column);
        table.constraints += namedConstraints(column.declaration, column.name);
    }
}

// What a database lacks: the statements that add it, and per table the conditions of the checks
// those statements add to rows stored before.
struct Missing
{
    QStringList statements;
    QMap<QString, QStringList> checksOnStoredRows;
};

Missing findMissing(const ShippedSchema &shipped, const LiveSchema &live)
{
    if (!isOurs(tablesHeld(shipped, live)))
        return {};
    Missing missing;
    QStringList tables;
    QStringList columns;
    QStringList constraints;
    for (const ShippedTable &table : shipped.tables) {
        const auto present = live.columns.constFind(catalogName(table.name));
        if (present == live.columns.constEnd()) {
            tables.append(table.statement);
            continue;
        }
        QSet<QString> added;
        for (const ShippedColumn &column : table.columns) {
            if (present->contains(catalogName(column.name)))
                continue;
            columns.append(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                               .arg(table.name, column.name, column.declaration));
            added.insert(catalogName(column.name));
        }
        if (!live.takesConstraints)
            continue;
        const QSet<QString> held = live.constraints.value(catalogName(table.name));
        for (const ShippedConstraint &constraint : table.constraints) {
            // A new column brings its own, and there is no stored row it could break.
            if (held.contains(catalogName(constraint.name))
                || added.contains(catalogName(constraint.column)))
                continue;
            const bool bindsNewWritesOnly = isCheck(constraint.definition)
                                            || constraint.definition.startsWith(
                                                QLatin1String("FOREIGN"), Qt::CaseInsensitive);
            constraints.append(
                QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 %3%4")
                    .arg(table.name,
                         constraint.name,
                         constraint.definition,
                         bindsNewWritesOnly ? QStringLiteral(" NOT VALID") : QString()));
            if (isCheck(constraint.definition))
                missing.checksOnStoredRows[table.name].append(
                    checkCondition(constraint.definition));
        }
    }
    QStringList indexes;
    for (const ShippedIndex &index : shipped.indexes) {
        if (!live.indexes.contains(catalogName(index.name)))
            indexes.append(index.statement);
    }
    missing.statements = tables + columns + constraints + indexes;
    return missing;
}

// Per table, the rows that break one of the checks (NULL passes a check, as the engine has it).
QMap<QString, qint64> rowsOutside(Connection &connection, const QMap<QString, QStringList> &checks)
{
    QMap<QString, qint64> rows;
    for (auto it = checks.constBegin(); it != checks.constEnd(); ++it) {
        Query count(&connection, QStringLiteral("rowsoutsidechecks"));
        // The table and the conditions are the shipped script's own text.
        count.setSql(QStringLiteral("SELECT count(*) AS n FROM %1 WHERE NOT (%2)")
                         .arg(it.key(), it.value().join(QLatin1String(" AND "))));
        count.open();
        if (const qint64 n = count.toInt(QStringLiteral("n")); n > 0)
            rows.insert(it.key(), n);
    }
    return rows;
}

// Fills `names` from a query of two columns, tablename and name (which may be empty).
void readNames(Query &query, QHash<QString, QSet<QString>> &names)
{
    query.open();
    for (query.first(); !query.eof(); query.next()) {
        QSet<QString> &ofTable = names[query.text(QStringLiteral("tablename")).toLower()];
        if (const QString name = query.text(QStringLiteral("name")); !name.isEmpty())
            ofTable.insert(name.toLower());
    }
}

QString describe(const Connection &connection, Database database)
{
    const ConnectionParams &params = connection.params();
    const QString kind = database == Database::Local ? QStringLiteral("本工作站的数据库")
                                                     : QStringLiteral("业务数据库");
    if (params.engine == Engine::SQLite)
        return kind + QLatin1Char(' ') + QDir::toNativeSeparators(params.file);
    return QStringLiteral("%1 %2（服务器 %3，端口 %4）")
        .arg(kind, params.database, params.host)
        .arg(params.port);
}

// Reads what the database holds before anything is added. A failure here (a timeout, a server
// going away) is told as any other database failure: nothing was found missing, nothing was
// tried.
LiveSchema readShippedAgainst(Connection &connection)
{
    try {
        return readSchema(connection);
    } catch (const DatabaseError &e) {
        if (e.reportedByDatabase())
            throw UpgradeError(e.message(), e.code(), e.databaseText());
        throw UpgradeError(e.message(), e.code());
    }
}

// Runs the missing statements inside one turn, reading again once it is this start's turn:
// whatever a workstation starting at the same moment added meanwhile is not added twice.
UpgradeResult addMissing(Connection &connection, const ShippedSchema &shipped)
{
    Transaction transaction(connection);
    takeUpgradeTurn(connection);
    const Missing missing = findMissing(shipped, readSchema(connection));
    executeStatements(connection, missing.statements);
    UpgradeResult result{missing.statements, rowsOutside(connection, missing.checksOnStoredRows)};
    transaction.commit();
    return result;
}

} // namespace

ShippedSchema parseSchema(const QStringList &statements)
{
    static const QRegularExpression createTable(
        QStringLiteral(R"(^\s*CREATE\s+TABLE\s+(?:IF\s+NOT\s+EXISTS\s+)?)"
                       R"(("(?:[^"]|"")+"|[\w$]+)\s*\()"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression createIndex(
        QStringLiteral(R"(^\s*CREATE\s+(?:UNIQUE\s+)?INDEX\s+(?:IF\s+NOT\s+EXISTS\s+)?)"
                       R"(("(?:[^"]|"")+"|[\w$]+)\s+ON\s)"),
        QRegularExpression::CaseInsensitiveOption);
    ShippedSchema schema;
    for (const QString &statement : statements) {
        const Tokens t(statement);
        if (const QRegularExpressionMatch table = createTable.match(t.text); table.hasMatch()) {
            ShippedTable shippedTable{table.captured(1), statement, {}, {}};
            for (const Token &token : t.list) {
                if (token.group && token.start == table.capturedEnd() - 1) {
                    const bool closed = token.text.endsWith(QLatin1Char(')'));
                    readTableBody(token.text.mid(1, token.text.size() - (closed ? 2 : 1)),
                                  shippedTable);
                }
            }
            schema.tables.append(shippedTable);
        } else if (const QRegularExpressionMatch index = createIndex.match(t.text);
                   index.hasMatch()) {
            schema.indexes.append({index.captured(1), statement});
        }
    }
    return schema;
}

LiveSchema readSchema(Connection &connection)
{
    Query tables(&connection, QStringLiteral("schematables"));
    Query constraints(&connection, QStringLiteral("schemaconstraints"));
    Query indexes(&connection, QStringLiteral("schemaindexes"));
    LiveSchema live;
    if (connection.engine() == Engine::SQLite) {
        tables.setSql(
            QStringLiteral("SELECT m.name AS tablename, p.name AS name FROM sqlite_master AS m"
                           " JOIN pragma_table_info(m.name) AS p WHERE m.type = 'table'"
                           // The engine's own (sqlite_sequence) are no one's tables.
                           " AND m.name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
        indexes.setSql(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'"));
        live.takesConstraints = false;
    } else {
        tables.setSql(
            QStringLiteral("SELECT c.relname AS tablename, a.attname AS name FROM pg_class AS c"
                           " JOIN pg_namespace AS n ON n.oid = c.relnamespace"
                           " LEFT JOIN pg_attribute AS a ON a.attrelid = c.oid AND a.attnum > 0"
                           " AND NOT a.attisdropped"
                           " WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p')"));
        constraints.setSql(
            QStringLiteral("SELECT c.relname AS tablename, con.conname AS name"
                           " FROM pg_constraint AS con JOIN pg_class AS c ON c.oid = con.conrelid"
                           " JOIN pg_namespace AS n ON n.oid = c.relnamespace"
                           " WHERE n.nspname = current_schema()"));
        indexes.setSql(
            QStringLiteral("SELECT c.relname AS name FROM pg_class AS c"
                           " JOIN pg_namespace AS n ON n.oid = c.relnamespace"
                           " WHERE n.nspname = current_schema() AND c.relkind IN ('i', 'I')"));
        readNames(constraints, live.constraints);
    }
    readNames(tables, live.columns);
    indexes.open();
    for (indexes.first(); !indexes.eof(); indexes.next())
        live.indexes.insert(indexes.text(QStringLiteral("name")).toLower());
    return live;
}

TablesHeld tablesHeld(const ShippedSchema &shipped, const LiveSchema &live)
{
    TablesHeld held;
    QSet<QString> declared;
    for (const ShippedTable &table : shipped.tables) {
        const QString name = catalogName(table.name);
        declared.insert(name);
        const auto present = live.columns.constFind(name);
        if (present == live.columns.constEnd()) {
            held.missing.append(name);
            continue;
        }
        QSet<QString> columns;
        for (const ShippedColumn &column : table.columns)
            columns.insert(catalogName(column.name));
        if (columns.contains(*present)) {
            held.ours.append(name);
        } else {
            held.missing.append(name);
            held.others.append(name);
            QStringList undeclared = QSet<QString>(*present).subtract(columns).values();
            undeclared.sort();
            held.foreign.insert(name, undeclared);
        }
    }
    for (auto it = live.columns.keyBegin(); it != live.columns.keyEnd(); ++it) {
        if (!declared.contains(*it))
            held.others.append(*it);
    }
    held.ours.sort();
    held.missing.sort();
    held.others.sort();
    return held;
}

TablesHeld tablesHeld(Connection &connection, Database database)
{
    return tablesHeld(parseSchema(statements(connection.engine(), database)),
                      readShippedAgainst(connection));
}

bool isOurs(const TablesHeld &held)
{
    return !held.ours.isEmpty() && held.foreign.isEmpty();
}

QString notOursReason(const QString &name, const TablesHeld &held)
{
    if (held.foreign.isEmpty())
        return QStringLiteral("%1 中没有本程序的任何表，它不是 Quenlor 的数据库").arg(name);
    QStringList tables;
    for (auto it = held.foreign.constBegin(); it != held.foreign.constEnd(); ++it)
        tables.append(QStringLiteral("%1（有本程序没有的列 %2）")
                          .arg(it.key(), it.value().join(QStringLiteral("、"))));
    return QStringLiteral("%1 中的表 %2不是本程序的，它不是 Quenlor 的数据库")
        .arg(name, tables.join(QStringLiteral("、")));
}

TablesHeld claim(Connection &connection, Database database)
{
    const TablesHeld held = tablesHeld(connection, database);
    if (isOurs(held))
        connection.useWriteAheadLog();
    return held;
}

void requireOurs(Connection &connection, Database database)
{
    const TablesHeld held = claim(connection, database);
    if (isOurs(held))
        return;
    const Engine engine = connection.engine();
    const QString name = describe(connection, database);
    connection.close();
    QString advice;
    if (database == Database::Local)
        advice
            = QStringLiteral("请把这个文件移到别处，再用 quenlor-db init 建立本工作站的数据库。");
    else if (engine == Engine::SQLite)
        advice = QStringLiteral("请在设置文件 [Database] 部分的 sqlitefile= 中写 Quenlor 的业务"
                                "数据库文件（不写时为 dat/tolvdb.db）。");
    else
        advice
            = QStringLiteral("请在设置文件 [Database] 部分的 database= 中写 Quenlor 的数据库名。");
    throw NotOurDatabase(notOursReason(name, held)
                         + QStringLiteral("，程序没有使用它，也没有做任何改动。") + advice);
}

QStringList missingStatements(const ShippedSchema &shipped, const LiveSchema &live)
{
    return findMissing(shipped, live).statements;
}

void takeUpgradeTurn(Connection &connection)
{
    if (connection.engine() != Engine::PostgreSQL)
        return;
    // A workstation that keeps a table busy delays the start, but never freezes it.
    connection.executeRaw(QStringLiteral("SET LOCAL lock_timeout = '30s'"));
    // One fixed key: every upgrade of this database waits for the one before it.
    connection.executeRaw(QStringLiteral("SELECT pg_advisory_xact_lock(7164235, 1)"));
}

UpgradeResult upgrade(Connection &connection, Database database)
{
    return upgrade(connection, database, statements(connection.engine(), database));
}

UpgradeResult upgrade(Connection &connection, Database database, const QStringList &script)
{
    const ShippedSchema shipped = parseSchema(script);
    if (missingStatements(shipped, readShippedAgainst(connection)).isEmpty())
        return {};
    try {
        try {
            return addMissing(connection, shipped);
        } catch (const DatabaseError &) {
            // A workstation that added part of the same at the same moment without taking its
            // turn made a statement fail: a second turn reads again and adds what is still
            // missing, if anything.
            return addMissing(connection, shipped);
        }
    } catch (const DatabaseError &e) {
        throw UpgradeError(databaseMessage(describe(connection, database)
                                               + QStringLiteral(" 缺少本版本需要的表或列，程序补建"
                                                                "时出错，数据库没有改动。"),
                                           QStringLiteral("请把这段文字告诉系统管理员。"),
                                           causeOf(e)),
                           e.code());
    }
}

QString rowsOutsideChecksNotice(const Connection &connection,
                                Database database,
                                const UpgradeResult &result)
{
    if (result.rowsOutsideChecks.isEmpty())
        return {};
    QStringList lines{QStringLiteral("%1 已按本版本补上了对各栏内容的检查（如文字的长度）。"
                                     "早先版本保存的记录中，下列表里有不合这些检查的行：")
                          .arg(describe(connection, database))};
    for (auto it = result.rowsOutsideChecks.constBegin(); it != result.rowsOutsideChecks.constEnd();
         ++it)
        lines.append(QStringLiteral("    表 %1：%2 行").arg(it.key()).arg(it.value()));
    lines.append(QStringLiteral("这些记录保持原样，照常可以查看；修改其中一条时，须先把过长的内容"
                                "改短才能保存。"));
    return lines.join(QLatin1Char('\n'));
}

} // namespace schema
