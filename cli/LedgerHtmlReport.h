#pragma once

#include "LedgerSummaryOutput.h"

// The summary as one self-contained HTML page (styles and the chart inline,
// nothing fetched), to print or mail at the end of a shift: the figures, a
// chart of units per hour per station and the failed units with reasons.
QString ledgerHtmlReport(const LedgerSummary &summary, const ReportFrame &frame);
