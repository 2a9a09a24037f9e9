/*
 * Dispatches the tool's arguments. runTool consumes the leading global options and picks a command
 * by name from the static cliCommands table. runCommand then builds that command's own
 * QCommandLineParser through prepareParser, checks the positionals and repeated options, sets
 * verbosity and calls the command's run. All help texts are assembled from the same table, from
 * each command's parser help and from commandExamples. runCli wraps all of this and turns a
 * successful run whose stdout writes were lost into a failure.
 */
#include "CliCommand.h"

#include "Console.h"
#include "DeviceOptions.h"
#include "ExitCode.h"

#include <QCommandLineParser>

namespace {

const QString kTool = QStringLiteral("locator-cli");
const QString kExitCodesTopic = QStringLiteral("exit-codes");
const QString kVerbose = QStringLiteral("--verbose");

// The options that may stand before the command and apply to every command.
struct GlobalOptions
{
    bool verbose = false;
};

QString exitCodesHelp()
{
    // Writes one line per entry of kExitCodeMeanings, with the code right-aligned in three
    // columns: code 5 gives "  5  " followed by its meaning.
    QString text = QStringLiteral("Exit status:\n");
    for (const ExitCodeMeaning &entry : kExitCodeMeanings)
        text += QStringLiteral("%1  %2\n").arg(int(entry.code), 3).arg(QLatin1String(entry.meaning));
    return text;
}

QString exitCodesPointer()
{
    // Ends every help text in place of the full table, which only 'help exit-codes' prints.
    return QStringLiteral("Exit status: 0 on success; '%1 help %2' lists the others.\n")
        .arg(kTool, kExitCodesTopic);
}

QString toolHelp()
{
    QString text = QStringLiteral("Usage: %1 [--verbose] COMMAND [options]\n\n"
                                  "Reads and writes the AIS static data of a net locator on a serial "
                                  "port, for scripts and factory lines.\nData goes to stdout, progress "
                                  "and errors to stderr.\n\nCommands:\n")
                       .arg(kTool);
    for (const CliCommand &command : cliCommands())
        text += QStringLiteral("  %1 %2\n").arg(command.name, -15).arg(command.summary);
    text += QStringLiteral("\nOptions before the command:\n"
                           "  --verbose       Trace the exchanges on stderr (passwords masked).\n"
                           "  -h, --help      Show this help.\n"
                           "  -v, --version   Show the version.\n\n"
                           "Run '%1 help COMMAND' or '%1 COMMAND --help' for a command's options and "
                           "examples.\n")
                .arg(kTool);
    return text + exitCodesPointer();
}

const CliCommand *findCommand(const QString &name)
{
    // Searches linearly in table order. It returns a pointer into the static table, valid for the
    // life of the program, or null when no name matches.
    for (const CliCommand &command : cliCommands()) {
        if (command.name == name)
            return &command;
    }
    return nullptr;
}

void prepareParser(const CliCommand &command, QCommandLineParser &parser)
{
    // The description is the summary, followed by the longer text after a blank line when there is
    // one.
    QString description = command.summary;
    if (!command.description.isEmpty())
        description += QStringLiteral("\n\n") + command.description;
    parser.setApplicationDescription(description);
    parser.addHelpOption();
    for (const CliCommand::Positional &positional : command.positionals)
        parser.addPositionalArgument(positional.name, positional.help);
    // addOptions may be empty; it is then skipped, and the command has only --help and its
    // positionals.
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
    // Only the text before the first newline is replaced. trimmed drops the trailing space left by
    // an empty synopsis. Because the newline that ended Qt's line stays in place, the new usage
    // line is followed by a blank line.
    text.replace(0, endOfUsage,
                 QStringLiteral("Usage: %1 %2 %3\n").arg(kTool, command.name, command.synopsis).trimmed()
                     + QLatin1Char('\n'));
    const QStringList examples = commandExamples(command.name);
    if (!examples.isEmpty()) {
        text += QStringLiteral("\nExamples:\n");
        for (const QString &example : examples)
            text += QStringLiteral("  ") + example + QLatin1Char('\n');
    }
    return text + QLatin1Char('\n') + exitCodesPointer();
}

int unknownCommand(const QString &name)
{
    printError(
        QStringLiteral("unknown command \"%1\": run '%2 --help' for the list of commands").arg(name, kTool));
    return ExitBadArguments;
}

int unknownTopic(const QString &name)
{
    printError(QStringLiteral("no help on \"%1\": give a command, or %2").arg(name, kExitCodesTopic));
    return ExitBadArguments;
}

// What the parser lets pass but the tool refuses: an option given twice
// (which of the two was meant?), unless the command takes it several times,
// and an empty port name.
QString optionProblem(const CliCommand &command, const QCommandLineParser &parser)
{
    QStringList seen;
    // optionNames lists a name once for each time it was given, so "--port COM3 --port COM4" is
    // refused unless "port" is in repeatable. A one-letter name is shown with a single dash.
    for (const QString &name : parser.optionNames()) {
        if (seen.contains(name) && !command.repeatable.contains(name))
            return QStringLiteral("%1%2 is given more than once; give it once")
                .arg(name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"), name);
        seen << name;
    }
    // The port check runs only after no option is found repeated.
    return portOptionProblem(parser);
}

int runCommand(const CliCommand &command, const QStringList &arguments, const GlobalOptions &global)
{
    QCommandLineParser parser;
    prepareParser(command, parser);
    if (!parser.parse(arguments)) {
        QString problem = parser.errorText();
        // Qt's error text loses its final full stop so that the hint can follow after a colon.
        if (problem.endsWith(QLatin1Char('.')))
            problem.chop(1);
        printError(QStringLiteral("%1: run '%2 help %3' for its options").arg(problem, kTool, command.name));
        return ExitBadArguments;
    }
    // Either --help or --help-all prints the command's help and succeeds. This is checked before
    // the positionals, so "read --help" works without the other arguments.
    if (parser.isSet(QStringLiteral("help")) || parser.optionNames().contains(QStringLiteral("help-all"))) {
        printOut(commandHelp(command));
        return ExitSuccess;
    }
    const QStringList positionals = parser.positionalArguments();
    // The count must match exactly, because no positional is optional: a command with one
    // positional given none is refused with its usage line.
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
    // Tracing is on when --verbose comes before the command, or when the command declares and
    // receives its own verbose option.
    setVerbose(global.verbose || parser.optionNames().contains(QStringLiteral("verbose")));
    return command.run(parser);
}

int runHelp(const QString &topic)
{
    if (topic.isEmpty()) {
        printOut(toolHelp());
        return ExitSuccess;
    }
    // "exit-codes" is tested before the command names, so a command with that name could never get
    // its help through 'help'.
    if (topic == kExitCodesTopic) {
        printOut(exitCodesHelp());
        return ExitSuccess;
    }
    const CliCommand *command = findCommand(topic);
    if (!command)
        return unknownTopic(topic);
    printOut(commandHelp(*command));
    return ExitSuccess;
}

int runTool(const QStringList &arguments)
{
    GlobalOptions global;
    // Index 0 holds the program name, so scanning starts at 1.
    int at = 1;
    // Options before the command: the ones every command shares, help and version.
    for (; at < arguments.size() && arguments.at(at).startsWith(QLatin1Char('-')); ++at) {
        const QString &option = arguments.at(at);
        if (option == kVerbose) {
            global.verbose = true;
        } else if (option == QLatin1String("-h") || option == QLatin1String("--help")
                   || option == QLatin1String("-?")) {
            return runHelp(QString());
        } else if (option == QLatin1String("--version") || option == QLatin1String("-v")) {
            printOut(QStringLiteral("%1 %2\n").arg(kTool, QStringLiteral(LOCATOR_VERSION)));
            return ExitSuccess;
        } else {
            printError(QStringLiteral("unknown option \"%1\" before the command: only --verbose, --help and "
                                      "--version go there; a command's own options follow the command")
                           .arg(option));
            return ExitBadArguments;
        }
    }
    const QString name = arguments.value(at);
    if (name.isEmpty()) {
        // With no command, the tool help goes to stderr and the status is ExitBadArguments,
        // whereas 'help' prints to stdout and succeeds.
        printStatus(toolHelp());
        return ExitBadArguments;
    }
    if (name == QLatin1String("help")) {
        // 'help' takes at most one more argument; value() past the end gives an empty topic, which
        // prints the tool help.
        if (arguments.size() > at + 2) {
            printError(QStringLiteral("help takes one command or topic: %1 help [COMMAND|%2]")
                           .arg(kTool, kExitCodesTopic));
            return ExitBadArguments;
        }
        return runHelp(arguments.value(at + 1));
    }
    const CliCommand *command = findCommand(name);
    if (!command)
        return unknownCommand(name);
    // The command's parser sees the program name followed by the command's own arguments.
    return runCommand(*command, QStringList{arguments.first()} + arguments.mid(at + 1), global);
}

} // namespace

const QVector<CliCommand> &cliCommands()
{
    // The list is built once, on first use, in the order the tool help lists the commands; the
    // pointers from findCommand point into it.
    static const QVector<CliCommand> commands
        = {portsCli(),   readCli(),   writeCli(),  setPasswordCli(), clearPasswordCli(),
           produceCli(), ledgerCli(), encodeCli(), decodeCli()};
    return commands;
}

int runCli(const QStringList &arguments)
{
    const int status = runTool(arguments);
    const QString lost = lostOutputReason();
    // A failing status is returned unchanged even when output was lost. Only a run that would
    // otherwise succeed becomes ExitFailure when lostOutputReason reports a reason.
    if (lost.isEmpty() || status != ExitSuccess)
        return status;
    printError(QStringLiteral("the output could not be written to stdout (%1): check that the disk "
                              "or the file it goes to has room, then run the command again")
                   .arg(lost));
    return ExitFailure;
}
