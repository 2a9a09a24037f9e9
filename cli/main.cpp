// locator-cli: reads and writes net locators from scripts and factory lines.

#include "CliCommand.h"
#include "Console.h"
#include "WindowsConsole.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    useUtf8Console();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("locator-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(LOCATOR_VERSION));
    installMessageFilter();
    return runCli(QCoreApplication::arguments());
}
