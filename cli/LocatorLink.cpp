/*
 * Carries out the device steps over one Serial channel. query() is the single route for requests:
 * it asks the fixed port, or the port a locator has already answered on. Otherwise it walks the
 * system's ports and remembers the first that answers, so later steps of the job reach the same
 * locator. Each step turns the reply's verdict into an Outcome. notFound() and openProblems()
 * explain a silence by trying to open the ports afresh. verifyWritten() runs verifyPassword(),
 * then readRecord(), then a byte comparison.
 */
#include "LocatorLink.h"

#include "CliLog.h"
#include "Commands.h"
#include "ConfigFrame.h"
#include "Console.h"
#include "FieldRules.h"
#include "PortOpenProblem.h"
#include "PortSearch.h"
#include "PortSource.h"
#include "RecordBits.h"
#include "RecordPatch.h"

LocatorLink::LocatorLink(const QString &fixedPort)
    : m_fixedPort(fixedPort)
{
    // Serial error reports appear only in the debug log, trimmed.
    QObject::connect(&m_channel, &Serial::serial_error_report_signal,
                     [](const QString &text) { qCDebug(lcCli).noquote() << text.trimmed(); });
}

// Empty until a search succeeds, unless a fixed port was given.
QString LocatorLink::port() const { return m_fixedPort.isEmpty() ? m_foundPort : m_fixedPort; }

void LocatorLink::forgetPort() { m_foundPort.clear(); }

// attempts applies to each port tried, so a search over N ports can make up to N × attempts tries.
QString LocatorLink::query(const QString &command, const QString &expectedCode, quint8 attempts)
{
    if (!port().isEmpty())
        return queryPorts(m_channel, {port()}, command, attempts, expectedCode);
    // Port by port in the system's order, remembering which one answered.
    const QStringList names = listPortNames();
    // Recorded only on a search, so notFound() can tell "no ports at all" from "no locator
    // answered".
    m_sawNoPorts = names.isEmpty();
    for (const QString &name : names) {
        qCDebug(lcCli).noquote() << QStringLiteral("trying %1").arg(name);
        const QString reply = queryPorts(m_channel, {name}, command, attempts, expectedCode);
        // Any reply other than kNoDeviceReply ends the search, a refused password included, since
        // some locator answered.
        if (reply != kNoDeviceReply) {
            m_foundPort = name;
            return reply;
        }
    }
    return kNoDeviceReply;
}

// Opens each port now to learn why it fails; ports that open are left out.
QVector<PortOpenProblem> LocatorLink::openProblems() const
{
    const QStringList names = m_fixedPort.isEmpty() ? listPortNames() : QStringList{m_fixedPort};
    QVector<PortOpenProblem> problems;
    for (const QString &name : names) {
        const PortOpenProblem problem = tryOpenPort(name);
        if (problem.reason != PortOpenReason::Opened)
            problems << problem;
    }
    return problems;
}

Outcome LocatorLink::checkPortsOpen() const
{
    const QVector<PortOpenProblem> problems = openProblems();
    // With --port, any problem fails. Without it, failure needs every listed port to fail, so an
    // empty port list passes here.
    if (!m_fixedPort.isEmpty() && !problems.isEmpty()) {
        return Outcome::failure(ExitNoLocator,
                                QStringLiteral("cannot open port %1").arg(openProblemsReport(problems)));
    }
    if (m_fixedPort.isEmpty() && !problems.isEmpty() && problems.size() == listPortNames().size()) {
        return Outcome::failure(
            ExitNoLocator,
            QStringLiteral("no serial port can be opened: %1").arg(openProblemsReport(problems)));
    }
    return Outcome::success();
}

// Checks in order: the fixed port cannot be opened, the fixed port is silent, the last search
// found no ports, and finally the general message with any open problems appended.
Outcome LocatorLink::notFound() const
{
    const QVector<PortOpenProblem> problems = openProblems();
    if (!m_fixedPort.isEmpty()) {
        if (!problems.isEmpty()) {
            return Outcome::failure(ExitNoLocator,
                                    QStringLiteral("cannot open port %1 See 'locator-cli ports' "
                                                   "for the ports there are.")
                                        .arg(openProblemsReport(problems)));
        }
        return Outcome::failure(
            ExitNoLocator,
            QStringLiteral("no locator answered on port %1: check the cable and that the locator is "
                           "switched on, or leave out --port to search every port")
                .arg(m_fixedPort));
    }
    if (m_sawNoPorts) {
        return Outcome::failure(ExitNoLocator,
                                QStringLiteral("no serial port found: plug in the USB-serial adapter "
                                               "of the locator, or name its port with --port"));
    }
    QString message = QStringLiteral("no locator answered on any serial port: check the cable and that "
                                     "the locator is switched on; use --port to name the port");
    if (!problems.isEmpty())
        message += QStringLiteral(". Ports that could not be opened: ") + openProblemsReport(problems);
    return Outcome::failure(ExitNoLocator, message);
}

Outcome LocatorLink::verifyPassword(const QString &password, quint8 attempts)
{
    const QString reply = query(verifyPasswordCommand(password), ReplyCode::kPassword, attempts);
    switch (judgePasswordReply(reply)) {
    case PasswordVerdict::NoLocator: return notFound();
    case PasswordVerdict::Refused:
        return Outcome::failure(ExitWrongPassword,
                                QStringLiteral("the locator on %1 refused the password: give its "
                                               "read/write password with --password")
                                    .arg(port()));
    // An unclear status is only noted, and the job goes on.
    case PasswordVerdict::Unclear:
        printStatus(QStringLiteral("note: the locator on %1 answered the password with status %2 "
                                   "(neither accepted nor refused); going on\n")
                        .arg(port(), passwordStatus(reply)));
        return Outcome::success();
    case PasswordVerdict::Accepted: return Outcome::success();
    }
    return Outcome::success();
}

