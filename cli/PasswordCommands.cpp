/*
 * Defines the set-password and clear-password subcommands. Each run function first reads its
 * password options, and returns through reportOutcome on the first invalid one before any port is
 * touched. It then builds a CliLink for the optional port and passes the locator command and a
 * done text to changePassword. setPasswordCli and clearPasswordCli fill a CliCommand with the
 * name, help text, option setup and run function.
 */
#include "CliCommand.h"

#include "CliLink.h"
#include "Commands.h"
#include "Console.h"
#include "DeviceOptions.h"

#include <QCommandLineParser>

namespace {

int runSetPassword(const QCommandLineParser &parser)
{
    QString oldPassword;
    QString newPassword;
    // The old password is checked first; the new one is read only if the old one is valid.
    Outcome outcome = passwordOption(parser, kOldPassword, &oldPassword);
    if (outcome.ok())
        outcome = passwordOption(parser, kNewPassword, &newPassword);
    if (!outcome.ok())
        return reportOutcome(outcome);
    // An empty portOption means every port is searched.
    CliLink link(portOption(parser));
    return reportOutcome(link.changePassword(setPasswordCommand(oldPassword, newPassword),
                                             QStringLiteral("set the new password on the locator on %1")));
}

int runClearPassword(const QCommandLineParser &parser)
{
    QString oldPassword;
    const Outcome outcome = passwordOption(parser, kOldPassword, &oldPassword);
    if (!outcome.ok())
        return reportOutcome(outcome);
    CliLink link(portOption(parser));
    return reportOutcome(link.changePassword(clearPasswordCommand(oldPassword),
                                             QStringLiteral("cleared the password of the locator on %1")));
}

} // namespace

// addOptions declares the same options that runSetPassword reads, --old and --new.
CliCommand setPasswordCli()
{
    CliCommand command;
    command.name = QStringLiteral("set-password");
    command.synopsis = QStringLiteral("[--port P] --old DIGITS --new DIGITS");
    command.summary = QStringLiteral("Give the locator a new password.");
    command.description = QStringLiteral("The locator itself judges the old password.");
    command.addOptions = [](QCommandLineParser &parser) {
        addPortOptions(parser);
        addPasswordOption(parser, kOldPassword);
        addPasswordOption(parser, kNewPassword);
    };
    command.run = runSetPassword;
    return command;
}

// Unlike set-password, no description is set; only --old is needed.
CliCommand clearPasswordCli()
{
    CliCommand command;
    command.name = QStringLiteral("clear-password");
    command.synopsis = QStringLiteral("[--port P] --old DIGITS");
    command.summary = QStringLiteral("Clear the locator's password.");
    command.addOptions = [](QCommandLineParser &parser) {
        addPortOptions(parser);
        addPasswordOption(parser, kOldPassword);
    };
    command.run = runClearPassword;
    return command;
}
