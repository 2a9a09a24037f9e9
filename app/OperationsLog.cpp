/*
 * Defines the operations log category; messages below info level start disabled.
 */
#include "OperationsLog.h"

Q_LOGGING_CATEGORY(lcOperations, "locator.operations", QtInfoMsg)
