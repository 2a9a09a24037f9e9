#pragma once

#include <QString>
#include <QStringList>

class Serial;

// Lists the available ports into channel.portNames and returns them; an
// empty list (reported through serial_error_report_signal) when there are
// none.
QStringList scanPorts(Serial &channel);

// Sends the command on every port in turn and returns the first reply whose
// first two hex digits equal expectedPrefix, whole, or "FALSE". No port is
// left open when it returns. answeredPort, when given, receives the name of
// the port that gave the reply (empty with "FALSE").
QString queryDevice(Serial &channel, const QString &command, quint8 attempts, const QString &expectedPrefix,
                    QString *answeredPort = nullptr);

// Like queryDevice, over the given ports instead of those the port source
// lists: channel.portNames receives them. "FALSE" when none answered so.
QString queryPorts(Serial &channel, const QStringList &portNames, const QString &command, quint8 attempts,
                   const QString &expectedPrefix, QString *answeredPort = nullptr);

// Like queryDevice, on the one named port only: an operation whose first
// request found the locator sends its later requests there, so that they
// reach the unit that accepted its password and no other. "FALSE" when the
// port does not open or its reply does not begin with expectedPrefix.
QString queryPort(Serial &channel, const QString &portName, const QString &command, quint8 attempts,
                  const QString &expectedPrefix);

// queryPort with a first-byte wait of its own instead of the protocol's
// 1000 ms: for polling a port whose locator, when there, answers at once.
QString queryPortWithin(Serial &channel, const QString &portName, const QString &command, quint8 attempts,
                        const QString &expectedPrefix, int replyTimeoutMs);

// What the searches give back when no port answered with the expected code.
inline const QString kNoDeviceReply = QStringLiteral("FALSE");
