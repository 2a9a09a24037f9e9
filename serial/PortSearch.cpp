/*
 * Finds the port that holds the locator by asking each port in turn and keeping the first answer
 * that begins with the expected code. scanPorts fills channel.portNames from the port source.
 * queryPorts walks a list through queryPort, which opens a port, sends, waits with retries and
 * closes it again. queryDevice chains the scan and the walk.
 */
#include "PortSearch.h"

#include "PortSource.h"
#include "Serial.h"
#include "SerialLog.h"

#include "Commands.h"

namespace {
const QString kInfo = QStringLiteral("[Serial info]:");
// Line settings fixed for every query: 115200 baud, eight data bits, no parity, one stop bit, no
// flow control.
constexpr int kBaudRate = 115200;
// The first-byte wait of each attempt; with three attempts a silent port costs about three seconds
// before the next one is tried.
constexpr int kReplyTimeoutMs = 1000;
} // namespace

QStringList scanPorts(Serial &channel)
{
    emit channel.serial_event_report_signal(kInfo + QStringLiteral("串口检测中..."));
    // Cleared first, so ports gone since the last scan do not linger.
    channel.portNames.clear();
    const QStringList found = listPortNames();
    for (const QString &name : found) {
        channel.portNames.append(name);
        emit channel.serial_event_report_signal(kInfo + QStringLiteral("找到可用串口：") + name);
    }
    if (channel.portNames.isEmpty())
        emit channel.serial_error_report_signal(
            kInfo + QStringLiteral("找不到可用的串口，请检查好串口连接！！！\n"));
    else
        emit channel.serial_event_report_signal(kInfo + QStringLiteral("串口检测完毕！"));
    return channel.portNames;
}

QString queryPort(Serial &channel, const QString &portName, const QString &command, quint8 attempts,
                  const QString &expectedPrefix)
{
    return queryPortWithin(channel, portName, command, attempts, expectedPrefix, kReplyTimeoutMs);
}

QString queryPortWithin(Serial &channel, const QString &portName, const QString &command, quint8 attempts,
                        const QString &expectedPrefix, int replyTimeoutMs)
{
    // A port that will not open (absent, held by another program) costs nothing.
    if (!channel.openPort(portName, kBaudRate, QSerialPort::Data8, QSerialPort::NoParity,
                          QSerialPort::OneStop, QSerialPort::NoFlowControl))
        return kNoDeviceReply;
    qCDebug(lcSerial).noquote() << QStringLiteral("连接设备端口") + portName;
    // Traces carry the command with its password digits masked.
    qCDebug(lcSerial).noquote() << "send" << redactCommand(command);
    channel.sendHex(command);
    const QString answer = channel.waitReplyRetry(replyTimeoutMs, attempts);
    qCDebug(lcSerial).noquote() << "reply" << answer;
    // Closed but not deleted: the QSerialPort object stays with the channel until its next
    // openPort or its destruction.
    if (channel.port && channel.port->isOpen())
        channel.port->close();
    qCDebug(lcSerial).noquote() << "closed" << portName;
    // Only the first byte says whether this port holds the locator.
    if (!answer.isEmpty() && answer.left(2) == expectedPrefix)
        return answer;
    // An empty reply, or one such as "5540…" when "25" is expected, ends here as "FALSE".
    return kNoDeviceReply;
}

QString queryDevice(Serial &channel, const QString &command, quint8 attempts, const QString &expectedPrefix,
                    QString *answeredPort)
{
    return queryPorts(channel, scanPorts(channel), command, attempts, expectedPrefix, answeredPort);
}

QString queryPorts(Serial &channel, const QStringList &names, const QString &command, quint8 attempts,
                   const QString &expectedPrefix, QString *answeredPort)
{
    // Cleared first, so a search that finds no answer leaves it empty.
    if (answeredPort)
        answeredPort->clear();
    channel.portNames = names;
    qCDebug(lcSerial) << names;
    // Order decides: the first port whose reply fits wins, and later ports are not opened.
    for (const QString &name : names) {
        const QString answer = queryPort(channel, name, command, attempts, expectedPrefix);
        if (answer != kNoDeviceReply) {
            if (answeredPort)
                *answeredPort = name;
            return answer;
        }
    }
    return kNoDeviceReply;
}
