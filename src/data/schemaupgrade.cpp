#include "data/schemaupgrade.h"

#include "platform/sql/query.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>

namespace schema {
namespace {

// The parts of a table's body between the commas that separate its columns and constraints;
// commas inside parentheses (numeric(15,2)) or quotes do not count, and comments are left out.
QStringList splitDefinitions(const QString &body)
{
    QStringList parts;
    QString current;
    int depth = 0;
    QChar quote;
    for (int i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        if (!quote.isNull()) {
            current += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('-') && body.mid(i, 2) == QLatin1String("--")) {
            const int end = body.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? body.size() : end;
            current += QLatin1Char('\n');
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            quote = c;
        else if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        if (c == QLatin1Char(',') && depth == 0) {
            parts.append(current.trimmed());
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.trimmed().isEmpty())
        parts.append(current.trimmed());
    return parts;
}

// Names as the catalogs list them, to compare with what the catalogs hold (all in lower case).
QString catalogName(const QString &name)
{
    if (name.size() > 1 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        return name.mid(1, name.size() - 2).toLower();
    return name.toLower();
}

QVector<ShippedColumn> columnsOf(const QString &body)
{
    static const QRegularExpression head(QStringLiteral(R"(^("[^"]+"|\w+)\s*(.*)$)"),
                                         QRegularExpression::DotMatchesEverythingOption);
    static const QStringList constraints{QStringLiteral("constraint"),
                                         QStringLiteral("primary"),
                                         QStringLiteral("unique"),
                                         QStringLiteral("check"),
                                         QStringLiteral("foreign"),
                                         QStringLiteral("exclude")};
    QVector<ShippedColumn> columns;
    for (const QString &part : splitDefinitions(body)) {
        const QRegularExpressionMatch match = head.match(part);
        if (!match.hasMatch() || constraints.contains(match.captured(1).toLower()))
            continue;
        columns.append({match.captured(1), match.captured(2).trimmed()});
    }
    return columns;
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

// Runs the missing statements inside one turn. Whoever started first adds everything; the
// others read the database again once it is their turn and find nothing left to add.
QStringList addMissing(Connection &connection, const ShippedSchema &shipped)
{
    Transaction transaction(connection);
    if (connection.engine() == Engine::PostgreSQL) {
        // A workstation that keeps a table busy delays the start, but never freezes it.
        connection.executeRaw(QStringLiteral("SET LOCAL lock_timeout = '30s'"));
        // One fixed key: every upgrade of this database waits for the one before it.
        connection.executeRaw(QStringLiteral("SELECT pg_advisory_xact_lock(7164235, 1)"));
    }
    const QStringList missing = missingStatements(shipped, readSchema(connection));
    executeStatements(connection, missing);
    transaction.commit();
    return missing;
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
            const QString body
                = statement.mid(start, statement.lastIndexOf(QLatin1Char(')')) - start);
            schema.tables.append({table.captured(1), statement, columnsOf(body)});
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
    Query indexes(&connection, QStringLiteral("schemaindexes"));
    if (connection.engine() == Engine::SQLite) {
        tables.setSql(QStringLiteral(
            "SELECT m.name AS tablename, p.name AS columnname FROM sqlite_master AS m"
            " JOIN pragma_table_info(m.name) AS p WHERE m.type = 'table'"));
        indexes.setSql(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'"));
    } else {
        tables.setSql(QStringLiteral(
            "SELECT c.relname AS tablename, a.attname AS columnname FROM pg_class AS c"
            " JOIN pg_namespace AS n ON n.oid = c.relnamespace"
            " LEFT JOIN pg_attribute AS a ON a.attrelid = c.oid AND a.attnum > 0"
            " AND NOT a.attisdropped"
            " WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p')"));
        indexes.setSql(
            QStringLiteral("SELECT c.relname AS name FROM pg_class AS c"
                           " JOIN pg_namespace AS n ON n.oid = c.relnamespace"
                           " WHERE n.nspname = current_schema() AND c.relkind IN ('i', 'I')"));
    }
    LiveSchema live;
    tables.open();
    for (tables.first(); !tables.eof(); tables.next()) {
        QSet<QString> &columns = live.columns[tables.text(QStringLiteral("tablename")).toLower()];
        if (const QString column = tables.text(QStringLiteral("columnname")); !column.isEmpty())
            columns.insert(column.toLower());
    }
    indexes.open();
    for (indexes.first(); !indexes.eof(); indexes.next())
        live.indexes.insert(indexes.text(QStringLiteral("name")).toLower());
    return live;
}

QStringList missingStatements(const ShippedSchema &shipped, const LiveSchema &live)
{
    const bool ours
        = std::any_of(shipped.tables.begin(), shipped.tables.end(), [&](const ShippedTable &table) {
              return live.columns.contains(catalogName(table.name));
          });
    if (!ours)
        return {};
    QStringList tables;
    QStringList columns;
    for (const ShippedTable &table : shipped.tables) {
        const auto present = live.columns.constFind(catalogName(table.name));
        if (present == live.columns.constEnd()) {
            tables.append(table.statement);
            continue;
        }
        for (const ShippedColumn &column : table.columns) {
            if (!present->contains(catalogName(column.name)))
                columns.append(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                                   .arg(table.name, column.name, column.declaration));
        }
    }
    QStringList indexes;
    for (const ShippedIndex &index : shipped.indexes) {
        if (!live.indexes.contains(catalogName(index.name)))
            indexes.append(index.statement);
    }
    return tables + columns + indexes;
}

QStringList upgrade(Connection &connection, Database database)
{
    const ShippedSchema shipped = parseSchema(statements(connection.engine(), database));
    try {
        if (missingStatements(shipped, readSchema(connection)).isEmpty())
            return {};
        try {
            return addMissing(connection, shipped);
        } catch (const DatabaseError &) {
            // Another workstation may have added the same at the same moment: what counts is
            // whether anything is still missing now.
            if (missingStatements(shipped, readSchema(connection)).isEmpty())
                return {};
            throw;
        }
    } catch (const DatabaseError &e) {
        throw UpgradeError(QStringLiteral("%1 缺少本版本需要的表或列，程序补建时出错，数据库"
                                          "没有改动：\n%2\n请把这段文字告诉系统管理员。")
                               .arg(describe(connection, database), e.message()),
                           e.code());
    }
}

} // namespace schema
