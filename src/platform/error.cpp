/*
 * Constructors of the program's error types; Error keeps a UTF-8 copy of its message so what() can
 * hand out a pointer that lives as long as the error.
 */
#include "platform/error.h"

// m_message is declared before m_utf8, so it is filled before the UTF-8 copy is taken from it.
Error::Error(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toUtf8())
{
}

DatabaseError::DatabaseError(QString message, QString code)
    : Error(std::move(message))
    , m_code(std::move(code))
{
}

// Only this form marks the error as reported by the database.
DatabaseError::DatabaseError(QString message, QString code, QString databaseText)
    : Error(std::move(message))
    , m_code(std::move(code))
    , m_databaseText(std::move(databaseText))
    , m_reportedByDatabase(true)
{
}
