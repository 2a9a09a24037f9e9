/*
 * Defines the line's logging category, showing info messages and above.
 */
#include "LineLog.h"

Q_LOGGING_CATEGORY(lcLine, "locator.line", QtInfoMsg)
