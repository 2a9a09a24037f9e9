#pragma once

#include "LedgerLocation.h"
#include "LineEvent.h"
#include "RecordPatch.h"

#include <QByteArray>
#include <QString>

#include <memory>

class Ledger;
class LineControl;
class LocatorLink;
class UnitQuota;
struct ConfigRecord;

// What every line of a station shares.
struct LineSettings
{
    LedgerLocation ledger;
    QString station;
    QString password;
    RecordPatch fields;    // the values every unit gets; MMSI and name are the unit's own
    quint32 firstMmsi = 0; // of the ledger's range
    LineControl *control = nullptr;
    UnitQuota *quota = nullptr;
    LineObserver *observer = nullptr;
};

// One port's factory line: wait for a locator, read it, reserve the next MMSI
// in the ledger (committed before anything is sent), write it, read it back,
// record the outcome, wait until the unit is taken off; again. A unit that
// fails gets its row and is rejected, and the line goes on with the next;
// only a fault of the port or of the ledger, the range's end, the quota or a
// stop ends it. Runs on the thread that calls run(): its channel and its
// ledger connection are made there and gone when run() returns.
class ProductionLine
{
public:
    // port: a port name or device path; empty searches every port.
    ProductionLine(const QString &port, const LineSettings &settings);
    ~ProductionLine();

    // Until the line ends; the event that ended it (kind Stopped).
    LineEvent run();
    int programmed() const { return m_programmed; }

private:
    // What the line does after a unit.
    enum class Next { TakeOff, NewUnit, Search, Stop };
    enum class Wait { Arrived, NewUnit, Stop };

    Wait waitForArrival();
    Wait waitForRemoval();
    Next program();
    Next recognise(const ConfigRecord &current, const QByteArray &currentBytes, bool *recognised);
    Next failed(const QString &status, const LinkResult &link, int battery, qint64 mmsi = -1);
    Next ledgerStop(const LedgerResult &result);
    Next portStop(const LinkResult &link);
    bool settle(quint32 mmsi, const QString &status, const LinkResult &link);
    bool checkRangeLeft();
    LineEvent event(LineEvent::Kind kind, qint64 mmsi = -1) const;
    void report(const LineEvent &event) const;
    QString lineName() const;
    QString port() const;

    LineSettings m_settings;
    QString m_fixedPort;
    std::unique_ptr<LocatorLink> m_link;
    std::unique_ptr<Ledger> m_ledger;
    QList<QByteArray> m_unitRecords; // what the unit on the port was seen to hold
    bool m_unitRefused = false;      // the unit on the port refused the password
    LineEvent m_end;
    int m_programmed = 0;
};
