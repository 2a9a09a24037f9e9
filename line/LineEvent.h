#pragma once

#include "LedgerFault.h"
#include "LinkResult.h"

#include <QString>

// What a factory line reports, one event at a time, from the thread it runs
// on. The faces turn events into lines of text, JSON or boxes.
struct LineEvent
{
    enum class Kind {
        Waiting,     // waiting for a locator
        UnitArrived, // a locator answered
        Reserved,    // an MMSI was committed to the ledger for it
        Written,     // the locator confirmed the frame
        Programmed,  // written, read back the same, recorded "ok"
        Recognised,  // holds an MMSI whose write was interrupted: verified and recorded, not written again
        AlreadyProgrammed, // holds an MMSI this ledger has recorded before: not written again
        UnitFailed,        // the unit got its ledger row and is rejected; the line goes on
        TakeOff,           // waiting until the unit is taken off
        Stopped            // the line has ended; see stop
    };
    enum class Stop {
        Asked,       // a stop was asked for (Ctrl+C, the window)
        Quota,       // the count of units is reached
        RangeUsedUp, // no MMSI is left in the ledger's range
        PortFault,   // the port cannot be opened any more
        LedgerFault  // the ledger failed; nothing is sent after it
    };

    Kind kind = Kind::Waiting;
    QString line; // the port the line was given, or "any port"
    QString port; // the port the unit answered on
    qint64 mmsi = -1;
    int batteryPercent = -1;
    QString status;          // the unit's ledger status (UnitStatus)
    LinkResult link;         // UnitFailed, Stopped (PortFault): the device's side
    LedgerResult ledger;     // Stopped (LedgerFault, RangeUsedUp): the ledger's side
    Stop stop = Stop::Asked; // Stopped

    // Stopped by a stop that could not wait for the ledger (Ctrl+C while a
    // database call hung): what was cut off stays "reserved".
    bool ledgerCutOff() const { return stop == Stop::Asked && !ledger.ok(); }
};

// Receives a line's events on the line's thread: implementations must be
// safe to call from several lines at once.
class LineObserver
{
public:
    virtual ~LineObserver() = default;
    virtual void lineEvent(const LineEvent &event) = 0;
};
