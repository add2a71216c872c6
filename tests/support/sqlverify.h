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
