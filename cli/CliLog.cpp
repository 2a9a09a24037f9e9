/*
 * Defines the tool's trace category; with QtInfoMsg as its default, debug traces stay off until
 * enabled.
 */
#include "CliLog.h"

Q_LOGGING_CATEGORY(lcCli, "locator.cli", QtInfoMsg)
