#pragma once

#include "Ledger.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

// Which rows of the ledger a report covers. A row belongs to the moment its
// MMSI was reserved (or the unit was seen), its "time".
struct LedgerFilter
{
    QDateTime since; // from this instant on; invalid: from the start
    QDateTime until; // before this instant; invalid: up to now
    QString station; // empty: every station
    QString port;    // empty: every port

    bool matches(const LedgerUnit &unit) const;
};

QList<LedgerUnit> filteredUnits(const QList<LedgerUnit> &units, const LedgerFilter &filter);

// A row's time as an instant; invalid when the ledger holds something else.
QDateTime unitTime(const LedgerUnit &unit);

// What a supervisor asks of a shift, worked out from the rows of the period.
// Hours are clock hours in local time.
struct LedgerSummary
{
    int units = 0;    // rows: every unit the line took on
    int verified = 0; // written and read back equal ("ok")
    QMap<QString, int> perStatus;
    QMap<QString, int> perStation;
    QMap<QString, int> verifiedPerStation;
    QMap<QDateTime, QMap<QString, int>> perHour; // local start of the hour -> station -> units
    qint64 firstMmsi = -1;                       // lowest and highest MMSI given in the period
    qint64 lastMmsi = -1;
    QDateTime firstTime; // local; invalid without rows
    QDateTime lastTime;
    QList<LedgerUnit> failed; // every row not "ok", in the ledger's order

    // Verified over units, from 0 to 1; -1 without units.
    double yield() const;
    // Units over the clock hours in which at least one unit was recorded.
    double unitsPerWorkingHour() const;
};

LedgerSummary summariseUnits(const QList<LedgerUnit> &units);

// What a status means, in a few words, for reports.
QString statusMeaning(const QString &status);
// Why a unit failed: its note, or what its status means when it has none.
QString failureReason(const LedgerUnit &unit);
