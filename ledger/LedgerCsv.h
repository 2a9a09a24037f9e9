#pragma once

#include "Ledger.h"

#include <QList>
#include <QString>

// The ledger as CSV for spreadsheets: a header row, then one row per unit in
// the order they were recorded. Fields that hold commas, quotes or line
// breaks are quoted.
//
//   time,station,port,mmsi,name,battery_percent,status,settled,note,fields
QString ledgerCsv(const QList<LedgerUnit> &units);
