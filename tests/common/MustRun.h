#pragma once

#include <QtTest>

// A test that this machine cannot run (no mount namespace, say) skips
// itself; where it must run, as in CI (LOCATOR_CI_NO_SKIP set), the skip is
// a failure instead, so that a machine that cannot run it never passes
// quietly.
#define LOCATOR_SKIP_UNLESS_REQUIRED(reason)                                                                 \
    do {                                                                                                     \
        if (qEnvironmentVariableIsSet("LOCATOR_CI_NO_SKIP"))                                                 \
            QFAIL(qPrintable(QStringLiteral("must run here (LOCATOR_CI_NO_SKIP), but: ") + (reason)));       \
        QSKIP(qPrintable(reason));                                                                           \
    } while (false)
