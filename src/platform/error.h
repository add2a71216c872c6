#pragma once

#include <QString>
#include <exception>

// The errors the program raises itself. Screens show them through the standard error box;
// lower layers only throw.
class Error : public std::exception
{
public:
    explicit Error(QString message);
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Text that is not a valid date or number ("'X' 不是有效的数值").
class ConversionError : public Error
{
public:
    using Error::Error;
};

// A database step failed. The code is the driver's own error code (PostgreSQL's SQLSTATE), so
// that callers can tell a conflict from a fault. A failure the database reported carries its own
// words apart from the message the clerk reads (sql/databasemessage.h builds both), so that a
// caller that says more (a lost connection, a conflict) keeps them without a second Chinese lead.
class DatabaseError : public Error
{
public:
    // A failure the program states itself: the message is all there is.
    explicit DatabaseError(QString message, QString code = QString());
    // A failure the database reported: `databaseText` is what it said, on one line, or empty.
    DatabaseError(QString message, QString code, QString databaseText);
    const QString &code() const { return m_code; }
    bool reportedByDatabase() const { return m_reportedByDatabase; }
    const QString &databaseText() const { return m_databaseText; }

private:
    QString m_code;
    QString m_databaseText;
    bool m_reportedByDatabase = false;
};

// Ends the current action without another message: the screen has already said why.
struct SilentAbort
{
};
