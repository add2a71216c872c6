#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QLockFile>
#include <QString>
#include <optional>

// The workstation's local database in a program folder: dat/drelmdemo.db.
QString localDatabasePath(const QString &programFolder);

// Held by the one program (or setup tool) that works on a folder's local database, from before
// it opens the file until it has closed it. Its holder keeps an advisory lock on the lock file
// for as long as it lives, which the system lets go when the process ends however it ends; the
// file also names the holder's process and computer. A lock file that no live process of this
// computer holds is left behind (killed, power lost, cut short or zeroed by a power cut) and the
// next start takes it over. A lock written by another computer cannot be judged from here: that
// computer may still run the program from a shared folder, or the folder was copied from it
// while it ran.
class LocalDatabaseLock
{
public:
    enum Outcome {
        Taken,         // this process holds it now
        HeldByAnother, // a running process of this computer holds it
        HeldElsewhere, // another computer wrote it (holder()); only a person can tell
        NotPossible,   // no lock file can be made or removed there (a read-only folder)
    };

    explicit LocalDatabaseLock(const QString &localDatabasePath);
    // A lock file being written or let go just now is looked at again for a moment before it is
    // judged, so this may take a second or two.
    Outcome tryLock();
    // After HeldElsewhere, once someone has confirmed that the other computer no longer runs
    // the program here: removes that lock file and takes the lock. Two starts that do it at once
    // from this computer end with one holder; the other gets HeldByAnother. A lock file that has
    // changed since tryLock read it is not removed, and the outcome tells what holds it now.
    Outcome takeOver();
    // The process, program and computer that hold the lock, as its lock file and the system say;
    // process 0 and empty texts where neither tells.
    struct Holder
    {
        qint64 process = 0;
        QString program; // the file name of its program: "quenlor", "quenlor-db"
        QString computer;
        // Another computer by this computer's own name: a copied installation.
        bool namesake = false;
    };
    Holder holder() const;
    QString lockFilePath() const { return m_path; }

private:
    std::optional<Outcome> judgeFound(const QDeadlineTimer &deadline);

    QString m_path;
    QLockFile m_file;
    QByteArray m_seenElsewhere; // the other computer's lock file, as tryLock found it
    qint64 m_heldBy = 0;        // the process that the system says holds the file, where it tells
};

// "另一台电脑“财务部-PC”", or for a namesake "另一台同名的电脑（…）": whose lock a message names.
QString otherComputerText(const LocalDatabaseLock::Holder &holder);
