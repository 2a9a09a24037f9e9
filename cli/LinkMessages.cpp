/*
 * Translates the fault of a device step into an Outcome: an exit code and a message that says what
 * to do, naming the options that help. linkOutcome switches on LinkResult::fault, using the port,
 * the open problems, the reply sizes and the field differences carried in the result. The helpers
 * in the anonymous namespace build the three longer messages. A failed read-back is reported
 * through the fault of the read-back itself.
 */
#include "LinkMessages.h"

#include "Console.h"
#include "WireSizes.h"

#include <QStringList>

namespace {

// With a fixed port, only that port is named. In a search, the ports that could not be opened are
// appended when there are any.
QString noLocator(const LinkResult &r)
{
    if (!r.fixedPort.isEmpty()) {
        return QStringLiteral("no locator answered on port %1: check the cable and that the locator is "
                              "switched on, or leave out --port to search every port")
            .arg(r.fixedPort);
    }
    QString message = QStringLiteral("no locator answered on any serial port: check the cable and that "
                                     "the locator is switched on; use --port to name the port");
    if (!r.problems.isEmpty())
        message += QStringLiteral(". Ports that could not be opened: ") + openProblemsReport(r.problems);
    return message;
}

// The port name and its reason both come from openProblemsReport; without a fixed port, every
// problem is listed.
QString portUnusable(const LinkResult &r)
{
    if (!r.fixedPort.isEmpty()) {
        return QStringLiteral("cannot open port %1 See 'locator-cli ports' for the ports there are.")
            .arg(openProblemsReport(r.problems));
    }
    return QStringLiteral("no serial port can be opened: %1").arg(openProblemsReport(r.problems));
}

// Each differing field reads as "<field> <got> instead of <wanted>". When both values print the
// same, the field differs only in bytes the text does not show, so it is worded that way instead.
QString mismatch(const LinkResult &r)
{
    QStringList parts;
    for (const FieldDifference &d : r.differences) {
        parts << (d.wanted != d.got
                      ? QStringLiteral("%1 %2 instead of %3")
                            .arg(fieldKey(d.field), quoted(d.got), quoted(d.wanted))
                      : QStringLiteral("%1 in other bytes than were sent").arg(fieldKey(d.field)));
    }
    // Bits outside every field are reported once, after the fields.
    if (r.otherBitsDiffer)
        parts << QStringLiteral("changed bits outside every field");
    return QStringLiteral("the locator on %1 holds %2 after the write: it did not store the record; "
                          "write it again, and replace the locator if this repeats")
        .arg(r.port, parts.join(QStringLiteral(", ")));
}

} // namespace

Outcome linkOutcome(const LinkResult &r)
{
    switch (r.fault) {
    case LinkFault::None: return Outcome::success();
    // Used when the port list was empty, which is distinct from ports that exist but where no
    // locator answered.
    case LinkFault::NoPorts:
        return Outcome::failure(ExitNoLocator,
                                QStringLiteral("no serial port found: plug in the USB-serial adapter "
                                               "of the locator, or name its port with --port"));
    case LinkFault::NoLocator: return Outcome::failure(ExitNoLocator, noLocator(r));
    case LinkFault::PortUnusable: return Outcome::failure(ExitNoLocator, portUnusable(r));
    case LinkFault::WrongPassword:
        return Outcome::failure(ExitWrongPassword,
                                QStringLiteral("the locator on %1 refused the password: give its "
                                               "read/write password with --password")
                                    .arg(r.port));
    case LinkFault::WrongOldPassword:
        return Outcome::failure(ExitWrongPassword,
                                QStringLiteral("the locator on %1 refused the old password: give its "
                                               "current password with --old")
                                    .arg(r.port));
    case LinkFault::PasswordUnclear:
        // The window stays silent here; a script must not take it for success.
        return Outcome::failure(ExitFailure,
                                QStringLiteral("the locator on %1 answered with status %2, neither done "
                                               "nor refused: the password may be unchanged; check "
                                               "with 'locator-cli read --password'")
                                    .arg(r.port, r.status));
    case LinkFault::NoReadAnswer:
        return Outcome::failure(ExitNoAnswer,
                                QStringLiteral("the locator on %1 took the password but did not answer "
                                               "the read request: check the cable and try again")
                                    .arg(r.port));
    // replyBytes is how much of the record arrived, compared with the full read reply of
    // WireSize::kReadReply bytes.
    case LinkFault::ShortRecord:
        return Outcome::failure(ExitNoAnswer,
                                QStringLiteral("the locator on %1 sent an incomplete record (%2 of %3 "
                                               "bytes): check the cable and try again")
                                    .arg(r.port)
                                    .arg(r.replyBytes)
                                    .arg(WireSize::kReadReply));
    // There was no confirmation, so the locator's state is unknown; the message sends the user to
    // read it.
    case LinkFault::NotConfirmed:
        return Outcome::failure(ExitNoAnswer,
                                QStringLiteral("the locator on %1 did not confirm the new record: it may "
                                               "or may not hold it; run 'locator-cli read' to see")
                                    .arg(r.port));
    // The fault of the read-back itself decides the exit code and the message; only the prefix
    // says the record had been sent.
    case LinkFault::ReadBackFailed: {
        LinkResult inner = r;
        inner.fault = r.readBackFault;
        Outcome outcome = linkOutcome(inner);
        outcome.message
            = QStringLiteral("the record was sent, but could not be read back: ") + outcome.message;
        return outcome;
    }
    case LinkFault::Mismatch: return Outcome::failure(ExitMismatch, mismatch(r));
    }
    // Reached only for a fault value outside the switch.
    return Outcome::failure(ExitFailure, QStringLiteral("the locator on %1 failed").arg(r.port));
}
