#pragma once

#include "LedgerFault.h"
#include "LedgerLocation.h"

#include <QString>

class LedgerThread;

// Which ledger the window's production mode uses and under which station
// name: chosen in the ledger dialog and remembered across starts, or given
// by the window's command-line options. A password in a PostgreSQL URL is
// used for the session only and never remembered.
struct ProductionLedgerChoice
{
    enum class Kind { Default, File, Shared };
    Kind kind = Kind::Default;
    QString file;    // Kind::File
    QString url;     // Kind::Shared
    QString station; // empty: the host name

    // The ledger's place as --ledger takes it.
    QString locationText() const;
    // False with the reason in *problem when the place cannot be used.
    bool location(LedgerLocation *where, QString *problem) const;
    QString stationName() const;

    // From the text of --ledger: the default path, a file or a URL.
    static ProductionLedgerChoice fromText(const QString &text, const QString &station);
};

// The choice remembered from the last start (the default ledger at first).
ProductionLedgerChoice rememberedLedgerChoice();
void rememberLedgerChoice(const ProductionLedgerChoice &choice);

// Opens the chosen ledger for writing on the window's ledger thread; a
// place that cannot be used fails as a ledger that cannot be opened.
LedgerResult openChosenLedger(LedgerThread &ledger, const ProductionLedgerChoice &choice);
