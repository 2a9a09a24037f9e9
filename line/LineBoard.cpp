/*
 * Folds line events into per-line state and station totals under one mutex, so lines report from
 * their own threads while a reader takes copies. UnitQuota shares one unit count across lines, and
 * LineControl keeps the first stop reason without a lock.
 */
#include "LineBoard.h"

LineBoard::LineBoard() { m_clock.start(); }

void LineBoard::lineEvent(const LineEvent &event)
{
    QMutexLocker lock(&m_mutex);
    // operator[] adds a default Line (Waiting, no MMSI) the first time a line reports.
    Line &line = m_lines[event.line];
    switch (event.kind) {
    case LineEvent::Kind::Programmed:
    case LineEvent::Kind::Recognised:
        // A unit counts once, as done or as failed, and its status is tallied in either case.
        ++line.done;
        ++m_done;
        ++m_statuses[event.status];
        break;
    case LineEvent::Kind::UnitFailed:
        ++line.failed;
        ++m_failed;
        ++m_statuses[event.status];
        break;
    default: break;
    }
    // The outcome of a unit is a moment; the state is what the line does.
    if (event.kind != LineEvent::Kind::Programmed && event.kind != LineEvent::Kind::Recognised
        && event.kind != LineEvent::Kind::UnitFailed) {
        line.state = event.kind;
        line.last = event;
    }
    // An event without an MMSI (-1) keeps the last one on the board.
    if (event.mmsi >= 0)
        line.mmsi = event.mmsi;
}

QMap<QString, LineBoard::Line> LineBoard::lines() const
{
    QMutexLocker lock(&m_mutex);
    return m_lines;
}

int LineBoard::unitsDone() const
{
    QMutexLocker lock(&m_mutex);
    return m_done;
}

int LineBoard::unitsFailed() const
{
    QMutexLocker lock(&m_mutex);
    return m_failed;
}

QMap<QString, int> LineBoard::statusCounts() const
{
    QMutexLocker lock(&m_mutex);
    return m_statuses;
}

qint64 LineBoard::elapsedMs() const { return m_clock.elapsed(); }

// A count of 0 or less leaves the quota unlimited.
UnitQuota::UnitQuota(int count)
    : m_left(count)
    , m_limited(count > 0)
{ }

bool UnitQuota::take()
{
    QMutexLocker lock(&m_mutex);
    if (!m_limited)
        return true;
    // Example: UnitQuota(2) grants two takes, then refuses until giveBack() raises m_left to 1.
    if (m_left <= 0)
        return false;
    --m_left;
    return true;
}

bool UnitQuota::exhausted()
{
    QMutexLocker lock(&m_mutex);
    return m_limited && m_left <= 0;
}

void UnitQuota::giveBack()
{
    QMutexLocker lock(&m_mutex);
    ++m_left;
}

void LineControl::requestStop(LineEvent::Stop reason)
{
    int none = -1;
    // Only the first call finds -1 and stores its reason; later reasons are dropped.
    m_reason.compare_exchange_strong(none, int(reason));
}

LineEvent::Stop LineControl::reason() const
{
    const int reason = m_reason.load();
    // This reads as Asked when no stop was requested; stopRequested() tells the two apart.
    return reason < 0 ? LineEvent::Stop::Asked : LineEvent::Stop(reason);
}
