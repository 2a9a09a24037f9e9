#pragma once

#include "ConfigRecord.h"

#include <QLoggingCategory>

// Traces of the records read and written. Off by default; switched on with
// QT_LOGGING_RULES="locator.protocol.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcProtocol)

// One line with every field of the record, after `what` ("read", "write").
void traceRecord(const char *what, const ConfigRecord &record);
