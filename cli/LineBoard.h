#pragma once

#include <QElapsedTimer>
#include <QMap>
#include <QMutex>
#include <QString>

// What every line of a station is doing, for the progress on stderr. The
// lines run on threads of their own and report here; the main thread prints.
class LineBoard
{
public:
    LineBoard();
    void setState(const QString &port, const QString &state);
    void unitDone(const QString &port);
    int unitsDone() const;
    // "pts/3: waiting for a locator (2 done); pts/4: writing 412000007 (3 done);
    //  5 units, 21.4 per minute"
    QString summary() const;

private:
    struct Line
    {
        QString state;
        int done = 0;
    };
    mutable QMutex m_mutex;
    QMap<QString, Line> m_lines;
    int m_done = 0;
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
