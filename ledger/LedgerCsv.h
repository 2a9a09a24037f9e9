#pragma once

#include "Ledger.h"

#include <QList>
#include <QString>

// How the CSV is laid out.
enum class CsvFlavour {
    // For scripts: UTF-8, line feeds, times in ISO 8601 UTC as the ledger holds them.
    Plain,
    // For spreadsheet programs that guess the encoding (Excel): a UTF-8
    // byte-order mark so Chinese names survive, CRLF line ends, times in
    // local time as "yyyy-MM-dd HH:mm:ss" so they are read as dates, and
    // cells that would start a formula made plain text.
    Spreadsheet,
};

// The ledger as CSV for spreadsheets: a header row, then one row per unit in
// the order they were recorded. Fields that hold commas, quotes or line
// breaks are quoted.
//
//   time,station,port,mmsi,name,battery_percent,status,settled,note,fields
QString ledgerCsv(const QList<LedgerUnit> &units, CsvFlavour flavour = CsvFlavour::Plain);
