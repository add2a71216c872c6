#pragma once

#include <QByteArray>
#include <QLockFile>
#include <QString>

// The workstation's local database in a program folder: dat/drelmdemo.db.
QString localDatabasePath(const QString &programFolder);

// Held by the one program (or setup tool) that works on a folder's local database, from before
// it opens the file until it has closed it. The lock file beside the database names its process
// and computer, so a copy that died (killed, power lost) is not in the way of the next start.
// A lock written by another computer cannot be judged from here: that computer may still run
// the program from a shared folder, or the folder was copied from it while it ran.
class LocalDatabaseLock
{
public:
    enum Outcome {
        Taken,         // this process holds it now
        HeldByAnother, // a running process of this computer holds it
        HeldElsewhere, // another computer wrote it (holder().computer); only a person can tell
        NotPossible,   // no lock file can be made or removed there (a read-only folder)
    };

    explicit LocalDatabaseLock(const QString &localDatabasePath);
    Outcome tryLock();
    // After HeldElsewhere, once someone has confirmed that the other computer no longer runs
    // the program here: removes that lock file and takes the lock. Two starts that do it at once
    // from this computer end with one holder; the other gets HeldByAnother. A lock file that has
    // changed since tryLock read it is not removed, and the outcome tells what holds it now.
    Outcome takeOver();
    // The process and computer that hold the lock, as its lock file says; 0 and empty when it
    // cannot be read.
    struct Holder
    {
        qint64 process = 0;
        QString computer;
    };
    Holder holder() const;
    QString lockFilePath() const { return m_path; }

private:
    Outcome judgeRefusal();

    QString m_path;
    QLockFile m_file;
    QByteArray m_seenElsewhere; // the other computer's lock file, as tryLock found it
};
