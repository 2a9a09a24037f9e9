#pragma once

#include "ExitCode.h"
#include "LedgerReport.h"

class QCommandLineParser;

// --since, --until, --station and --port of the ledger's reports and export.
void addReportFilterOptions(QCommandLineParser &parser);
// Exit 2 for a time that cannot be read, or a period that ends before it starts.
Outcome reportFilterOption(const QCommandLineParser &parser, LedgerFilter *filter);

// A local date and time as given on the command line: "2026-03-02",
// "2026-03-02 08:00", "2026-03-02T08:00:30". A date alone is the start of
// that day, or with endOfDay the start of the next, so that --until with a
// date takes that whole day in. Invalid when it cannot be read.
QDateTime localTimeArgument(const QString &text, bool endOfDay);
