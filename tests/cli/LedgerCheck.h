#pragma once

#include "Ledger.h"

#include <QList>
#include <QString>

// Reads a ledger back for a test.
QList<LedgerUnit> ledgerRows(const LedgerLocation &where);
QList<LedgerUnit> ledgerRows(const QString &sqliteFile);

// The guarantees of the factory line, after whatever happened to it: every
// MMSI a frame carried (framed: per simulated locator, in the order
// received over every run) was carried by one unit only and has a row; the
// ledger's MMSIs run from first without a gap. Empty when they hold,
// otherwise what is wrong.
QString ledgerBreaches(const QList<LedgerUnit> &rows, const QList<QList<quint32>> &framed, quint32 first);
