#pragma once

#include "LineEvent.h"

#include <QElapsedTimer>
#include <QMap>
#include <QMutex>
#include <QString>

#include <atomic>

// What every line of a station is doing, kept from their events for a
// progress report: the lines run on threads of their own, a face reads the
// board from its own thread.
class LineBoard : public LineObserver
{
public:
    struct Line
    {
        LineEvent::Kind state = LineEvent::Kind::Waiting;
        qint64 mmsi = -1; // of the unit being worked on
        int done = 0;     // units programmed (or recognised and recorded)
        int failed = 0;
        LineEvent last; // the event that set the state (for a stop, why)
    };

    LineBoard();
    void lineEvent(const LineEvent &event) override;

    QMap<QString, Line> lines() const;
    int unitsDone() const;
    int unitsFailed() const;
    // Units per ledger status this run has recorded.
    QMap<QString, int> statusCounts() const;
    qint64 elapsedMs() const;

private:
    mutable QMutex m_mutex;
    QMap<QString, Line> m_lines;
    QMap<QString, int> m_statuses;
    int m_done = 0;
    int m_failed = 0;
    QElapsedTimer m_clock;
};

// --count across every line of the station: a line takes a unit before it
// reserves an MMSI and gives it back when the unit left untouched.
class UnitQuota
{
public:
    explicit UnitQuota(int count); // 0: no limit
    bool take();
    bool exhausted();
    void giveBack();

private:
    QMutex m_mutex;
    int m_left;
    bool m_limited;
};

// Asks every line of a station to stop between units, and remembers the
// first reason. Lock-free: a signal handler may ask.
class LineControl
{
public:
    void requestStop(LineEvent::Stop reason);
    bool stopRequested() const { return m_reason.load() >= 0; }
    LineEvent::Stop reason() const;

private:
    std::atomic<int> m_reason{-1};
};
