#pragma once

#include "ExitCode.h"
#include "LinkResult.h"

// A device step's fault as the command line says it: the exit status and a
// message that says what to do, naming the options that help.
Outcome linkOutcome(const LinkResult &result);
