#pragma once

#include "FieldCatalogue.h"
#include "PortOpenProblem.h"

#include <QString>
#include <QVector>

// What went wrong in one step with a locator, in terms of the device: the
// faces (window, command line) turn it into a box or a message and an exit
// status of their own.
enum class LinkFault {
    None,
    NoPorts,          // the system lists no serial port at all
    NoLocator,        // nobody answered the password request
    PortUnusable,     // the port (or every port) cannot be opened
    WrongPassword,    // the locator refused the read/write password
    WrongOldPassword, // the locator refused the old password of a change
    PasswordUnclear,  // a change answered neither done nor refused
    NoReadAnswer,     // the password was taken, the read request not answered
    ShortRecord,      // the read reply was cut short
    NotConfirmed,     // the frame went out and was not confirmed
    ReadBackFailed,   // the frame was confirmed, the read-back failed
    Mismatch          // the record read back differs from the one sent
};

// A field read back with another value than was sent; wanted == got when
// the value reads the same but its bytes differ.
struct FieldDifference
{
    RecordField field;
    QString wanted;
    QString got;
};

struct LinkResult
{
    LinkFault fault = LinkFault::None;
    QString port;                              // the port it concerns, when one is known
    QString fixedPort;                         // the port the link was told to use, or empty
    QVector<PortOpenProblem> problems;         // ports that could not be opened, with their reasons
    QString status;                            // a password status that was neither yes nor no
    int replyBytes = 0;                        // ShortRecord: how many bytes came
    QVector<FieldDifference> differences;      // Mismatch: the fields that differ
    bool otherBitsDiffer = false;              // Mismatch: bits outside every field changed
    LinkFault readBackFault = LinkFault::None; // ReadBackFailed: why

    bool ok() const { return fault == LinkFault::None; }
    static LinkResult success() { return {}; }
};
