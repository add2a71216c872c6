#include "data/localdatabaselock.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>

namespace {

using namespace std::chrono_literals;

// How long a start goes on looking at a lock file that is being written or let go, and how often
// it looks.
constexpr auto lookingTime = 3s;
constexpr unsigned long lookIntervalMs = 100;
// A start writes its lock file within a moment of making it: one that stays unreadable this long
// is not being written.
constexpr auto writingTime = 1s;

// The lock file's lines, each ended: process, program, computer name, machine id, boot id (the
// last two where the writer's system has them). A machine id tells apart two computers of one
// name, such as a copied installation, and one computer under a new name. Anything else (empty,
// zeros, cut short, garbage) names no holder.
struct LockText
{
    bool readable = false;
    qint64 process = 0;
    QString program;
    QString computer;
    bool elsewhere = false;
    bool namesake = false;
};

LockText readLockText(const QByteArray &contents)
{
    if (!contents.endsWith('\n') || contents.contains('\0'))
        return {};
    const QList<QByteArray> lines = contents.chopped(1).split('\n');
    LockText text;
    bool number = false;
    text.process = lines.value(0).toLongLong(&number);
    text.program = QString::fromUtf8(lines.value(1)).trimmed();
    text.computer = QString::fromUtf8(lines.value(2)).trimmed();
    if (!number || text.process <= 0 || text.program.isEmpty() || text.computer.isEmpty()
        || text.computer.contains(QChar::ReplacementCharacter))
        return {};
    const QByteArray machine = lines.value(3).trimmed();
    const QByteArray ours = QSysInfo::machineUniqueId();
    const bool sameName = text.computer == QSysInfo::machineHostName();
    text.elsewhere = !machine.isEmpty() && !ours.isEmpty() ? machine != ours : !sameName;
    text.namesake = text.elsewhere && sameName;
    text.readable = true;
    return text;
}

// For the log: why the lock file names no holder.
QString leftBehindBecause(const QByteArray &contents, const LockText &text)
{
    if (contents.isEmpty())
        return QStringLiteral("it is empty");
    if (contents.count('\0') == contents.size())
        return QStringLiteral("it holds only zero bytes");
    if (!text.readable)
        return QStringLiteral("it names no holder (cut short or damaged)");
    return QStringLiteral("its process %1 does not hold it").arg(text.process);
}

// A lock file found in place, opened to be judged. Its holder keeps an advisory lock on it for
// as long as it lives; taking that lock here proves that no live process has it, and holding it
// keeps every other start from removing the file meanwhile. Closing lets it go.
class FoundLockFile
{
public:
    enum Hold { Held, Free, Unknown };

