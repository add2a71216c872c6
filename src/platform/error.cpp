#include "platform/error.h"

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
