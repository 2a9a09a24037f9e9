#pragma once

#include "ConfigRecord.h"
#include "LocatorModel.h"
#include "RequestFramer.h"
#include "SimFaults.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>

class QSocketNotifier;

// A locator on the far end of a pseudo-terminal. The program under test
// opens devicePath() like any serial port; the simulator frames what it
// receives into requests, answers them through LocatorModel and applies the
// timing faults (silence, delays, split replies, vanishing) on the way out.
// It keeps a handle of the device end open itself, so the program may open
// and close the port as often as it likes; unplug() closes everything, which
// the program sees as a vanished adapter. Because the terminal never closes,
// the exclusive-use mark a program sets on it would outlive the program when
// it is killed; the simulator clears it whenever a program closes the port,
// as the last close of a real adapter does.
class SimulatedLocator : public QObject
{
    Q_OBJECT
public:
    explicit SimulatedLocator(QObject *parent = nullptr);
    ~SimulatedLocator() override;

    // Creates the pseudo-terminal; false (with a warning) when it cannot.
    bool start();
    QString devicePath() const { return m_devicePath; }

    void setPassword(const QString &digits); // "" clears: six 0x30 bytes are then accepted
    QString password() const { return m_model.password(); }
    void setRecord(const ConfigRecord &record);
    ConfigRecord record() const;
    void setStoredRecordBytes(const QByteArray &record);
    QByteArray storedRecordBytes() const { return m_model.storedRecordBytes(); }
    void setFaults(const SimFaults &faults);
    SimFaults faults() const { return m_faults; }

    // Complete requests received, in order (also those left unanswered).
    QList<QByteArray> requests() const { return m_requests; }
    // Every byte received, in order.
    QByteArray receivedBytes() const { return m_received; }
    void clearLog();

    void unplug();
    bool isPlugged() const { return m_master >= 0; }

    // Factory line: a locator whose write was stored stays on the line until
    // it is read back (one read; password checks before it are answered),
    // then is taken off. A second write without a read-back finds it taken
    // off already. The line is empty for absentMs (the port stays, nobody
    // answers), then a fresh locator arrives with freshRecord() and the
    // password last given to setPassword(); with absentMs 0 it is there at
    // once, in time for that second write. absentMs < 0 ends line mode.
    void setLineMode(int absentMs);
    bool isPresent() const { return m_present; }
    int writesStored() const { return m_model.writesStored(); }
    int arrivals() const { return m_arrivals; }
    // The record a fresh locator carries: defaults, with a battery level
    // (vendorNum) that differs from one arrival to the next.
    static ConfigRecord freshRecord(int arrival);

signals:
    void requestReceived(const QByteArray &request);
    void locatorArrived();

private:
    void onReadable();
    void onWritable();
    void handle(const QByteArray &request);
    void deliver(const QByteArray &reply);
    void transmit(const QByteArray &bytes);
    void leaveLine();
    void arrive(bool replacing);
    void watchCloses();
    void onClosed();

    int m_master = -1;
    int m_device = -1; // our own handle of the device end
    QString m_devicePath;
    QSocketNotifier *m_readNotifier = nullptr;
    QSocketNotifier *m_writeNotifier = nullptr;
    int m_closeWatch = -1; // inotify: someone closed the device end
    QSocketNotifier *m_closeNotifier = nullptr;
    QByteArray m_outbox;

    RequestFramer m_framer;
    QElapsedTimer m_sinceLastByte;
    LocatorModel m_model;
    SimFaults m_faults;
    QString m_linePassword;
    int m_lineAbsentMs = -1;
    bool m_present = true;
    bool m_programmed = false; // written, waiting for its read-back
    int m_arrivals = 0;
    int m_requestsSeen = 0; // requests seen, for silentFirst
    bool m_vanishArmed = false;

    QList<QByteArray> m_requests;
    QByteArray m_received;
};
