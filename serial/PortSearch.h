#pragma once

#include <QString>
#include <QStringList>

class Serial;

// Lists the available ports into channel.portNames and returns them.
QStringList scanPorts(Serial &channel);

// Sends the command on every port in turn and returns the first reply whose
// first two hex digits equal expectedPrefix, whole, or "FALSE". No port is
// left open when it returns.
QString queryDevice(Serial &channel, const QString &command, quint8 attempts,
                    const QString &expectedPrefix);

inline const QString kNoDeviceReply = QStringLiteral("FALSE");
