/*
 * Wraps each LocatorLink step and turns its result into an Outcome through linkOutcome, which
 * carries the exit status and message. The wrapper itself adds only two stderr notes: one for a
 * password status that is neither accepted nor refused, one for a finished password change.
 */
#include "CliLink.h"

#include "Console.h"
#include "LinkMessages.h"

CliLink::CliLink(const QString &fixedPort)
    : m_link(fixedPort)
{ }

Outcome CliLink::verifyPassword(const QString &password)
{
    QString unclear;
    const Outcome outcome = linkOutcome(m_link.verifyPassword(password, 3, &unclear));
    // The note appears only when the check passed yet an unclear status was recorded, so the
    // command carries on.
    if (outcome.ok() && !unclear.isEmpty()) {
        printStatus(QStringLiteral("note: the locator on %1 answered the password with status %2 "
                                   "(neither accepted nor refused); going on\n")
                        .arg(m_link.port(), unclear));
    }
    return outcome;
}

Outcome CliLink::readRecord(ConfigRecord *record, QByteArray *bytes)
{
    return linkOutcome(m_link.readRecord(record, bytes));
}

Outcome CliLink::sendFrame(const QByteArray &recordBytes)
{
    return linkOutcome(m_link.sendFrame(recordBytes));
}

Outcome CliLink::verifyWritten(const QString &password, const QByteArray &sent,
                               const QVector<RecordField> &given)
{
    return linkOutcome(m_link.verifyWritten(password, sent, given));
}

Outcome CliLink::changePassword(const QString &command, const QString &doneText)
{
    const Outcome outcome = linkOutcome(m_link.changePassword(command));
    // doneText must hold %1, which is filled with the port the link used.
    if (outcome.ok())
        printStatus(doneText.arg(m_link.port()) + QLatin1Char('\n'));
    return outcome;
}
