/*
 * Defines the write command. runWrite first checks the password argument and collects the field
 * values into a patch. An empty patch, or values that cannot be valid, are refused before the port
 * is opened. Then it proves the password, reads the current record with its raw bytes, changes
 * only the patch's fields in those bytes, sends them and verifies the write. It stops at the first
 * failure, and the success line is printed only after verification.
 */
#include "CliCommand.h"

#include "CliLink.h"
#include "Console.h"
#include "DeviceOptions.h"
#include "FieldOptions.h"
#include "PatchRefusals.h"

#include <QCommandLineParser>

namespace {

const FieldOptions &writeFields()
{
    // A function-local static is built once on first use, so addOptions and runWrite share the
    // same FieldOptions when registering and collecting.
    static const FieldOptions options = FieldOptions::withFromFile();
    return options;
}

Outcome refuse(const QStringList &refusals)
{
    // Every refusal is named in one message, joined by semicolons, such as "nothing was written:
    // A; B".
    return Outcome::failure(ExitBadArguments,
                            QStringLiteral("nothing was written: ") + refusals.join(QStringLiteral("; ")));
}

int runWrite(const QCommandLineParser &parser)
{
    QString password;
    Outcome outcome = passwordOption(parser, kReadWritePassword, &password);
    if (!outcome.ok())
        return reportOutcome(outcome);
    RecordPatch patch;
    outcome = writeFields().collect(parser, patch);
    if (!outcome.ok())
        return reportOutcome(outcome);
    // Without any field there is nothing to change, so no frame is sent.
    if (patch.isEmpty()) {
        return reportOutcome(Outcome::failure(ExitBadArguments,
                                              QStringLiteral("nothing to write: give field options or --from "
                                                             "(see 'locator-cli help write')")));
    }
    // Judged before the locator is asked for anything.
    const QStringList ownRefusals = ownValueRefusals(patch);
    if (!ownRefusals.isEmpty())
        return reportOutcome(refuse(ownRefusals));

    CliLink link(portOption(parser));
    ConfigRecord current;
    QByteArray currentBytes;
    outcome = link.verifyPassword(password);
    if (outcome.ok())
        outcome = link.readRecord(&current, &currentBytes);
    if (!outcome.ok())
        return reportOutcome(outcome);

    // Only the given fields change; every other bit goes back as the locator
    // sent it, even where the record's fields cannot show it.
    const QByteArray wanted = patch.appliedToBytes(currentBytes);
    outcome = link.sendFrame(wanted);
    // Verification runs only after the frame was sent and receives the patch's fields, so
    // vendorNum is compared only when it was given.
    if (outcome.ok())
        outcome = link.verifyWritten(password, wanted, patch.fields());
    if (!outcome.ok())
        return reportOutcome(outcome);
    printStatus(QStringLiteral("wrote and verified the locator on %1\n").arg(link.port()));
    return ExitSuccess;
}

} // namespace

// The command's name, help texts, option registration and run function together form what the
// command line dispatches.
CliCommand writeCli()
{
    CliCommand command;
    command.name = QStringLiteral("write");
    command.synopsis = QStringLiteral("[--port P] [--password DIGITS] [field options] [--from FILE.json]");
    command.summary = QStringLiteral("Change fields of the locator's record, then read it back.");
    command.description = QStringLiteral(
        "Every value is checked before anything is sent. The record is read first and only the "
        "bits of the fields given are changed: every other byte goes back as the locator holds it. "
        "After the write the record is read back and all 42 bytes are compared (the battery level "
        "in vendorNum only when it was given).");
    command.addOptions = [](QCommandLineParser &parser) {
        addPortOptions(parser);
        addPasswordOption(parser, kReadWritePassword);
        writeFields().addTo(parser);
    };
    command.run = runWrite;
    return command;
}
