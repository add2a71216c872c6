#include "data/schemainstaller.h"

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

} // namespace

QStringList splitStatements(const QString &script)
{
    QStringList result;
    QString current;
    const QStringList lines = script.split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("--")))
            continue;
        current += line + QLatin1Char('\n');
        if (line.endsWith(QLatin1Char(';'))) {
            current.chop(2);
            result.append(current.trimmed());
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty())
        result.append(current.trimmed());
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
