#pragma once

#include "LedgerFault.h"

class QSqlDatabase;

// The ledger's tables. Version 1:
//
//   ledger_meta(key, value)   schema_version, first_mmsi, last_mmsi
//   units(id, time, settled, station, port, mmsi UNIQUE, name,
//         battery_percent, status, fields, record_hex, note)
//
// A later release raises kLedgerSchemaVersion and migrates older ledgers;
// this one refuses a ledger of a later version rather than guess at it.
constexpr int kLedgerSchemaVersion = 1;

// Creates the tables on first use (safe when several processes start at
// once) and checks the version of an existing ledger. For writing, it takes
// the write lock, which proves that the ledger can be written; otherwise a
// ledger without tables is refused. Runs in a transaction of its own.
LedgerResult prepareLedgerSchema(QSqlDatabase &db, bool postgres, bool forWriting);
