#pragma once

#include <QString>

// Data goes to stdout, progress and errors to stderr, both as UTF-8 and
// flushed at once so a script or a terminal sees each line as it happens.
void printOut(const QString &text);
void printErr(const QString &text);

// Why what was printed to stdout did not all reach it (a full disk, a closed
// pipe), or empty when it did: a command must not report success then.
QString lostOutputReason();

// Text from a locator made safe for a terminal: control characters (C0, DEL,
// C1) are shown as \xNN, so no byte read from a device can move the cursor
// or retitle the window. Other characters stay as they are.
QString escapedText(const QString &text);
// The same in double quotes, for messages.
QString quoted(const QString &text);

// "locator-cli: <message>" on stderr.
void printError(const QString &message);

// With --verbose the exchanges (passwords masked) and the port layer's
// reports go to stderr; without it only errors do, and the traces of any
// "locator.*" category switched on with QT_LOGGING_RULES.
void setVerbose(bool verbose);
bool isVerbose();

// Routes Qt's debug and warning output through the verbose switch.
void installMessageFilter();
