/*
 * Wraps one serial channel and an optional fixed port, runs each locator step as a query, and
 * turns the reply verdicts into LinkResult values. Every step goes through query(), which asks the
 * fixed or remembered port, or else searches the listed ports and remembers the first that
 * answers. That remembered port, and the flag for an empty port list, are the state that later
 * steps and notFound() read. verifyWritten() builds on verifyPassword() and readRecord().
 */
#include "LocatorLink.h"

#include "Commands.h"
#include "ConfigFrame.h"
#include "LineLog.h"
#include "PortOpenProblem.h"
#include "PortSearch.h"
#include "PortSource.h"
#include "UnitDifferences.h"

LocatorLink::LocatorLink(const QString &fixedPort)
    : m_fixedPort(fixedPort)
{
    // Serial error reports become trimmed debug traces under lcLine.
    QObject::connect(&m_channel, &Serial::serial_error_report_signal,
                     [](const QString &text) { qCDebug(lcLine).noquote() << text.trimmed(); });
}

// The fixed port wins. Otherwise this is the port found by the last search, or empty, which makes
// query() search.
QString LocatorLink::port() const { return m_fixedPort.isEmpty() ? m_foundPort : m_fixedPort; }

void LocatorLink::forgetPort() { m_foundPort.clear(); }

QString LocatorLink::query(const QString &command, const QString &expectedCode, quint8 attempts,
                           int replyTimeoutMs)
{
    // A negative timeout keeps the protocol's own wait via queryPorts(). Any other value bounds
    // the wait for that one port.
    const auto ask = [&](const QString &name) {
        return replyTimeoutMs < 0
            ? queryPorts(m_channel, {name}, command, attempts, expectedCode)
            : queryPortWithin(m_channel, name, command, attempts, expectedCode, replyTimeoutMs);
    };
    // A known port is the only one asked. A silent reply does not clear m_foundPort, so later
    // requests stay on it until forgetPort().
    if (!port().isEmpty())
        return ask(port());
    // Port by port in the system's order, remembering which one answered.
    const QStringList names = listPortNames();
    // Recorded on each search so that notFound() can report NoPorts.
    m_sawNoPorts = names.isEmpty();
    for (const QString &name : names) {
        qCDebug(lcLine).noquote() << QStringLiteral("trying %1").arg(name);
        const QString reply = ask(name);
        // The first port that gives any reply is kept, and the ports after it are not tried.
        if (reply != kNoDeviceReply) {
            m_foundPort = name;
            return reply;
        }
    }
    // Nobody answered, so m_foundPort stays empty and the next request searches again.
    return kNoDeviceReply;
}

LinkResult LocatorLink::fault(LinkFault kind) const
{
    LinkResult result;
    result.fault = kind;
    result.port = port();
    result.fixedPort = m_fixedPort;
    return result;
}

QVector<PortOpenProblem> LocatorLink::openProblems() const
{
    // Tries to open either every listed port or just the fixed one, keeping only the failures.
    const QStringList names = m_fixedPort.isEmpty() ? listPortNames() : QStringList{m_fixedPort};
    QVector<PortOpenProblem> problems;
    for (const QString &name : names) {
        const PortOpenProblem problem = tryOpenPort(name);
        if (problem.reason != PortOpenReason::Opened)
            problems << problem;
    }
    return problems;
}

LinkResult LocatorLink::checkPortsOpen() const
{
    const QVector<PortOpenProblem> problems = openProblems();
    // Without a fixed port, the link counts as unusable only when every listed port fails: with 3
    // ports of which 2 fail, it succeeds. An empty port list also succeeds here.
    const bool unusable = m_fixedPort.isEmpty()
        ? !problems.isEmpty() && problems.size() == listPortNames().size()
        : !problems.isEmpty();
    if (!unusable)
        return LinkResult::success();
    LinkResult result = fault(LinkFault::PortUnusable);
    result.problems = problems;
    return result;
}

LinkResult LocatorLink::notFound() const
{
    LinkResult result = fault(LinkFault::NoLocator);
    result.problems = openProblems();
    // Precedence: a fixed port that cannot open gives PortUnusable. Otherwise, a search that
    // listed no ports gives NoPorts. Anything else stays NoLocator, with any open problems
    // attached.
    if (!m_fixedPort.isEmpty() && !result.problems.isEmpty())
        result.fault = LinkFault::PortUnusable;
    else if (m_fixedPort.isEmpty() && m_sawNoPorts)
        result.fault = LinkFault::NoPorts;
    return result;
}

