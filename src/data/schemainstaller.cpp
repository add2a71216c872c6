#include "data/schemainstaller.h"

#include "data/sqlscript.h"
#include "platform/error.h"
#include "platform/password/passwordhash.h"
#include "platform/sql/query.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

static void initResources()
{
    Q_INIT_RESOURCE(schema);
}

namespace schema {
namespace {

QString scriptPath(Engine engine, Database database)
{
    return QStringLiteral(":/schema/%1/%2.sql")
        .arg(engine == Engine::SQLite ? QStringLiteral("sqlite") : QStringLiteral("postgres"),
             database == Database::Business ? QStringLiteral("business") : QStringLiteral("local"));
}

QStringList split(const QString &path)
{
    initResources();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {}; // no such script
    return splitStatements(QString::fromUtf8(file.readAll()));
}

// A statement as it is run and shown: without comments, each line trimmed, no empty lines; what
// lies inside a string stays as written.
QString tidy(const QString &text)
{
    const QString code = sqltext::withoutComments(text);
    const QVector<sqltext::Kind> kinds = sqltext::classify(code);
    QStringList lines;
    qsizetype from = 0;
    for (qsizetype i = 0; i <= code.size(); ++i) {
        if (i < code.size()
            && (code.at(i) != QLatin1Char('\n') || kinds.at(i) != sqltext::Kind::Code))
            continue;
        if (const QString line = code.mid(from, i - from).trimmed(); !line.isEmpty())
            lines.append(line);
        from = i + 1;
    }
    return lines.join(QLatin1Char('\n'));
}

// A trigger (SQLite) or a function of the SQL standard's form (PostgreSQL's BEGIN ATOMIC) holds
// statements of its own, each ending in a semicolon that does not end it.
bool hasBody(const QStringList &firstWords)
{
    static const QStringList qualifiers{QStringLiteral("OR"),
                                        QStringLiteral("REPLACE"),
                                        QStringLiteral("TEMP"),
                                        QStringLiteral("TEMPORARY"),
                                        QStringLiteral("CONSTRAINT")};
    if (firstWords.value(0) != QLatin1String("CREATE"))
        return false;
    for (qsizetype i = 1; i < firstWords.size(); ++i) {
        if (!qualifiers.contains(firstWords.at(i)))
            return firstWords.at(i) == QLatin1String("TRIGGER")
                   || firstWords.at(i) == QLatin1String("FUNCTION")
                   || firstWords.at(i) == QLatin1String("PROCEDURE");
    }
    return false;
}

} // namespace

QStringList splitStatements(const QString &script)
{
    using sqltext::Kind;
    const QVector<Kind> kinds = sqltext::classify(script);
    QStringList result;
    qsizetype start = 0;
    QStringList firstWords; // upper case, enough to tell a statement with a body
    int bodyDepth = 0;      // BEGIN … END of a trigger's or function's body, CASE … END within
    const auto finish = [&](qsizetype end) {
        if (const QString statement = tidy(script.mid(start, end - start)); !statement.isEmpty())
            result.append(statement);
        start = end + 1;
        firstWords.clear();
        bodyDepth = 0;
    };
    for (qsizetype i = 0; i < script.size(); ++i) {
        if (kinds.at(i) != Kind::Code)
            continue;
        if (script.at(i) == QLatin1Char(';') && bodyDepth == 0) {
            finish(i);
            continue;
        }
        if (!sqltext::isWordChar(script.at(i)))
            continue;
        qsizetype end = i;
        while (end < script.size() && kinds.at(end) == Kind::Code
               && sqltext::isWordChar(script.at(end)))
            ++end;
        const QString word = script.mid(i, end - i).toUpper();
        if (firstWords.size() < 5)
            firstWords.append(word);
        if (hasBody(firstWords)) {
            if (word == QLatin1String("BEGIN") || word == QLatin1String("CASE"))
                ++bodyDepth;
            else if (word == QLatin1String("END") && bodyDepth > 0)
                --bodyDepth;
        }
        i = end - 1;
    }
    finish(script.size());
    return result;
}

QStringList statements(Engine engine, Database database)
{
    const QStringList result = split(scriptPath(engine, database));
    if (result.isEmpty())
        throw Error(QStringLiteral("缺少数据库脚本 %1").arg(scriptPath(engine, database)));
    return result;
}

QStringList seedStatements(Database database)
{
    // The local database has no seed rows.
    if (database != Database::Business)
        return {};
    return split(QStringLiteral(":/schema/seed/business.sql"));
}

void executeStatements(Connection &connection, const QStringList &statements)
{
    for (const QString &statement : statements) {
        try {
            connection.executeRaw(statement);
        } catch (const DatabaseError &e) {
            // The statement goes before the database's words, which stay last.
            throw databaseError(QStringLiteral("数据库没有执行这条语句：\n") + statement,
                                QString(),
                                causeOf(e),
                                e.code());
        }
    }
}

void install(Connection &connection, Database database)
{
    const QStringList creation = statements(connection.engine(), database);
    const QStringList seeds = seedStatements(database);
    Transaction transaction(connection);
    executeStatements(connection, creation + seeds);
    if (database == Database::Business) {
        // Hashed here, not shipped: every database gets a salt of its own.
        Query seed(&connection, QStringLiteral("seedpassword"));
        seed.setSql(QStringLiteral("UPDATE userk SET pd = :pd WHERE dm = :dm AND pd = ''"));
        seed.setText(QStringLiteral("pd"), password::hashPassword(initialPassword));
        seed.setText(QStringLiteral("dm"), initialOperator);
        seed.execute();
    }
    transaction.commit();
}

void createSqliteFile(const QString &path, Database database)
{
    if (QFileInfo::exists(path))
        throw Error(QStringLiteral("文件已存在，不会覆盖：%1").arg(path));
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw Error(QStringLiteral("无法创建文件夹：%1").arg(QFileInfo(path).absolutePath()));
    // Built beside the path and renamed into place once whole, so that a program killed half-way
    // leaves no file without its tables for the next start to take as made.
    const QString building = path + QStringLiteral(".building");
    const auto removeBuilding = [&building] {
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(building + suffix);
    };
    removeBuilding();
    try {
        Connection connection(QStringLiteral("setup"));
        ConnectionParams params;
        params.engine = Engine::SQLite;
        params.file = building;
        params.mustExist = false;
        connection.open(params);
        install(connection, database);
        connection.close();
        if (!QFile::rename(building, path))
            throw Error(QStringLiteral("无法创建文件：%1").arg(path));
    } catch (...) {
        removeBuilding();
        throw;
    }
}

} // namespace schema
