#pragma once

#include <QLoggingCategory>

// Traces of the port search: the ports listed, each port tried, each command
// sent (passwords masked) and each reply. Off by default; switched on with
// QT_LOGGING_RULES="locator.serial.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcSerial)
