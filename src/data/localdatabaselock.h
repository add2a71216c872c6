#pragma once

#include <QLockFile>
#include <QString>

// The workstation's local database in a program folder: dat/drelmdemo.db.
QString localDatabasePath(const QString &programFolder);

// Held by the one program (or setup tool) that works on a folder's local database, from before
// it opens the file until it has closed it. The lock file beside the database names its process,
// so a copy that died (killed, power lost) is not in the way of the next start.
class LocalDatabaseLock
{
public:
    enum Outcome {
        Taken,         // this process holds it now
        HeldByAnother, // a running process holds it
        NotPossible,   // no lock file can be made there (a missing or read-only folder)
    };

    explicit LocalDatabaseLock(const QString &localDatabasePath);
    Outcome tryLock();
    // The process that holds the lock, as its lock file says; 0 when it cannot be read.
    qint64 holderProcess() const;

private:
    QLockFile m_file;
};
