#include "data/startupcheck.h"

#include "settings/globalsettings.h"

#include <QDir>
#include <QFileInfo>

namespace startup {

QString engineProblem(const TGlobal &settings)
{
    const QString &engine = settings.database.engine;
    if (engine == QLatin1String("sqlite") || engine == QLatin1String("postgres"))
        return {};
    return QStringLiteral("设置文件 %1 的 [Database] 部分中 engine=%2 无法识别，只能是 sqlite 或 "
                          "postgres。请改正设置文件后再启动程序。")
        .arg(QDir::toNativeSeparators(settings.iniPath), engine);
}

QString readOnlyFolderProblem(const TGlobal &settings)
{
    const QDir program(settings.programFolder());
    QStringList folders{program.absoluteFilePath(QStringLiteral("dat"))};
    if (settings.database.engine == QLatin1String("sqlite"))
        folders.append(
            QFileInfo(program.absoluteFilePath(settings.database.sqliteFile)).absolutePath());
    for (const QString &folder : folders) {
        const QFileInfo info(folder);
        // A missing folder is told by the opening of the database in it.
        if (info.isDir() && !info.isWritable())
            return QStringLiteral("文件夹 %1 是只读的，程序无法在其中写入数据库。请让当前用户可以"
                                  "写入该文件夹后再启动程序。")
                .arg(QDir::toNativeSeparators(folder));
    }
    return {};
}

QString problem(const TGlobal &settings)
{
    const QString engine = engineProblem(settings);
    return engine.isEmpty() ? readOnlyFolderProblem(settings) : engine;
}

} // namespace startup
