#pragma once

#include <QLoggingCategory>

// The tool's own traces: which port is tried, what the port layer reports.
// Off by default; --verbose switches on every "locator.*" category, and so
// does QT_LOGGING_RULES="locator.*.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcCli)
