#pragma once

#include "ExitCode.h"

#include <QString>

class QCommandLineParser;

// Options of every command that talks to a locator.
void addPortOptions(QCommandLineParser &parser);
QString portOption(const QCommandLineParser &parser);
// Why the --port given cannot name a port (it is empty), or an empty string.
QString portOptionProblem(const QCommandLineParser &parser);

// --NAME DIGITS, a password of 0 to 6 digits (an empty one is the cleared
// password, sent as six zero digits).
void addPasswordOption(QCommandLineParser &parser, const QString &name, const QString &help);
Outcome passwordOption(const QCommandLineParser &parser, const QString &name, bool required,
                       QString *password);

// Prints outcome's message, if any, and returns its exit status.
int finish(const Outcome &outcome);
