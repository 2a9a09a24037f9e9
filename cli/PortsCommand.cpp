#include "CliCommand.h"

#include "Console.h"
#include "ExitCode.h"

#include <QSerialPortInfo>

namespace {

QString hex4(quint16 id) { return QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0')); }

int runPorts(const QCommandLineParser &)
{
    const auto ports = QSerialPortInfo::availablePorts();
    if (ports.isEmpty()) {
        printStatus(QStringLiteral("no serial port found: plug in the USB-serial adapter; on Linux "
                                   "also check that you are in the dialout group\n"));
        return ExitSuccess;
    }
    for (const QSerialPortInfo &info : ports) {
        QStringList columns{info.portName(), info.systemLocation()};
        QString description = info.description();
        if (!info.manufacturer().isEmpty())
            description += QStringLiteral(" (%1)").arg(info.manufacturer());
        columns << description.trimmed();
        if (info.hasVendorIdentifier() && info.hasProductIdentifier())
            columns << QStringLiteral("%1:%2").arg(hex4(info.vendorIdentifier()),
                                                   hex4(info.productIdentifier()));
        else
            columns << QString();
        printOut(columns.join(QLatin1Char('\t')) + QLatin1Char('\n'));
    }
    return ExitSuccess;
}

} // namespace

CliCommand portsCli()
{
    CliCommand command;
    command.name = QStringLiteral("ports");
    command.synopsis = QString();
    command.summary = QStringLiteral("List the serial ports the system offers.");
    command.description = QStringLiteral(
        "One line per port, tab-separated: name, device, description (maker), USB vendor:product id "
        "when known. Any of these names can be given to --port.");
    command.run = runPorts;
    return command;
}
