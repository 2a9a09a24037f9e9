#pragma once

#include <QString>

// The tool's exit statuses. Scripts on a factory line branch on them, so the
// numbers are part of the interface and never change meaning.
enum ExitCode {
    ExitSuccess = 0,
    ExitFailure = 1,
    ExitBadArguments = 2,
    ExitNoLocator = 3,
    ExitWrongPassword = 4,
    ExitNoAnswer = 5,
    ExitMismatch = 6,
    ExitMmsiRangeUsedUp = 7,
    ExitLedgerCannotOpen = 8,
    ExitLedgerWentAway = 9,
    ExitLedgerRangeDiffers = 10,
    ExitLedgerNewer = 11,
    ExitUnitsFailed = 12
};

// What each status means, for 'help exit-codes', the man page and the
// README, which all print this table and nothing else.
struct ExitCodeMeaning
{
    ExitCode code;
    const char *meaning;
};

inline constexpr ExitCodeMeaning kExitCodeMeanings[] = {
    {ExitSuccess, "success"},
    {ExitFailure, "other failure"},
    {ExitBadArguments, "bad arguments or values; nothing was written"},
    {ExitNoLocator, "no locator found"},
    {ExitWrongPassword, "wrong password"},
    {ExitNoAnswer, "no answer to the data request (read or frame), or an incomplete record"},
    {ExitMismatch, "the record read back differs from the one written"},
    {ExitMmsiRangeUsedUp, "MMSI range used up (produce)"},
    {ExitLedgerCannotOpen,
     "the ledger cannot be opened, created or written (no such folder, not a ledger, read-only, disk "
     "full, server not reachable); nothing was sent"},
    {ExitLedgerWentAway,
     "the ledger failed mid-run (disk full, server gone); the line stopped before the "
     "next frame"},
    {ExitLedgerRangeDiffers,
     "the ledger holds another MMSI range than --first-mmsi / --last-mmsi; nothing was sent"},
    {ExitLedgerNewer, "the ledger was written by a later release; nothing was sent"},
    {ExitUnitsFailed, "produce: the line ran to its end, but at least one unit failed"},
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