LocatorLink::Presence LocatorLink::probe(const QString &password)
{
    // A single attempt keeps polling quick; an unclear status counts as a locator being present.
    switch (judgePasswordReply(query(verifyPasswordCommand(password), ReplyCode::kPassword, 1))) {
    case PasswordVerdict::NoLocator: return Presence::Absent;
    case PasswordVerdict::Refused: return Presence::Refused;
    case PasswordVerdict::Accepted:
    case PasswordVerdict::Unclear: return Presence::Present;
    }
    return Presence::Present;
}

Outcome LocatorLink::readRecord(ConfigRecord *record, QByteArray *bytes)
{
    const QString reply = query(readCommand(), ReplyCode::kRead, 3);
    switch (judgeReadReply(reply)) {
    case ReadVerdict::Missing:
        return Outcome::failure(ExitNoAnswer,
                                QStringLiteral("the locator on %1 took the password but did not answer "
                                               "the read request: check the cable and try again")
                                    .arg(port()));
    case ReadVerdict::TooShort:
        // Its missing fields would decode as 0; writing such a record back
        // would wipe the locator's values, so it is refused.
        return Outcome::failure(ExitNoAnswer,
                                QStringLiteral("the locator on %1 sent an incomplete record (%2 of %3 "
                                               "bytes): check the cable and try again")
                                    .arg(port())
                                    .arg(reply.size() / 2)
                                    .arg(WireSize::kReadReply));
    case ReadVerdict::Complete: break;
    }
    *record = parseReadReply(reply);
    // bytes is optional; the decoded record is always filled on success.
    if (bytes)
        *bytes = replyRecordBytes(reply);
    return Outcome::success();
}

Outcome LocatorLink::sendFrame(const QByteArray &recordBytes)
{
    // Any reply at all counts as confirmation; its content is not inspected here.
    const QString reply = query(buildConfigFrame(recordBytes), ReplyCode::kWrite, 3);
    if (reply == kNoDeviceReply) {
        return Outcome::failure(ExitNoAnswer,
                                QStringLiteral("the locator on %1 did not confirm the new record: it may "
                                               "or may not hold it; run 'locator-cli read' to see")
                                    .arg(port()));
    }
    return Outcome::success();
}

Outcome LocatorLink::verifyWritten(const QString &password, const QByteArray &sent,
                                   const QVector<RecordField> &given)
{
    Outcome outcome = verifyPassword(password);
    ConfigRecord stored;
    QByteArray storedBytes;
    // The read runs only after the password has been proved again. A failure of either step keeps
    // its exit code and gets the read-back prefix.
    if (outcome.ok())
        outcome = readRecord(&stored, &storedBytes);
    if (!outcome.ok()) {
        outcome.message
            = QStringLiteral("the record was sent, but could not be read back: ") + outcome.message;
        return outcome;
    }
    bool unusedDiffer = false;
    // Compares the bytes sent with the bytes read back; unusedDiffer is set when bits outside
    // every field changed.
    QVector<RecordField> differing = differingFields(sent, storedBytes, &unusedDiffer);
    // vendorNum holds the battery level, so it is left out of the comparison unless the caller set
    // it.
    if (!given.contains(RecordField::VendorNum))
        differing.removeAll(RecordField::VendorNum);
    if (differing.isEmpty() && !unusedDiffer)
        return Outcome::success();

    const ConfigRecord wanted = recordFromBytes(sent);
    QStringList differences;
    // Both records are decoded so each differing field can be shown as the value wanted beside the
    // value got.
    for (RecordField field : differing) {
        const QString want = fieldValueText(wanted, field);
        const QString got = fieldValueText(stored, field);
        differences
            << (want != got
                    ? QStringLiteral("%1 %2 instead of %3").arg(fieldKey(field), quoted(got), quoted(want))
                    : QStringLiteral("%1 in other bytes than were sent").arg(fieldKey(field)));
    }
    if (unusedDiffer)
        differences << QStringLiteral("changed bits outside every field");
    return Outcome::failure(ExitMismatch,
                            QStringLiteral("the locator on %1 holds %2 after the write: it did not "
                                           "store the record; write it again, and replace the "
                                           "locator if this repeats")
                                .arg(port(), differences.join(QStringLiteral(", "))));
}

// doneText takes the port as %1. NoLocator is explained by notFound(), and a refusal is blamed on
// the old password.
Outcome LocatorLink::changePassword(const QString &command, const QString &doneText)
{
    const QString reply = query(command, ReplyCode::kPassword, 3);
    switch (judgePasswordReply(reply)) {
    case PasswordVerdict::NoLocator: return notFound();
    case PasswordVerdict::Refused:
        return Outcome::failure(ExitWrongPassword,
                                QStringLiteral("the locator on %1 refused the old password: give its "
                                               "current password with --old")
                                    .arg(port()));
    case PasswordVerdict::Unclear:
        // The window stays silent here; a script must not take it for success.
        return Outcome::failure(ExitFailure,
                                QStringLiteral("the locator on %1 answered with status %2, neither done "
                                               "nor refused: the password may be unchanged; check "
                                               "with 'locator-cli read --password'")
                                    .arg(port(), passwordStatus(reply)));
    case PasswordVerdict::Accepted: break;
    }
    printStatus(doneText.arg(port()) + QLatin1Char('\n'));
    return Outcome::success();
}
