/*
 * Defines the read command. runRead takes the password argument, proves it to the locator on the
 * chosen port, reads the record and prints it, as JSON with --json or as text. The first step that
 * fails decides the reported outcome, and nothing is printed then.
 */
#include "CliCommand.h"

#include "CliLink.h"
#include "Console.h"
#include "DeviceOptions.h"
#include "RecordJson.h"

#include <QCommandLineParser>

namespace {

int runRead(const QCommandLineParser &parser)
{
    QString password;
    // A bad password argument is reported before the port is opened.
    Outcome outcome = passwordOption(parser, kReadWritePassword, &password);
    if (!outcome.ok())
        return reportOutcome(outcome);

    CliLink link(portOption(parser));
    ConfigRecord record;
    outcome = link.verifyPassword(password);
    // The record is read only after the password was accepted; otherwise the password's failure is
    // what gets reported.
    if (outcome.ok())
        outcome = link.readRecord(&record);
    if (!outcome.ok())
        return reportOutcome(outcome);

    printStatus(QStringLiteral("read the locator on %1\n").arg(link.port()));
    const bool json = parser.isSet(QStringLiteral("json"));
    printOut(json ? recordJsonText(record) : recordText(record));
    return ExitSuccess;
}

} // namespace

CliCommand readCli()
{
    CliCommand command;
    command.name = QStringLiteral("read");
    command.synopsis = QStringLiteral("[--port P] [--password DIGITS] [--json]");
    command.summary = QStringLiteral("Read the locator's record and print it.");
    command.description = QStringLiteral(
        "Proves the password, reads the record and prints every field, with the transmission "
        "interval in seconds and the battery level in percent (vendorNum).");
    command.addOptions = [](QCommandLineParser &parser) {
        addPortOptions(parser);
        addPasswordOption(parser, kReadWritePassword);
        parser.addOption(
            {QStringLiteral("json"),
             QStringLiteral("Print one JSON object (the keys --from takes, plus intervalSeconds).")});
    };
    // run is called after the parser has processed the options that addOptions registered.
    command.run = runRead;
    return command;
}
