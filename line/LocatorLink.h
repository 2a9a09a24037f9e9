#pragma once

#include "ConfigRecord.h"
#include "LinkResult.h"
#include "Serial.h"

#include <QByteArray>
#include <QString>
#include <QVector>

// The device steps shared by the window's production line and the command
// line: find the locator, prove the password, read the record, send a frame,
// read it back, change the password. Every request goes through the port
// search with the protocol's reply codes.
//
// Without a fixed port the ports are tried one by one in the system's order
// (as the window searches them), and once a locator has answered, the
// following requests of the same job go to that port only: a write never
// lands on a different locator than the one that was read.
//
// Every step returns a LinkResult: LinkFault::None, or what went wrong.
class LocatorLink
{
public:
    // fixedPort: a system name or device path, or empty to search every port.
    explicit LocatorLink(const QString &fixedPort);

    LocatorLink(const LocatorLink &) = delete;
    LocatorLink &operator=(const LocatorLink &) = delete;

    // Verify command: NoLocator (or NoPorts, PortUnusable) when nobody
    // answers, WrongPassword when refused. Any other status lets the job go
    // on, as the window does; *unclearStatus (may be null) then receives it.
    LinkResult verifyPassword(const QString &password, quint8 attempts = 3, QString *unclearStatus = nullptr);

    // One verify request with a single attempt, for polling a factory line.
    // A quick probe waits kQuickProbeMs for the answer instead of the
    // protocol's full second, so that a line notices within a fraction of a
    // second that a unit has gone or come; every kFullProbeEvery-th quick
    // probe waits the full time, so that a slow locator is found all the same.
    enum class Presence { Absent, Present, Refused };
    enum class Probe { Full, Quick };
    static constexpr int kQuickProbeMs = 100;
    static constexpr int kFullProbeEvery = 20;
    Presence probe(const QString &password, Probe how = Probe::Full);

    // Read command: NoReadAnswer or ShortRecord. bytes (may be null)
    // receives the 42 record bytes exactly as they came.
    LinkResult readRecord(ConfigRecord *record, QByteArray *bytes = nullptr);

    // Configuration frame carrying these 42 record bytes: NotConfirmed when
    // the locator does not confirm it.
    LinkResult sendFrame(const QByteArray &recordBytes);

    // Verify, then read, then compare the 42 bytes with those sent:
    // ReadBackFailed, or Mismatch naming the differing fields. The battery
    // level, which the locator reports in vendorNum, may move between the
    // read and the read-back; it is compared only when `given` holds
    // vendorNum.
    LinkResult verifyWritten(const QString &password, const QByteArray &sent,
                             const QVector<RecordField> &given);

    // Set or clear password command: NoLocator, WrongOldPassword, or
    // PasswordUnclear (the password may be unchanged).
    LinkResult changePassword(const QString &command);

    // Whether the port can be opened at all, before waiting for a locator:
    // with a fixed port, PortUnusable when it cannot; without, PortUnusable
    // when no port of the system opens.
    LinkResult checkPortsOpen() const;

    // The port the locator answered on (the fixed one, if given).
    QString port() const;
    QString fixedPort() const { return m_fixedPort; }
    // Search every port again on the next request (no-op with a fixed port).
    void forgetPort();

private:
    QString query(const QString &command, const QString &expectedCode, quint8 attempts,
                  int replyTimeoutMs = -1);
    LinkResult fault(LinkFault kind) const;
    LinkResult notFound() const;
    // The ports this link uses that cannot be opened, each with its reason.
    QVector<PortOpenProblem> openProblems() const;

    Serial m_channel;
    QString m_fixedPort;
    QString m_foundPort;
    bool m_sawNoPorts = false;
    int m_quickProbes = 0;
};
