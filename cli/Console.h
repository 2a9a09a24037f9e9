#pragma once

#include <QString>

// Data goes to stdout, progress and errors to stderr, both as UTF-8 and
// flushed at once so a script or a terminal sees each line as it happens.
void printOut(const QString &text);
void printErr(const QString &text);

// "locator-cli: <message>" on stderr.
void printError(const QString &message);

// With --verbose the exchanges (passwords masked) and the port layer's
// reports go to stderr; without it only errors do.
void setVerbose(bool verbose);
bool isVerbose();

// Routes Qt's debug and warning output through the verbose switch.
void installMessageFilter();
