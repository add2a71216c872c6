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

// A database statement failed; the message keeps the driver's text, the code the driver's own
// error code (PostgreSQL's SQLSTATE) so that callers can tell a conflict from a fault.
class DatabaseError : public Error
{
public:
    explicit DatabaseError(QString message, QString code = QString());
    const QString &code() const { return m_code; }

private:
    QString m_code;
};

// Ends the current action without another message: the screen has already said why.
struct SilentAbort
{
};
