#include "data/schemaupgrade.h"

#include "platform/sql/databasemessage.h"
#include "platform/sql/query.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>

namespace schema {
namespace {

// A definition without its comments (to the end of the line after --), and beside it the same
// text with everything inside quotes or parentheses blanked: what stands at the top level is
// searched for in the second and taken from the first at the same positions.
struct Scanned
{
    QString text;
    QString top;
};

Scanned scan(const QString &definition)
{
    Scanned scanned;
    int depth = 0;
    QChar quote;
    for (int i = 0; i < definition.size(); ++i) {
        const QChar c = definition.at(i);
        if (quote.isNull() && c == QLatin1Char('-')
            && QStringView(definition).mid(i, 2) == QLatin1String("--")) {
            const int end = definition.indexOf(QLatin1Char('\n'), i);
            i = (end < 0 ? int(definition.size()) : end) - 1; // the line break stays
            continue;
        }
        const bool wasInside = !quote.isNull() || depth > 0;
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        }
        scanned.text += c;
        scanned.top += wasInside || !quote.isNull() || depth > 0 ? QChar(QLatin1Char(' ')) : c;
    }
    return scanned;
}

// The parts of a table's body between the commas that separate its columns and constraints;
// commas inside parentheses (numeric(15,2)) or quotes do not count, and comments are left out.
QStringList splitDefinitions(const QString &body)
{
    const Scanned scanned = scan(body);
    QStringList parts;
    int start = 0;
    for (int i = 0; i <= scanned.top.size(); ++i) {
        if (i < scanned.top.size() && scanned.top.at(i) != QLatin1Char(','))
            continue;
        if (const QString part = scanned.text.mid(start, i - start).trimmed(); !part.isEmpty())
            parts.append(part);
        start = i + 1;
    }
    return parts;
}

// Names as the catalogs list them, to compare with what the catalogs hold (all in lower case).
QString catalogName(const QString &name)
{
    if (name.size() > 1 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        return name.mid(1, name.size() - 2).toLower();
    return name.toLower();
}

// The named constraints of a column's or the table's definition, name and what follows it: each
// runs from its word CONSTRAINT to the next one or to the end.
QVector<QPair<QString, QString>> namedConstraints(const QString &definition)
{
    static const QRegularExpression word(QStringLiteral(R"(\bconstraint\b)"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression named(QStringLiteral(R"(^CONSTRAINT\s+("[^"]+"|\w+)\s+(.*)$)"),
                                          QRegularExpression::CaseInsensitiveOption
                                              | QRegularExpression::DotMatchesEverythingOption);
    const Scanned scanned = scan(definition);
    QVector<qsizetype> starts;
    for (auto it = word.globalMatch(scanned.top); it.hasNext();)
        starts.append(it.next().capturedStart());
    starts.append(scanned.text.size());
    QVector<QPair<QString, QString>> constraints;
    for (qsizetype k = 0; k + 1 < starts.size(); ++k) {
        const QString part = scanned.text.mid(starts.at(k), starts.at(k + 1) - starts.at(k));
        if (const QRegularExpressionMatch match = named.match(part.trimmed()); match.hasMatch())
            constraints.append({match.captured(1), match.captured(2).trimmed()});
    }
    return constraints;
}

// A column's constraint as the table takes it on its own; empty for one that lives only in its
// column (NOT NULL, DEFAULT).
QString asTableConstraint(const QString &column, const QString &constraint)
{
    static const QRegularExpression kind(
        QStringLiteral(R"(^(CHECK|REFERENCES|UNIQUE|PRIMARY\s+KEY)\b(.*)$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = kind.match(constraint);
    if (!match.hasMatch())
        return {};
    const QString word = match.captured(1).toUpper();
    if (word == QLatin1String("CHECK"))
        return constraint;
    if (word == QLatin1String("REFERENCES"))
        return QStringLiteral("FOREIGN KEY (%1) %2").arg(column, constraint);
    return QStringLiteral("%1 (%2)%3").arg(match.captured(1), column, match.captured(2));
}

bool isCheck(const QString &definition)
{
    return definition.startsWith(QLatin1String("CHECK"), Qt::CaseInsensitive);
}

// The condition of a check: the parenthesised group after its word CHECK.
QString checkCondition(const QString &definition)
{
    const Scanned scanned = scan(definition);
    const qsizetype open = scanned.text.indexOf(QLatin1Char('('));
    qsizetype end = open;
    while (end < scanned.top.size() && scanned.top.at(end).isSpace())
        ++end;
    return scanned.text.mid(open, end - open).trimmed();
}

// The columns and named constraints between the parentheses of a CREATE TABLE.
void readTableBody(const QString &body, ShippedTable &table)
{
    static const QRegularExpression head(QStringLiteral(R"(^("[^"]+"|\w+)\s*(.*)$)"),
                                         QRegularExpression::DotMatchesEverythingOption);
    static const QStringList tableConstraints{QStringLiteral("constraint"),
                                              QStringLiteral("primary"),
                                              QStringLiteral("unique"),
                                              QStringLiteral("check"),
                                              QStringLiteral("foreign"),
                                              QStringLiteral("exclude")};
    for (const QString &part : splitDefinitions(body)) {
        const QRegularExpressionMatch match = head.match(part);
        if (!match.hasMatch())
            continue;
        if (tableConstraints.contains(match.captured(1).toLower())) {
            // One without a name comes with its table and cannot be told apart in a database.
            for (const auto &[name, definition] : namedConstraints(part))
                table.constraints.append({name, definition, QString()});
            continue;
        }
        const ShippedColumn column{match.captured(1), match.captured(2).trimmed()};
        table.columns.append(column);
        for (const auto &[name, constraint] : namedConstraints(column.declaration)) {
            if (const QString definition = asTableConstraint(column.name, constraint);
                !definition.isEmpty())
                table.constraints.append({name, definition, column.name});
        }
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
    const bool ours
        = std::any_of(shipped.tables.begin(), shipped.tables.end(), [&](const ShippedTable &table) {
              return live.columns.contains(catalogName(table.name));
          });
    if (!ours)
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
        QStringLiteral(R"(^CREATE\s+TABLE\s+(?:IF\s+NOT\s+EXISTS\s+)?("[^"]+"|\w+)\s*\()"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression createIndex(
        QStringLiteral(R"(^CREATE\s+(?:UNIQUE\s+)?INDEX\s+(?:IF\s+NOT\s+EXISTS\s+)?)"
                       R"(("[^"]+"|\w+)\s+ON\s+(?:"[^"]+"|\w+))"),
        QRegularExpression::CaseInsensitiveOption);
    ShippedSchema schema;
    for (const QString &statement : statements) {
        if (const QRegularExpressionMatch table = createTable.match(statement); table.hasMatch()) {
            const int start = table.capturedEnd();
            ShippedTable shippedTable{table.captured(1), statement, {}, {}};
            readTableBody(statement.mid(start, statement.lastIndexOf(QLatin1Char(')')) - start),
                          shippedTable);
            schema.tables.append(shippedTable);
        } else if (const QRegularExpressionMatch index = createIndex.match(statement);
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
                           " JOIN pragma_table_info(m.name) AS p WHERE m.type = 'table'"));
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
    const ShippedSchema shipped = parseSchema(statements(connection.engine(), database));
    try {
        if (missingStatements(shipped, readSchema(connection)).isEmpty())
            return {};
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
