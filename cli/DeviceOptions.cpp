#include "DeviceOptions.h"

#include "Console.h"

#include <QCommandLineParser>
#include <QRegularExpression>

void addPortOptions(QCommandLineParser &parser)
{
    parser.addOption({QStringLiteral("port"),
                      QStringLiteral("Use this port only: a system name (ttyUSB0, COM3) or a device "
                                     "path. Without it every serial port is searched."),
                      QStringLiteral("P")});
    parser.addOption({QStringLiteral("verbose"),
                      QStringLiteral("Trace the exchanges on stderr (passwords masked).")});
}

QString portOption(const QCommandLineParser &parser)
{
    return parser.value(QStringLiteral("port"));
}

QString portOptionProblem(const QCommandLineParser &parser)
{
    // An empty name would silently mean "search every port".
    if (parser.optionNames().contains(QStringLiteral("port")) && portOption(parser).trimmed().isEmpty())
        return QStringLiteral("--port is empty: give a port such as ttyUSB0 or COM3, or leave out --port "
                              "to search every port");
    return QString();
}

void addPasswordOption(QCommandLineParser &parser, const QString &name, const QString &help)
{
    parser.addOption({name, help, QStringLiteral("DIGITS")});
}

Outcome passwordOption(const QCommandLineParser &parser, const QString &name, bool required,
                       QString *password)
{
    if (!parser.isSet(name)) {
        if (required) {
            return Outcome::failure(ExitBadArguments,
                                    QStringLiteral("--%1 is missing: give the password, 0 to 6 digits "
                                                   "(--%1 \"\" for none)").arg(name));
        }
        password->clear();
        return Outcome::success();
    }
    const QString value = parser.value(name);
    static const QRegularExpression digits(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{0,6}")));
    if (!digits.match(value).hasMatch()) {
        // The value itself is not repeated: it may be a mistyped password.
        return Outcome::failure(ExitBadArguments,
                                QStringLiteral("--%1 takes a password of 0 to 6 digits (0-9), nothing else")
                                    .arg(name));
    }
    *password = value;
    return Outcome::success();
}

int finish(const Outcome &outcome)
{
    if (!outcome.ok())
        printError(outcome.message);
    return outcome.exitCode;
}
