#include "CliCommand.h"

#include "Console.h"
#include "DeviceOptions.h"
#include "ExitCode.h"

#include <QCommandLineParser>

namespace {

const QString kTool = QStringLiteral("locator-cli");

QString exitStatusHelp()
{
    return QStringLiteral("Exit status:\n"
                          "  0  success\n"
                          "  1  other failure\n"
                          "  2  bad arguments or values; nothing was written\n"
                          "  3  no locator found\n"
                          "  4  wrong password\n"
                          "  5  no answer to the data request (read or write), or an incomplete record\n"
                          "  6  the record read back differs from the one written\n"
                          "  7  MMSI range used up (produce)\n"
                          "  8  the ledger cannot be opened or written (produce, ledger)\n"
                          "  9  the ledger failed mid-run; nothing more was sent (produce)\n"
                          " 10  the ledger holds another MMSI range (produce)\n"
                          " 11  the ledger was written by a later release (produce, ledger)\n");
}

QString toolHelp()
{
    QString text = QStringLiteral("Usage: %1 COMMAND [options]\n\n"
                                  "Reads and writes the AIS static data of a net locator on a serial "
                                  "port, for scripts and factory lines.\nData goes to stdout, progress "
                                  "and errors to stderr.\n\nCommands:\n")
                       .arg(kTool);
    for (const CliCommand &command : cliCommands())
        text += QStringLiteral("  %1 %2\n").arg(command.name, -15).arg(command.summary);
    text += QStringLiteral("\nRun '%1 help COMMAND' or '%1 COMMAND --help' for a command's options.\n\n")
                .arg(kTool);
    return text + exitStatusHelp();
}

const CliCommand *findCommand(const QString &name)
{
    for (const CliCommand &command : cliCommands()) {
        if (command.name == name)
            return &command;
    }
    return nullptr;
}

void prepareParser(const CliCommand &command, QCommandLineParser &parser)
{
    QString description = command.summary;
    if (!command.description.isEmpty())
        description += QStringLiteral("\n\n") + command.description;
    parser.setApplicationDescription(description);
    parser.addHelpOption();
    for (const QString &positional : command.positionals)
        parser.addPositionalArgument(positional, QString());
    if (command.addOptions)
        command.addOptions(parser);
}

QString commandHelp(const CliCommand &command)
{
    QCommandLineParser parser;
    prepareParser(command, parser);
    QString text = parser.helpText();
    // Qt's usage line puts the options before the command; ours is the other way round.
    const int endOfUsage = text.indexOf(QLatin1Char('\n'));
    text.replace(0, endOfUsage,
                 QStringLiteral("Usage: %1 %2 %3\n").arg(kTool, command.name, command.synopsis));
    return text + QLatin1Char('\n') + exitStatusHelp();
}

int unknownCommand(const QString &name)
{
    printError(
        QStringLiteral("unknown command \"%1\": run '%2 --help' for the list of commands").arg(name, kTool));
    return ExitBadArguments;
}

// What the parser lets pass but the tool refuses: an option given twice
// (which of the two was meant?), unless the command takes it several times,
// and an empty port name.
QString optionProblem(const CliCommand &command, const QCommandLineParser &parser)
{
    QStringList seen;
    for (const QString &name : parser.optionNames()) {
        if (seen.contains(name) && !command.repeatable.contains(name))
            return QStringLiteral("%1%2 is given more than once; give it once")
                .arg(name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"), name);
        seen << name;
    }
    return portOptionProblem(parser);
}

int runCommand(const CliCommand &command, const QStringList &arguments)
{
    QCommandLineParser parser;
    prepareParser(command, parser);
    if (!parser.parse(arguments)) {
        QString problem = parser.errorText();
        if (problem.endsWith(QLatin1Char('.')))
            problem.chop(1);
        printError(QStringLiteral("%1: run '%2 help %3' for its options").arg(problem, kTool, command.name));
        return ExitBadArguments;
    }
    if (parser.isSet(QStringLiteral("help")) || parser.optionNames().contains(QStringLiteral("help-all"))) {
        printOut(commandHelp(command));
        return ExitSuccess;
    }
    const QStringList positionals = parser.positionalArguments();
    if (positionals.size() != command.positionals.size()) {
        printError(QStringLiteral("%1 %2 takes %3 argument(s) besides its options, got %4: "
                                  "usage: %1 %2 %5")
                       .arg(kTool, command.name)
                       .arg(command.positionals.size())
                       .arg(positionals.size())
                       .arg(command.synopsis));
        return ExitBadArguments;
    }
    const QString problem = optionProblem(command, parser);
    if (!problem.isEmpty()) {
        printError(QStringLiteral("%1: run '%2 help %3' for its options").arg(problem, kTool, command.name));
        return ExitBadArguments;
    }
    setVerbose(parser.optionNames().contains(QStringLiteral("verbose")));
    return command.run(parser);
}

} // namespace

const QVector<CliCommand> &cliCommands()
{
    static const QVector<CliCommand> commands
        = {portsCli(),   readCli(),   writeCli(),  setPasswordCli(), clearPasswordCli(),
           produceCli(), ledgerCli(), encodeCli(), decodeCli()};
    return commands;
}

namespace {

int runTool(const QStringList &arguments)
{
    const QString first = arguments.value(1);
    if (first.isEmpty()) {
        printStatus(toolHelp());
        return ExitBadArguments;
    }
    if (first == QLatin1String("-h") || first == QLatin1String("--help") || first == QLatin1String("-?")
        || (first == QLatin1String("help") && arguments.size() == 2)) {
        printOut(toolHelp());
        return ExitSuccess;
    }
    if (first == QLatin1String("--version") || first == QLatin1String("-v")) {
        printOut(QStringLiteral("%1 %2\n").arg(kTool, QStringLiteral(LOCATOR_VERSION)));
        return ExitSuccess;
    }
    if (first == QLatin1String("help")) {
        const CliCommand *command = findCommand(arguments.value(2));
        if (!command)
            return unknownCommand(arguments.value(2));
        printOut(commandHelp(*command));
        return ExitSuccess;
    }
    const CliCommand *command = findCommand(first);
    if (!command)
        return unknownCommand(first);
    // The command's parser sees the program name followed by the command's own arguments.
    return runCommand(*command, QStringList{arguments.first()} + arguments.mid(2));
}

} // namespace

int runCli(const QStringList &arguments)
{
    const int status = runTool(arguments);
    const QString lost = lostOutputReason();
    if (lost.isEmpty() || status != ExitSuccess)
        return status;
    printError(QStringLiteral("the output could not be written to stdout (%1): check that the disk "
                              "or the file it goes to has room, then run the command again")
                   .arg(lost));
    return ExitFailure;
}
