/*
 * Declares and reads the options that choose a serial port and supply passwords. For each
 * password, addPasswordOption declares three options (--NAME, --NAME-file, --NAME-prompt), and
 * passwordOption accepts at most one of them. Without any of them, passwordOption falls back to an
 * environment variable, then to an empty password, or to a refusal when the password is required.
 * Whatever the source, the value must match a pattern of 0 to kPasswordLength digits before it is
 * stored. The prompt path turns terminal echo off and restores the saved mode afterwards; every
 * refusal is an ExitBadArguments outcome.
 */
#include "DeviceOptions.h"

#include "Commands.h"
#include "Console.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

void addPortOptions(QCommandLineParser &parser)
{
    // -P is the short form; with no port every serial port is searched.
    parser.addOption({QStringLiteral("port"),
                      QStringLiteral("Use this port only: a system name (ttyUSB0, COM3) or a device "
                                     "path. Without it every serial port is searched."),
                      QStringLiteral("P")});
    parser.addOption(
        {QStringLiteral("verbose"), QStringLiteral("Trace the exchanges on stderr (passwords masked).")});
}

QString portOption(const QCommandLineParser &parser) { return parser.value(QStringLiteral("port")); }

QString portOptionProblem(const QCommandLineParser &parser)
{
    // An empty name would silently mean "search every port".
    if (parser.optionNames().contains(QStringLiteral("port")) && portOption(parser).trimmed().isEmpty())
        return QStringLiteral("--port is empty: give a port such as ttyUSB0 or COM3, or leave out --port "
                              "to search every port");
    return QString();
}

namespace {

// Derived from the option's name, for example "old" gives "old-file" and "old-prompt".
QString fileOptionName(const PasswordOption &option) { return option.name + QStringLiteral("-file"); }
QString promptOptionName(const PasswordOption &option) { return option.name + QStringLiteral("-prompt"); }

// The first line of the file: the password and nothing else.
Outcome passwordFromFile(const QString &optionName, const QString &path, QString *text)
{
    QFile file(path);
    // A directory or a missing path is refused before any open is tried.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        return Outcome::failure(ExitBadArguments,
                                QStringLiteral("--%1: cannot read %2").arg(optionName, quoted(path)));
    }
    *text = QString::fromUtf8(file.readLine(64)).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    return Outcome::success();
}

bool stdinIsTerminal()
{
#ifdef _WIN32
    return _isatty(_fileno(stdin)) != 0;
#else
    return ::isatty(STDIN_FILENO) != 0;
#endif
}

// Reads a line from the terminal with echo off, and restores it.
QString readWithoutEcho()
{
#ifdef _WIN32
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    // GetConsoleMode fails when stdin is redirected, and the mode is then neither changed nor
    // restored.
    const bool console = GetConsoleMode(input, &mode);
    if (console)
        SetConsoleMode(input, mode & ~DWORD(ENABLE_ECHO_INPUT));
#else
    termios saved{};
    const bool terminal = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // ECHONL still echoes the newline, so the cursor moves on after Enter while the digits
        // stay hidden.
        quiet.c_lflag |= ECHONL;
        // TCSAFLUSH drops any input typed before the change, so nothing typed earlier is taken as
        // the password.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
#endif
    // fgets reads at most 63 characters here; the rest of a longer line stays unread in stdin.
    char line[64] = {};
    const bool read = std::fgets(line, sizeof line, stdin) != nullptr;
#ifdef _WIN32
    if (console) {
        SetConsoleMode(input, mode);
        // The newline typed is not echoed either, so one is written to stderr to end the prompt
        // line.
        std::fputs("\n", stderr);
    }
#else
    if (terminal)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
#endif
    // When fgets fails (end of input) the result is an empty string.
    return read ? QString::fromLocal8Bit(line).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'))
                : QString();
}

} // namespace

QString passwordVariable(const PasswordOption &option)
{
    // The plain "password" option uses LOCATOR_PASSWORD; any other uses its upper-cased name, for
    // example "old" gives LOCATOR_OLD_PASSWORD.
    if (option.name == QLatin1String("password"))
        return QStringLiteral("LOCATOR_PASSWORD");
    return QStringLiteral("LOCATOR_%1_PASSWORD").arg(option.name.toUpper());
}

