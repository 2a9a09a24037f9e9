#pragma once

#include "SimFaults.h"
#include "WireSizes.h"

#include <QByteArray>
#include <QString>

// What a locator keeps and how it answers, without any transport: its
// password and its 42 stored record bytes, and the reply to each complete
// request (as cut by RequestFramer).
//   verify / clear / set password -> 95, the request's second byte, 20 or 21
//   read 51 40                     -> 25 40 + the 42 stored record bytes
//   frame 55 40 + 64 bytes         -> stores bytes 2..43, replies 75 40
// Clear and set change the password only when the old one is right. A
// cleared password is the field of an empty one: six 0x30 bytes.
class LocatorModel
{
public:
    static constexpr int kRecordSize = WireSize::Record;

    LocatorModel();

    // Digits of the password; "" clears it. Like the tool, a position that is
    // missing or not a digit counts as 0, and only six positions exist.
    void setPassword(const QString &digits);
    QString password() const; // "" when cleared

    void setStoredRecordBytes(const QByteArray &record); // padded or cut to 42 bytes
    QByteArray storedRecordBytes() const { return m_record; }

    // The content faults: wrongFirstByte, statusByte, truncateReadTo,
    // oversizeBytes, corruptStore. Timing faults are the transport's.
    void setFaults(const SimFaults &faults) { m_faults = faults; }

    // The reply to one complete request; empty for one it does not know.
    QByteArray reply(const QByteArray &request);

    int writesStored() const { return m_writesStored; }

    // The six bytes a password travels as: 0x30 + digit, padded with 0x30.
    static QByteArray passwordField(const QString &digits);

private:
    QByteArray answerPassword(const QByteArray &request);
    QByteArray shape(QByteArray reply, bool passwordReply) const;

    QByteArray m_passwordField;
    bool m_passwordSet = false;
    QByteArray m_record;
    SimFaults m_faults;
    int m_writesStored = 0;
};
