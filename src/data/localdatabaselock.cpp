#include "data/localdatabaselock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <utility>

namespace {

QByteArray readLockFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The lock file's lines: process, program, computer name, machine id, boot id (the last two
// where the writer's system has them). A machine id tells apart two computers of one name,
// such as a copied installation.
bool writtenElsewhere(const QByteArray &contents)
{
    const QList<QByteArray> lines = contents.split('\n');
    const QString computer = QString::fromUtf8(lines.value(2)).trimmed();
    if (!computer.isEmpty() && computer != QSysInfo::machineHostName())
        return true;
    const QByteArray machine = lines.value(3).trimmed();
    const QByteArray ours = QSysInfo::machineUniqueId();
    return !machine.isEmpty() && !ours.isEmpty() && machine != ours;
}

} // namespace

QString localDatabasePath(const QString &programFolder)
{
    return QDir(programFolder).absoluteFilePath(QStringLiteral("dat/drelmdemo.db"));
}

LocalDatabaseLock::LocalDatabaseLock(const QString &localDatabasePath)
    : m_path(localDatabasePath + QStringLiteral(".lock"))
    , m_file(m_path)
{
    // Never stale by age, however long the program runs: only a holder that has died makes the
    // lock stale, and then the next start takes it over.
    m_file.setStaleLockTime(0);
}

LocalDatabaseLock::Outcome LocalDatabaseLock::tryLock()
{
    m_seenElsewhere.clear();
    if (m_file.tryLock(0))
        return Taken;
    return m_file.error() == QLockFile::LockFailedError ? judgeRefusal() : NotPossible;
}

// The lock file of this computer's holder is judged by the lock itself (its process lives);
// another computer's is not, since its process cannot be looked at from here.
LocalDatabaseLock::Outcome LocalDatabaseLock::judgeRefusal()
{
    const QByteArray contents = readLockFile(m_path);
    if (!writtenElsewhere(contents))
        return HeldByAnother;
    m_seenElsewhere = contents;
    return HeldElsewhere;
}

LocalDatabaseLock::Outcome LocalDatabaseLock::takeOver()
{
    const QByteArray seen = std::exchange(m_seenElsewhere, {});
    if (seen.isEmpty())
        return tryLock();
    // One start of this computer at a time removes and takes: the second finds the first's
    // lock file in place of the one it was allowed to remove. A turn left by a start that died
    // is stale at once, as the lock itself is.
    QLockFile turn(m_path + QStringLiteral(".takeover"));
    turn.setStaleLockTime(0);
    if (!turn.tryLock(10000))
        return turn.error() == QLockFile::LockFailedError ? HeldByAnother : NotPossible;
    // Removing also refuses a file that a process of this computer still holds open and locked.
    if (readLockFile(m_path) == seen && !m_file.removeStaleLockFile() && QFileInfo::exists(m_path))
        return NotPossible;
    return tryLock();
}

LocalDatabaseLock::Holder LocalDatabaseLock::holder() const
{
    Holder holder;
    QString application;
    if (!m_file.getLockInfo(&holder.process, &holder.computer, &application))
        holder = {};
    return holder;
}
