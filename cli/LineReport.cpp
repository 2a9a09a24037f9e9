/*
 * Turns each event a production line reports into output and keeps the board current. lineEvent
 * passes the event to the board first, then prints it under m_mutex, because lines run on their
 * own threads. Output is either text, with human lines on stderr and tab-separated result lines on
 * stdout, or one compact JSON object per event on stdout. progress() and counts() read the board
 * for the status line and the final tally. outcome() folds the events the lines ended with into
 * one exit status.
 */
#include "LineReport.h"

#include "Console.h"
#include "Ledger.h"
#include "LedgerOptions.h"
#include "LinkMessages.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cstdio>
#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// Checked once, in the constructor; it decides whether FAIL lines get a bell and colour.
bool stderrIsTerminal()
{
#ifdef Q_OS_WIN
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(fileno(stderr)) != 0;
#endif
}

// Gives the "event" value of a JSON object; a value outside the switch gives an empty string.
QString kindName(LineEvent::Kind kind)
{
    switch (kind) {
    case LineEvent::Kind::Waiting: return QStringLiteral("waiting");
    case LineEvent::Kind::UnitArrived: return QStringLiteral("arrived");
    case LineEvent::Kind::Reserved: return QStringLiteral("reserved");
    case LineEvent::Kind::Written: return QStringLiteral("written");
    case LineEvent::Kind::Programmed: return QStringLiteral("programmed");
    case LineEvent::Kind::Recognised: return QStringLiteral("recognised");
    case LineEvent::Kind::AlreadyProgrammed: return QStringLiteral("already-programmed");
    case LineEvent::Kind::UnitFailed: return QStringLiteral("failed");
    case LineEvent::Kind::TakeOff: return QStringLiteral("take-off");
    case LineEvent::Kind::Stopped: return QStringLiteral("stopped");
    }
    return QString();
}

// Gives the "reason" value of a JSON Stopped event; stopText below gives the wording for the
// progress line.
QString stopName(LineEvent::Stop stop)
{
    switch (stop) {
    case LineEvent::Stop::Asked: return QStringLiteral("asked");
    case LineEvent::Stop::Quota: return QStringLiteral("count-reached");
    case LineEvent::Stop::RangeUsedUp: return QStringLiteral("range-used-up");
    case LineEvent::Stop::PortFault: return QStringLiteral("port-fault");
    case LineEvent::Stop::LedgerFault: return QStringLiteral("ledger-fault");
    }
    return QString();
}

// Human wording of a stop, shown as the state of a stopped line in progress().
QString stopText(LineEvent::Stop stop)
{
    switch (stop) {
    case LineEvent::Stop::Asked: return QStringLiteral("stopped");
    case LineEvent::Stop::Quota: return QStringLiteral("stopped: the count is reached");
    case LineEvent::Stop::RangeUsedUp: return QStringLiteral("stopped: the MMSI range is used up");
    case LineEvent::Stop::PortFault: return QStringLiteral("stopped: the port failed");
    case LineEvent::Stop::LedgerFault: return QStringLiteral("stopped: the ledger failed");
    }
    return QString();
}

// What progress() shows for a line. Reserved and Written show the MMSI the line is working on,
// Stopped shows why it stopped, and kinds not listed, such as Programmed, show nothing.
QString stateText(const LineBoard::Line &line)
{
    switch (line.state) {
    case LineEvent::Kind::Waiting: return QStringLiteral("waiting for a locator");
    case LineEvent::Kind::UnitArrived: return QStringLiteral("reading");
    case LineEvent::Kind::Reserved: return QStringLiteral("writing %1").arg(line.mmsi);
    case LineEvent::Kind::Written: return QStringLiteral("verifying %1").arg(line.mmsi);
    case LineEvent::Kind::TakeOff: return QStringLiteral("take the locator off");
    case LineEvent::Kind::Stopped: return stopText(line.last.stop);
    default: return QString();
    }
}

