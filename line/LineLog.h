#pragma once

#include <QLoggingCategory>

// The line's own traces: which port is tried, what the port layer reports.
Q_DECLARE_LOGGING_CATEGORY(lcLine)
