#include "DeviceOptions.h"

#include "Commands.h"
#include "Console.h"

#include <QCommandLineParser>
#include <QRegularExpression>

void addPortOptions(QCommandLineParser &parser)
{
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

void addPasswordOption(QCommandLineParser &parser, const PasswordOption &option)
{
    const QString help = QStringLiteral("%1, 0 to %2 digits%3.")
                             .arg(option.what)
                             .arg(kPasswordLength)
                             .arg(option.required ? QString() : QStringLiteral(" (default: none)"));
    parser.addOption({option.name, help, QStringLiteral("DIGITS")});
}

Outcome passwordOption(const QCommandLineParser &parser, const PasswordOption &option, QString *password)
{
    const QString &name = option.name;
    if (!parser.isSet(name)) {
        if (option.required) {
            return Outcome::failure(ExitBadArguments,
                                    QStringLiteral("--%1 is missing: give the password, 0 to %2 digits "
                                                   "(--%1 \"\" for none)")
                                        .arg(name)
                                        .arg(kPasswordLength));
        }
        password->clear();
        return Outcome::success();
    }
    const QString value = parser.value(name);
    static const QRegularExpression digits(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{0,%1}").arg(kPasswordLength)));
    if (!digits.match(value).hasMatch()) {
        // The value itself is not repeated: it may be a mistyped password.
        return Outcome::failure(ExitBadArguments,
                                QStringLiteral("--%1 takes a password of 0 to %2 digits (0-9), nothing else")
                                    .arg(name)
                                    .arg(kPasswordLength));
    }
    *password = value;
    return Outcome::success();
}
