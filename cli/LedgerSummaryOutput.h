#pragma once

#include "LedgerReport.h"

#include <QString>

// What a report says besides the figures of its rows: which ledger, which
// period, and the ledger's range and next free MMSI (which belong to the
// whole ledger, not to the period).
struct ReportFrame
{
    QString ledgerName;
    LedgerFilter filter;
    bool rangeKnown = false;
    quint32 firstOfRange = 0;
    quint32 lastOfRange = 0;
    qint64 nextFree = -1;
    QDateTime made; // local
};

// Times in reports: local, to the minute (or second).
QString localMinute(const QDateTime &time);
QString localSecond(const QDateTime &time);
// "75.0 %", or "-" without units.
QString yieldText(double yield);
// The local time zone as "UTC+08:00".
QString utcOffsetText(const QDateTime &time);

// "key<TAB>value" lines, then a table per station and per hour.
QString summaryText(const LedgerSummary &summary, const ReportFrame &frame);
// One JSON object with the same figures.
QString summaryJson(const LedgerSummary &summary, const ReportFrame &frame);
