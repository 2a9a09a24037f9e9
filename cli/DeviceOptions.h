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
// password, sent as six zero digits). Each command's password options are
// declared once below; the help line is made from `what`. As an option the
// password shows in the process list and the shell's history, so it may
// come instead from --NAME-file PATH (its first line), from the environment
// (LOCATOR_PASSWORD, LOCATOR_OLD_PASSWORD, ...) or, with --NAME-prompt, from
// the terminal without echo.
struct PasswordOption
{
    QString name;
    QString what;  // "The locator's current password"
    bool required; // refused when missing; otherwise missing means none
};

inline const PasswordOption kReadWritePassword{QStringLiteral("password"),
                                               QStringLiteral("The locator's read/write password"), false};
inline const PasswordOption kOldPassword{QStringLiteral("old"),
                                         QStringLiteral("The locator's current password"), true};
inline const PasswordOption kNewPassword{QStringLiteral("new"), QStringLiteral("The new password"), true};

void addPasswordOption(QCommandLineParser &parser, const PasswordOption &option);
// The environment variable a password may come from.
QString passwordVariable(const PasswordOption &option);
// The password given, or an exit-2 outcome when it is missing but required,
// is given more than one way, cannot be read, or is not 0 to 6 digits
// (password is then left as it was).
Outcome passwordOption(const QCommandLineParser &parser, const PasswordOption &option, QString *password);
