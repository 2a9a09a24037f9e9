#pragma once

#include <QString>

// The name to give QSerialPort for a port the user or the system named.
// Windows reaches COM10 and above only through the device namespace
// ("\\.\COM23"); QSerialPort adds that prefix, but only to names that begin
// with upper-case "COM", while Windows port names ignore case. This adds it
// to "com23" and "Com23" as well. Other names, and every name elsewhere than
// on Windows, are returned as they are.
QString systemPortName(const QString &name);