    explicit FoundLockFile(const QString &path)
        : m_path(QFile::encodeName(path))
    {
        // Written to only by its holder; opened for writing where it can be, since some network
        // file systems grant an exclusive lock only then.
        m_fd = ::open(m_path.constData(), O_RDWR | O_CLOEXEC);
        if (m_fd < 0 && errno == EACCES)
            m_fd = ::open(m_path.constData(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0) {
            m_missing = errno == ENOENT;
            return;
        }
        if (::fstat(m_fd, &m_stat) != 0) {
            ::close(m_fd);
            m_fd = -1;
            return;
        }
        char buffer[4096];
        ssize_t count = 0;
        while (m_contents.size() < 65536 && (count = ::read(m_fd, buffer, sizeof buffer)) > 0)
            m_contents.append(buffer, count);
    }
    ~FoundLockFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FoundLockFile(const FoundLockFile &) = delete;
    FoundLockFile &operator=(const FoundLockFile &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    bool isMissing() const { return m_missing; }
    const QByteArray &contents() const { return m_contents; }
    bool sameAs(const FoundLockFile &other) const
    {
        return isOpen() && other.isOpen() && m_stat.st_dev == other.m_stat.st_dev
               && m_stat.st_ino == other.m_stat.st_ino && m_contents == other.m_contents;
    }

    Hold lock()
    {
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
            return Free;
        return errno == EWOULDBLOCK ? Held : Unknown;
    }

    // Removes the file where the path still names it; false when that fails.
    bool removeIfInPlace() const
    {
        struct stat now = {};
        if (::stat(m_path.constData(), &now) != 0 || now.st_dev != m_stat.st_dev
            || now.st_ino != m_stat.st_ino)
            return true;
        return ::unlink(m_path.constData()) == 0 || errno == ENOENT;
    }

    // The process that holds the advisory lock, as the system lists the locks it keeps; 0 where
    // it does not tell.
    qint64 holdingProcess() const
    {
        QFile locks(QStringLiteral("/proc/locks"));
        if (!locks.open(QIODevice::ReadOnly))
            return 0;
        auto hex
            = [](unsigned number) { return QByteArray::number(number, 16).rightJustified(2, '0'); };
        const QByteArray file = hex(major(m_stat.st_dev)) + ':' + hex(minor(m_stat.st_dev)) + ':'
                                + QByteArray::number(quint64(m_stat.st_ino));
        // "1: FLOCK  ADVISORY  WRITE 29052 fe:00:10954186 0 EOF"; a waiting lock has "->" first.
        // Its size shows as 0: read to its end, not to its size.
        for (const QByteArray &line : locks.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() > 5 && fields.at(1) == "FLOCK" && fields.at(5) == file)
                return fields.at(4).toLongLong();
        }
        return 0;
    }

private:
    QByteArray m_path;
    int m_fd = -1;
    bool m_missing = false;
    struct stat m_stat = {};
    QByteArray m_contents;
};

// A start makes its lock file and writes it at once, so a lock file that names no holder and
// stays as it is for a moment is not being written. Its advisory lock is not touched meanwhile,
// so that a start in that moment gets it.
bool staysAsItIs(const QString &path, const FoundLockFile &found)
{
    const QDeadlineTimer watching(writingTime);
    while (!watching.hasExpired()) {
        QThread::msleep(lookIntervalMs);
        if (!FoundLockFile(path).sameAs(found))
            return false;
    }
    return true;
}

bool processRuns(qint64 process)
{
    return ::kill(pid_t(process), 0) == 0 || errno == EPERM;
}

// A turn file of the take-overs of earlier versions, where one was left: it is of no use now.
void removeLeftTurn(const QString &lockPath)
{
    const QString path = lockPath + QStringLiteral(".takeover");
    FoundLockFile found(path);
    if (found.isOpen() && found.lock() == FoundLockFile::Free && found.removeIfInPlace())
        qInfo("Quenlor: removed the take-over turn file %s left behind; no process holds it",
              qUtf8Printable(QDir::toNativeSeparators(path)));
}

} // namespace

QString localDatabasePath(const QString &programFolder)
{
    return QDir(programFolder).absoluteFilePath(QStringLiteral("dat/drelmdemo.db"));
}

QString otherComputerText(const LocalDatabaseLock::Holder &holder)
{
    if (holder.namesake)
        return QStringLiteral("另一台同名的电脑（它也叫“%1”，但不是这台电脑，例如这个程序文件夹"
                              "是从一台同名的电脑复制过来的）")
            .arg(holder.computer);
    return QStringLiteral("另一台电脑“%1”").arg(holder.computer);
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
    m_heldBy = 0;
    const QDeadlineTimer deadline(lookingTime);
    for (;;) {
        // Judged here rather than by the lock file's own guess from the process number, which
        // a running program may have taken over since (and which leaves no word in the log).
        if (const std::optional<Outcome> refused = judgeFound(deadline))
            return *refused;
        if (m_file.tryLock(0)) {
            removeLeftTurn(m_path);
            return Taken;
        }
        if (m_file.error() != QLockFile::LockFailedError)
            return NotPossible;
    }
}

// The lock file in the way, if there is one. A live holder of this computer is proven by its
// advisory lock, not by what the file says; a file that nobody holds is removed, unless another
// computer wrote it, whose processes cannot be looked at from here. Nothing when there is no
// file (any more), or it has changed: the lock is tried.
std::optional<LocalDatabaseLock::Outcome>
LocalDatabaseLock::judgeFound(const QDeadlineTimer &deadline)
{
    FoundLockFile found(m_path);
    if (!found.isOpen())
        return found.isMissing() ? std::nullopt : std::optional(NotPossible);
    const LockText text = readLockText(found.contents());
    if (!text.readable && !staysAsItIs(m_path, found))
        return std::nullopt;
    const FoundLockFile::Hold hold = found.lock();
    if (hold == FoundLockFile::Held) {
        m_heldBy = found.holdingProcess();
        if (text.readable && !text.elsewhere)
            return HeldByAnother;
        // Being written by a start, or being looked at by one: it is looked at again.
        if (!deadline.hasExpired()) {
            QThread::msleep(lookIntervalMs);
            return std::nullopt;
        }
        if (!text.readable)
            return HeldByAnother;
    }
    if (text.readable && text.elsewhere) {
        m_seenElsewhere = found.contents();
        return HeldElsewhere;
    }
    // Where the file system keeps no advisory locks, the holder that the file names is trusted
    // as long as its process runs.
    if (hold == FoundLockFile::Unknown && text.readable && processRuns(text.process))
        return HeldByAnother;
    if (!found.removeIfInPlace())
        return NotPossible;
    qInfo("Quenlor: took over the lock file %s left behind: %s, and no process holds it",
          qUtf8Printable(QDir::toNativeSeparators(m_path)),
          qUtf8Printable(leftBehindBecause(found.contents(), text)));
    return std::nullopt;
}

LocalDatabaseLock::Outcome LocalDatabaseLock::takeOver()
{
    const QByteArray seen = std::exchange(m_seenElsewhere, {});
    if (seen.isEmpty())
        return tryLock();
    const QDeadlineTimer deadline(lookingTime);
    for (;;) {
        FoundLockFile found(m_path);
        // Gone, or another lock file in its place: judged anew.
        if (!found.isOpen() || found.contents() != seen)
            break;
        // Another start of this computer removing it this moment, or that computer holding it
        // through a shared folder after all.
        if (found.lock() == FoundLockFile::Held) {
            if (deadline.hasExpired())
                return NotPossible;
            QThread::msleep(lookIntervalMs);
            continue;
        }
        if (!found.removeIfInPlace())
            return NotPossible;
        qInfo("Quenlor: took over the lock file %s of the computer %s, as confirmed",
              qUtf8Printable(QDir::toNativeSeparators(m_path)),
              qUtf8Printable(readLockText(seen).computer));
        break;
    }
    return tryLock();
}

LocalDatabaseLock::Holder LocalDatabaseLock::holder() const
{
    QFile file(m_path);
    const LockText text
        = readLockText(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    Holder holder;
    holder.process = text.readable ? text.process : m_heldBy;
    holder.program = text.program;
    holder.computer = text.computer;
    holder.namesake = text.namesake;
    return holder;
}
