#pragma once

#include <QString>

// What went wrong with the ledger. The command-line tool maps each kind to
// an exit status of its own, so a factory script can tell them apart.
enum class LedgerFault {
    None,
    CannotOpen,   // no such database, no access, not a ledger
    WentAway,     // a read or write failed after the ledger was open
    RangeDiffers, // the ledger's range is not the one asked for
    RangeUsedUp,  // no MMSI left in the range
    NewerSchema,  // written by a later release
    MmsiTaken     // the MMSI asked for already has a row
};

struct LedgerResult
{
    LedgerFault fault = LedgerFault::None;
    QString message;

    bool ok() const { return fault == LedgerFault::None; }
    static LedgerResult success() { return {}; }
    static LedgerResult failure(LedgerFault fault, const QString &text) { return {fault, text}; }
};