// Why a unit was rejected, as the one-shot commands would say it.
QString failureText(const LineEvent &e)
{
    // A Mismatch with no differing field and no stray bits is the interrupted-write case: the
    // locator holds that MMSI but not the ledger's record for it. It gets its own wording; every
    // other fault uses the one-shot commands' message.
    if (e.link.fault == LinkFault::Mismatch && e.link.differences.isEmpty() && !e.link.otherBitsDiffer) {
        return QStringLiteral("the locator on %1 holds MMSI %2, whose write was interrupted, but not the "
                              "record the ledger has for it")
            .arg(e.port)
            .arg(e.mmsi);
    }
    return linkOutcome(e.link).message;
}

} // namespace

LineReport::LineReport(LineBoard &board, Format format)
    : m_board(board)
    , m_format(format)
    , m_terminal(stderrIsTerminal())
{ }

void LineReport::lineEvent(const LineEvent &event)
{
    // The board is updated outside m_mutex; the mutex only keeps the output of lines on different
    // threads from interleaving.
    m_board.lineEvent(event);
    QMutexLocker lock(&m_mutex);
    if (m_format == Format::Json)
        printJson(event);
    else
        printText(event);
}

// Only the kinds below print. Waiting, arrival, reservation and writing print nothing and show
// only through progress().
void LineReport::printText(const LineEvent &e)
{
    switch (e.kind) {
    case LineEvent::Kind::Programmed:
        // The stdout line is for scripts, as MMSI, port and battery separated by tabs; the stderr
        // line repeats it for people.
        printOut(QStringLiteral("%1\t%2\t%3\n").arg(e.mmsi).arg(e.port).arg(e.batteryPercent));
        printStatus(QStringLiteral("programmed MMSI %1 on %2 (battery %3 %)\n")
                        .arg(e.mmsi)
                        .arg(e.port)
                        .arg(e.batteryPercent));
        return;
    case LineEvent::Kind::Recognised:
        printStatus(QStringLiteral("the locator on %1 holds MMSI %2, whose write was interrupted; it is "
                                   "verified and recorded, not written again\n")
                        .arg(e.port)
                        .arg(e.mmsi));
        return;
    case LineEvent::Kind::AlreadyProgrammed:
        printStatus(QStringLiteral("the locator on %1 already holds MMSI %2 from this line; it is not "
                                   "written again\n")
                        .arg(e.port)
                        .arg(e.mmsi));
        return;
    case LineEvent::Kind::UnitFailed: {
        // mmsi >= 0 means an MMSI was reserved for the unit, so the suffix says it is spent. For
        // example, port pts/3 with MMSI 412000007 gives "FAIL pts/3: …; recorded as <status> (MMSI
        // 412000007, never given again)".
        QString text
            = QStringLiteral("FAIL %1: %2; recorded as %3%4\n")
                  .arg(e.port, failureText(e), e.status,
                       e.mmsi >= 0 ? QStringLiteral(" (MMSI %1, never given again)").arg(e.mmsi) : QString());
        // chopped(1) drops the trailing newline so the colour reset comes before it and the red
        // does not run into the next line.
        if (m_terminal)
            text = QStringLiteral("\a\x1b[1;31m") + text.chopped(1) + QStringLiteral("\x1b[0m\n");
        printStatus(text); // a ledger that could not take the row stops the line, which says so
        return;
    }
    case LineEvent::Kind::TakeOff:
        printStatus(QStringLiteral("take the locator off %1\n").arg(e.port));
        return;
    case LineEvent::Kind::Stopped: {
        // A port or ledger fault goes out through printError. A ledger that was cut off gets its
        // message as status. A stop on request, on the count or at the end of the range prints
        // nothing here.
        const Outcome why = lineEndOutcome(e);
        if (!why.ok())
            printError(why.message + QStringLiteral("; the line on %1 stopped").arg(e.line));
        else if (e.ledgerCutOff())
            printStatus(e.ledger.message + QStringLiteral("; the line on %1 stopped\n").arg(e.line));
        return;
    }
    default: return;
    }
}

