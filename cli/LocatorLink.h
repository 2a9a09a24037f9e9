#pragma once

#include "ConfigRecord.h"
#include "ExitCode.h"
#include "PortOpenProblem.h"
#include "RecordCheck.h"
#include "Serial.h"

#include <QByteArray>
#include <QString>
#include <QVector>

// The device steps shared by the commands: find the locator, prove the
// password, read the record, send a frame, change the password. Every
// request goes through queryDevice() with the protocol's reply codes.
//
// Without a fixed port the ports are tried one by one in the system's order
// (as the window searches them), and once a locator has answered, the
// following requests of the same job go to that port only: a write never
// lands on a different locator than the one that was read.
class LocatorLink
{
public:
    // fixedPort: a system name or device path, or empty to search every port.
    explicit LocatorLink(const QString &fixedPort);

    LocatorLink(const LocatorLink &) = delete;
    LocatorLink &operator=(const LocatorLink &) = delete;

    // Verify command; exit 3 when nobody answers, 4 for a refused password.
    // Any other status lets the job go on, as the window does.
    Outcome verifyPassword(const QString &password, quint8 attempts = 3);

    // One verify request with a single attempt, for polling a factory line.
    enum class Presence { Absent, Present, Refused };
    Presence probe(const QString &password);

    // Read command; exit 5 when it is not answered or the reply is cut short.
    // bytes (may be null) receives the 42 record bytes exactly as they came.
    Outcome readRecord(ConfigRecord *record, QByteArray *bytes = nullptr);

    // Configuration frame carrying these 42 record bytes; exit 5 when the
    // locator does not confirm it.
    Outcome sendFrame(const QByteArray &recordBytes);

    // Verify, then read, then compare the 42 bytes with those sent; exit 6
    // naming the differing fields on a mismatch. The battery level, which
    // the locator reports in vendorNum, may move between the read and the
    // read-back; it is compared only when `given` holds vendorNum.
    Outcome verifyWritten(const QString &password, const QByteArray &sent, const QVector<RecordField> &given);

    // Set or clear password command; exit 3 or 4 as for verifyPassword.
    Outcome changePassword(const QString &command, const QString &doneText);

    // Whether the port can be opened at all, before waiting for a locator:
    // with --port, exit 3 naming the reason when it cannot; without, exit 3
    // when no port of the system opens (each named with its reason).
    Outcome checkPortsOpen() const;

    // The port the locator answered on (the fixed one, if given).
    QString port() const;
    // Search every port again on the next request (no-op with a fixed port).
    void forgetPort();

private:
    QString query(const QString &command, const QString &expectedCode, quint8 attempts);
    Outcome notFound() const;
    // The ports this link uses that cannot be opened, each with its reason.
    QVector<PortOpenProblem> openProblems() const;

    Serial m_channel;
    QString m_fixedPort;
    QString m_foundPort;
    bool m_sawNoPorts = false;
};
