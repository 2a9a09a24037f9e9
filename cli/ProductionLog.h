#pragma once

#include "ExitCode.h"

#include <QSet>
#include <QString>

// The factory line's CSV log: one line per unit, appended and flushed as
// soon as the unit is done, so that a restart knows which MMSIs are taken.
//
//   time,port,mmsi,name,battery_percent,result
//
// The mmsi column is filled only when a frame carrying that MMSI was sent
// (verified or not): the unit may hold it, so it is never given again.
class ProductionLog
{
public:
    struct Entry
    {
        QString port;
        QString mmsi;       // empty when no frame was sent
        QString name;
        QString battery;    // percent, empty when the unit was not read
        QString result;
    };

    explicit ProductionLog(const QString &path);

    // Creates the file with its header, or reads an existing one. Exit 1 for
    // a file that cannot be read or written, or that is not such a log.
    Outcome open();

    // MMSIs the log records as sent to a unit.
    const QSet<quint32> &sentMmsis() const { return m_sent; }
    bool hasSent() const { return !m_sent.isEmpty(); }
    quint32 highestSent() const { return m_highest; }

    // Appends one line stamped with the local time (ISO 8601 with offset).
    Outcome append(const Entry &entry);

    static QString header();

private:
    Outcome readExisting(const QByteArray &content);

    QString m_path;
    QSet<quint32> m_sent;
    quint32 m_highest = 0;
};
