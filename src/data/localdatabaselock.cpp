#include "data/localdatabaselock.h"

#include <QDir>

QString localDatabasePath(const QString &programFolder)
{
    return QDir(programFolder).absoluteFilePath(QStringLiteral("dat/drelmdemo.db"));
}

LocalDatabaseLock::LocalDatabaseLock(const QString &localDatabasePath)
    : m_file(localDatabasePath + QStringLiteral(".lock"))
{
    // Never stale by age, however long the program runs: only a holder that has died makes the
    // lock stale, and then the next start takes it over.
    m_file.setStaleLockTime(0);
}

LocalDatabaseLock::Outcome LocalDatabaseLock::tryLock()
{
    if (m_file.tryLock(0))
        return Taken;
    return m_file.error() == QLockFile::LockFailedError ? HeldByAnother : NotPossible;
}

qint64 LocalDatabaseLock::holderProcess() const
{
    qint64 pid = 0;
    QString hostname;
    QString application;
    return m_file.getLockInfo(&pid, &hostname, &application) ? pid : 0;
}
