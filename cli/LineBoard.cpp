#include "LineBoard.h"

#include <QStringList>

LineBoard::LineBoard() { m_clock.start(); }

void LineBoard::setState(const QString &port, const QString &state)
{
    QMutexLocker lock(&m_mutex);
    m_lines[port].state = state;
}

void LineBoard::unitDone(const QString &port)
{
    QMutexLocker lock(&m_mutex);
    ++m_lines[port].done;
    ++m_done;
}

int LineBoard::unitsDone() const
{
    QMutexLocker lock(&m_mutex);
    return m_done;
}

QString LineBoard::summary() const
{
    QMutexLocker lock(&m_mutex);
    QStringList parts;
    for (auto it = m_lines.cbegin(); it != m_lines.cend(); ++it)
        parts << QStringLiteral("%1: %2 (%3 done)").arg(it.key(), it->state).arg(it->done);
    const double minutes = qMax(m_clock.elapsed(), qint64(1)) / 60000.0;
    return parts.join(QStringLiteral("; "))
        + QStringLiteral("; %1 units, %2 per minute").arg(m_done).arg(m_done / minutes, 0, 'f', 1);
}

UnitQuota::UnitQuota(int count)
    : m_left(count)
    , m_limited(count > 0)
{ }

bool UnitQuota::take()
{
    QMutexLocker lock(&m_mutex);
    if (!m_limited)
        return true;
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