void LineReport::printJson(const LineEvent &e)
{
    // Every object carries event, a millisecond timestamp, line and port. mmsi and battery are
    // added only when they are >= 0, and status only when it is not empty.
    QJsonObject o{{QStringLiteral("event"), kindName(e.kind)},
                  {QStringLiteral("time"), QDateTime::currentDateTime().toString(Qt::ISODateWithMs)},
                  {QStringLiteral("line"), e.line},
                  {QStringLiteral("port"), e.port}};
    if (e.mmsi >= 0)
        o.insert(QStringLiteral("mmsi"), e.mmsi);
    if (e.batteryPercent >= 0)
        o.insert(QStringLiteral("battery"), e.batteryPercent);
    if (!e.status.isEmpty())
        o.insert(QStringLiteral("status"), e.status);
    if (e.kind == LineEvent::Kind::UnitFailed)
        o.insert(QStringLiteral("message"), failureText(e));
    // A Stopped event always gets a reason; it gets a message only when the line ended on a fault.
    if (e.kind == LineEvent::Kind::Stopped) {
        o.insert(QStringLiteral("reason"), stopName(e.stop));
        const Outcome why = lineEndOutcome(e);
        if (!why.ok())
            o.insert(QStringLiteral("message"), why.message);
    }
    // Compact output keeps each event on a single line of stdout.
    printOut(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)) + QLatin1Char('\n'));
}

QString LineReport::progress() const
{
    QStringList parts;
    // Copied once, so the loop works on one consistent picture. QMap iterates in key order, so the
    // lines appear sorted by port name.
    const QMap<QString, LineBoard::Line> lines = m_board.lines();
    for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
        QString done = QStringLiteral("%1 done").arg(it->done);
        if (it->failed > 0)
            done += QStringLiteral(", %1 failed").arg(it->failed);
        parts << QStringLiteral("%1: %2 (%3)").arg(it.key(), stateText(*it), done);
    }
    // The elapsed time is held to at least 1 ms, so the rate is never a division by zero. For
    // example, 5 units after 14000 ms gives 0.2333 minutes and "21.4 per minute".
    const double minutes = qMax(m_board.elapsedMs(), qint64(1)) / 60000.0;
    const int done = m_board.unitsDone();
    return parts.join(QStringLiteral("; "))
        + QStringLiteral("; %1 units, %2 per minute").arg(done).arg(done / minutes, 0, 'f', 1);
}

QString LineReport::counts() const
{
    QStringList statuses;
    // One "status count" pair per status the board has seen, in key order.
    const QMap<QString, int> counts = m_board.statusCounts();
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        statuses << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
    QString text
        = QStringLiteral("%1 programmed, %2 failed").arg(m_board.unitsDone()).arg(m_board.unitsFailed());
    if (!statuses.isEmpty())
        text += QStringLiteral(" (%1)").arg(statuses.join(QStringLiteral(", ")));
    return text;
}

// Only port and ledger faults are failures here. A stop on request, on the count or at the end of
// the range is success; outcome() deals with the range.
Outcome lineEndOutcome(const LineEvent &end)
{
    switch (end.stop) {
    case LineEvent::Stop::PortFault: return linkOutcome(end.link);
    case LineEvent::Stop::LedgerFault: return ledgerOutcome(end.ledger);
    default: return Outcome::success();
    }
}

// Precedence: the first fault in the order of ends returns at once. Otherwise the first used-up
// range gives ExitMmsiRangeUsedUp. Otherwise any failed unit gives ExitUnitsFailed.
Outcome LineReport::outcome(const QList<LineEvent> &ends) const
{
    QString rangeUsedUp;
    for (const LineEvent &end : ends) {
        const Outcome why = lineEndOutcome(end);
        if (!why.ok())
            return why;
        if (end.stop == LineEvent::Stop::RangeUsedUp && rangeUsedUp.isEmpty())
            rangeUsedUp = end.ledger.message;
    }
    if (!rangeUsedUp.isEmpty()) {
        // The hint is added only when the ledger's message does not already name --first-mmsi, so
        // it is never said twice.
        if (!rangeUsedUp.contains(QLatin1String("--first-mmsi")))
            rangeUsedUp += QStringLiteral(": start a new range with --first-mmsi and a new --ledger");
        return Outcome::failure(ExitMmsiRangeUsedUp, rangeUsedUp);
    }
    if (m_board.unitsFailed() > 0) {
        return Outcome::failure(ExitUnitsFailed,
                                QStringLiteral("%1 unit(s) failed and were rejected; each has its row in the "
                                               "ledger ('locator-cli ledger export')")
                                    .arg(m_board.unitsFailed()));
    }
    return Outcome::success();
}
