/*
 * Implements the "ports" command, which lists QSerialPortInfo::availablePorts() either as
 * tab-separated text lines or as an indented JSON array when --json is set. portsCli registers the
 * option and runPorts, and runPorts reads the option at run time. An empty port list prints a hint
 * but still exits with success.
 */
#include "CliCommand.h"

#include "Console.h"
#include "ExitCode.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSerialPortInfo>

namespace {

const QString kJson = QStringLiteral("json");

// Zero-padded hex, always four digits: 0x403 gives "0403".
QString hex4(quint16 id) { return QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0')); }

QString portLine(const QSerialPortInfo &info)
{
    QStringList columns{info.portName(), info.systemLocation()};
    QString description = info.description();
    // trimmed() below removes the leading space when there is no description: an empty description
    // with maker "X" gives "(X)".
    if (!info.manufacturer().isEmpty())
        description += QStringLiteral(" (%1)").arg(info.manufacturer());
    columns << description.trimmed();
    // The id column needs both ids; with only one known it stays empty, so every line has four
    // tab-separated columns.
    if (info.hasVendorIdentifier() && info.hasProductIdentifier())
        columns << QStringLiteral("%1:%2").arg(hex4(info.vendorIdentifier()), hex4(info.productIdentifier()));
    else
        columns << QString();
    return columns.join(QLatin1Char('\t')) + QLatin1Char('\n');
}

// Keys a script can rely on: always present, empty or null when unknown.
QJsonObject portObject(const QSerialPortInfo &info)
{
    // Unlike the text column, vendorId and productId are judged separately, so one can be null
    // while the other is set.
    return QJsonObject{
        {QStringLiteral("name"), info.portName()},
        {QStringLiteral("device"), info.systemLocation()},
        {QStringLiteral("description"), info.description()},
        {QStringLiteral("manufacturer"), info.manufacturer()},
        {QStringLiteral("serialNumber"), info.serialNumber()},
        {QStringLiteral("vendorId"),
         info.hasVendorIdentifier() ? QJsonValue(hex4(info.vendorIdentifier())) : QJsonValue()},
        {QStringLiteral("productId"),
         info.hasProductIdentifier() ? QJsonValue(hex4(info.productIdentifier())) : QJsonValue()},
    };
}

int runPorts(const QCommandLineParser &parser)
{
    const auto ports = QSerialPortInfo::availablePorts();
    // An empty list is not an error: after the hint, the JSON branch prints "[]" and the text
    // branch prints nothing, and both return ExitSuccess.
    if (ports.isEmpty()) {
        printStatus(QStringLiteral("no serial port found: plug in the USB-serial adapter; on Linux "
                                   "also check that you are in the dialout group\n"));
    }
    if (parser.isSet(kJson)) {
        QJsonArray array;
        for (const QSerialPortInfo &info : ports)
            array.append(portObject(info));
        printOut(QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented)));
        return ExitSuccess;
    }
    for (const QSerialPortInfo &info : ports)
        printOut(portLine(info));
    return ExitSuccess;
}

} // namespace

CliCommand portsCli()
{
    CliCommand command;
    command.name = QStringLiteral("ports");
    command.synopsis = QStringLiteral("[--json]");
    command.summary = QStringLiteral("List the serial ports the system offers.");
    command.description = QStringLiteral(
        "One line per port, tab-separated: name, device, description (maker), USB vendor:product id "
        "when known. Any of these names can be given to --port.");
    command.addOptions = [](QCommandLineParser &parser) {
        parser.addOption({kJson,
                          QStringLiteral("Print a JSON array, one object per port with the keys name, "
                                         "device, description, manufacturer, serialNumber, vendorId "
                                         "and productId (4 hex digits, or null when unknown).")});
    };
    command.run = runPorts;
    return command;
}