void addPasswordOption(QCommandLineParser &parser, const PasswordOption &option)
{
    // The help names the file and prompt options and the variable, so users see the ways that keep
    // the password out of the process list.
    const QString help = QStringLiteral("%1, 0 to %2 digits%3. Others see it in the process list: prefer "
                                        "--%4, --%5 or the variable %6.")
                             .arg(option.what)
                             .arg(kPasswordLength)
                             .arg(option.required ? QString() : QStringLiteral(" (default: none)"))
                             .arg(fileOptionName(option), promptOptionName(option), passwordVariable(option));
    parser.addOption({option.name, help, QStringLiteral("DIGITS")});
    parser.addOption({fileOptionName(option),
                      QStringLiteral("Read the %1 from the first line of this file.").arg(option.name),
                      QStringLiteral("PATH")});
    parser.addOption({promptOptionName(option),
                      QStringLiteral("Ask for the %1 on the terminal, without echo.").arg(option.name)});
}

Outcome passwordOption(const QCommandLineParser &parser, const PasswordOption &option, QString *password)
{
    const QString &name = option.name;
    const QString fileName = fileOptionName(option);
    const QString promptName = promptOptionName(option);
    // Counts the ways used: --old together with --old-prompt gives 2 and is refused before
    // anything is read.
    const int given = int(parser.isSet(name)) + int(parser.isSet(fileName)) + int(parser.isSet(promptName));
    if (given > 1) {
        return Outcome::failure(
            ExitBadArguments,
            QStringLiteral("give the %1 one way only: --%1, --%2 or --%3").arg(name, fileName, promptName));
    }
    const QString variable = passwordVariable(option);
    QString value;
    // Names where the value came from for the refusal below, so the value itself never appears in
    // a message.
    QString source = QStringLiteral("--") + name;
    if (parser.isSet(name)) {
        value = parser.value(name);
    } else if (parser.isSet(fileName)) {
        const Outcome read = passwordFromFile(fileName, parser.value(fileName), &value);
        if (!read.ok())
            return read;
        source = QStringLiteral("the file of --") + fileName;
    } else if (parser.isSet(promptName)) {
        // Prompting needs a terminal; a script with redirected stdin is pointed to the file option
        // or the variable.
        if (!stdinIsTerminal()) {
            return Outcome::failure(ExitBadArguments,
                                    QStringLiteral("--%1 needs a terminal: use --%2 or %3 in scripts")
                                        .arg(promptName, fileName, variable));
        }
        // The prompt goes to stderr, so stdout keeps only data.
        printStatus(QStringLiteral("%1: ").arg(option.what));
        value = readWithoutEcho();
        source = QStringLiteral("the %1 typed").arg(name);
    } else if (qEnvironmentVariableIsSet(qPrintable(variable))) {
        value = qEnvironmentVariable(qPrintable(variable));
        source = variable;
    } else {
        // An optional password that was given no way at all means none: the output is cleared and
        // success returned.
        if (option.required) {
            return Outcome::failure(ExitBadArguments,
                                    QStringLiteral("--%1 is missing: give the password, 0 to %2 digits "
                                                   "(--%1 \"\" for none), or use --%3, --%4 or %5")
                                        .arg(name)
                                        .arg(kPasswordLength)
                                        .arg(fileName, promptName, variable));
        }
        password->clear();
        return Outcome::success();
    }
    // Built once; anchoredPattern makes the whole string match, so with six digits allowed
    // "123456" and "" pass while "1234567" and "12a" fail.
    static const QRegularExpression digits(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{0,%1}").arg(kPasswordLength)));
    if (!digits.match(value).hasMatch()) {
        // The value itself is not repeated: it may be a mistyped password.
        return Outcome::failure(ExitBadArguments,
                                QStringLiteral("%1 must be a password of 0 to %2 digits (0-9), nothing else")
                                    .arg(source)
                                    .arg(kPasswordLength));
    }
    *password = value;
    return Outcome::success();
}
