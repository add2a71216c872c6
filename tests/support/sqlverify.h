#pragma once

#include "platform/error.h"

#include <QTest>

// Runs a database step and fails the test with the driver's text when it throws.
#define QVERIFY_SQL(statement)                                                                     \
    do {                                                                                           \
        try {                                                                                      \
            statement;                                                                             \
        } catch (const Error &e) {                                                                 \
            QFAIL(qPrintable(e.message()));                                                        \
        }                                                                                          \
    } while (false)
