#pragma once

#include "ExitCode.h"
#include "LedgerFault.h"
#include "LedgerLocation.h"

class QCommandLineParser;

// --ledger URL and --station NAME, shared by produce and ledger.
void addLedgerOptions(QCommandLineParser &parser, bool withStation);
// Exit 2 for a postgresql:// URL that is not complete.
Outcome ledgerLocationOption(const QCommandLineParser &parser, LedgerLocation *location);
// The station's name: --station, or the host name.
QString stationOption(const QCommandLineParser &parser);

// The exit status of a ledger fault, with its message.
Outcome ledgerOutcome(const LedgerResult &result);
