#pragma once

#include "platform/error.h"

#include <QTest>

// Runs a database step and fails the test with the driver's text when it throws.
#define QVERIFY_SQL(statement)                                                                     \
    do {                                                                                           \
        try {                                                                                      \
            statement;                                                                             \
        } catch (const Error &sqlError) {                                                          \
            QFAIL(qPrintable(sqlError.message()));                                                 \
        }                                                                                          \
    } while (false)

// The last line of a database error as the clerk reads it, when the message has its one shape:
// `lead`, then `advice` (when given), each on its line, then one line in parentheses with the
// database's words or what was being done. Empty when the message has any other shape.
inline QString
databaseMessageCause(const QString &message, const QString &lead, const QString &advice)
{
    const QString head = lead + (advice.isEmpty() ? QString() : QLatin1Char('\n') + advice)
                         + QStringLiteral("\n（");
    if (!message.startsWith(head) || !message.endsWith(QStringLiteral("）")))
        return QString();
    const QString cause = message.mid(head.size(), message.size() - head.size() - 1);
    return cause.contains(QLatin1Char('\n')) ? QString() : cause;
}
