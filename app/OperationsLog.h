#pragma once

#include <QLoggingCategory>

// Traces of the window's own steps (the language switch). Off by default;
// switched on with QT_LOGGING_RULES="locator.operations.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcOperations)
