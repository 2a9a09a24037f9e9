#pragma once

#include <QString>

// The tool's exit statuses. Scripts on a factory line branch on them, so the
// numbers are part of the interface and never change meaning.
enum ExitCode {
    ExitSuccess = 0,
    ExitFailure = 1,             // anything else
    ExitBadArguments = 2,        // bad arguments or values; nothing was sent
    ExitNoLocator = 3,           // no locator answered the password request
    ExitWrongPassword = 4,       // the locator refused the password
    ExitNoAnswer = 5,            // no answer to the data request (read or frame)
    ExitMismatch = 6,            // the record read back differs from the one written
    ExitMmsiRangeUsedUp = 7,     // produce: no MMSI left in the ledger's range
    ExitLedgerCannotOpen = 8,    // the ledger cannot be opened, created or written
    ExitLedgerWentAway = 9,      // the ledger failed mid-run; the line stopped before the next frame
    ExitLedgerRangeDiffers = 10, // the ledger holds another range than --first-mmsi/--last-mmsi
    ExitLedgerNewer = 11,        // the ledger was written by a later release
    ExitUnitsFailed = 12         // produce: the line ran to its end, but at least one unit failed
};

// The outcome of one step: success, or the exit status and a message that
// says what was wrong and what to do.
struct Outcome
{
    int exitCode = ExitSuccess;
    QString message;

    bool ok() const { return exitCode == ExitSuccess; }
    static Outcome success() { return {}; }
    static Outcome failure(int code, const QString &text) { return {code, text}; }
};
