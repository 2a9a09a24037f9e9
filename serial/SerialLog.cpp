/*
 * Defines the locator.serial category, which shows info messages and above by default.
 */
#include "SerialLog.h"

Q_LOGGING_CATEGORY(lcSerial, "locator.serial", QtInfoMsg)