LinkResult LocatorLink::verifyPassword(const QString &password, quint8 attempts, QString *unclearStatus)
{
    const QString reply = query(verifyPasswordCommand(password), ReplyCode::kPassword, attempts);
    switch (judgePasswordReply(reply)) {
    case PasswordVerdict::NoLocator: return notFound();
    case PasswordVerdict::Refused: return fault(LinkFault::WrongPassword);
    // Unlike changePassword(), an unclear status lets the job go on; only the status text is
    // passed out.
    case PasswordVerdict::Unclear:
        if (unclearStatus)
            *unclearStatus = passwordStatus(reply);
        return LinkResult::success();
    case PasswordVerdict::Accepted: return LinkResult::success();
    }
    return LinkResult::success();
}

LocatorLink::Presence LocatorLink::probe(const QString &password, Probe how)
{
    // Short-circuiting counts quick probes only. Quick probes 1 to 19 wait 100 ms, and the 20th
    // waits the full time.
    const bool quick = how == Probe::Quick && ++m_quickProbes % kFullProbeEvery != 0;
    const QString reply
        = query(verifyPasswordCommand(password), ReplyCode::kPassword, 1, quick ? kQuickProbeMs : -1);
    switch (judgePasswordReply(reply)) {
    case PasswordVerdict::NoLocator: return Presence::Absent;
    case PasswordVerdict::Refused: return Presence::Refused;
    // An unclear status still means that a locator answered.
    case PasswordVerdict::Accepted:
    case PasswordVerdict::Unclear: return Presence::Present;
    }
    return Presence::Present;
}

LinkResult LocatorLink::readRecord(ConfigRecord *record, QByteArray *bytes)
{
    const QString reply = query(readCommand(), ReplyCode::kRead, 3);
    switch (judgeReadReply(reply)) {
    case ReadVerdict::Missing: return fault(LinkFault::NoReadAnswer);
    case ReadVerdict::TooShort: {
        // Its missing fields would decode as 0; writing such a record back
        // would wipe the locator's values, so it is refused.
        LinkResult result = fault(LinkFault::ShortRecord);
        // Counts two reply characters as one byte.
        result.replyBytes = reply.size() / 2;
        return result;
    }
    case ReadVerdict::Complete: break;
    }
    *record = parseReadReply(reply);
    if (bytes)
        *bytes = replyRecordBytes(reply);
    return LinkResult::success();
}

LinkResult LocatorLink::sendFrame(const QByteArray &recordBytes)
{
    const QString reply = query(buildConfigFrame(recordBytes), ReplyCode::kWrite, 3);
    // Only a silent port counts as unconfirmed; the content of the reply is not examined here.
    if (reply == kNoDeviceReply)
        return fault(LinkFault::NotConfirmed);
    return LinkResult::success();
}

LinkResult LocatorLink::verifyWritten(const QString &password, const QByteArray &sent,
                                      const QVector<RecordField> &given)
{
    // Either a failed verify or a failed read becomes ReadBackFailed, with the inner fault kept in
    // readBackFault. The read runs only after the verify succeeds.
    LinkResult step = verifyPassword(password);
    ConfigRecord stored;
    QByteArray storedBytes;
    if (step.ok())
        step = readRecord(&stored, &storedBytes);
    if (!step.ok()) {
        LinkResult result = fault(LinkFault::ReadBackFailed);
        result.readBackFault = step.fault;
        return result;
    }
    bool unusedDiffer = false;
    // vendorNum is compared only when the caller gave it. unusedDiffer reports bits that changed
    // outside every field.
    const QVector<RecordField> differing
        = unitDifferences(sent, storedBytes, given.contains(RecordField::VendorNum), &unusedDiffer);
    if (differing.isEmpty() && !unusedDiffer)
        return LinkResult::success();

    LinkResult result = fault(LinkFault::Mismatch);
    // The sent bytes are decoded so that both sides of each difference can be shown as field text.
    const ConfigRecord wanted = recordFromBytes(sent);
    for (RecordField field : differing)
        result.differences << FieldDifference{field, fieldValueText(wanted, field),
                                              fieldValueText(stored, field)};
    result.otherBitsDiffer = unusedDiffer;
    return result;
}

LinkResult LocatorLink::changePassword(const QString &command)
{
    const QString reply = query(command, ReplyCode::kPassword, 3);
    switch (judgePasswordReply(reply)) {
    case PasswordVerdict::NoLocator: return notFound();
    case PasswordVerdict::Refused: return fault(LinkFault::WrongOldPassword);
    // Here an unclear status is a fault, because the password may or may not have changed.
    case PasswordVerdict::Unclear: {
        LinkResult result = fault(LinkFault::PasswordUnclear);
        result.status = passwordStatus(reply);
        return result;
    }
    case PasswordVerdict::Accepted: break;
    }
    return LinkResult::success();
}
