#pragma once

#include <QByteArray>
#include <QList>

// Cuts the byte stream a locator receives into complete requests. Requests
// may arrive in pieces; bytes that cannot begin a request are skipped.
//   59 01|02 42 06 + 6 bytes     verify / clear password   (10 bytes)
//   59 03 42 06 + 12 bytes       set password              (16 bytes)
//   51 40                        read                      (2 bytes)
//   55 40 + 64 bytes             configuration frame       (66 bytes)
// A start byte followed by anything else is taken as noise: the framer drops
// that one byte and looks again from the next, so it never loses sync.
class RequestFramer
{
public:
    // Appends bytes and returns the requests they complete, in order.
    QList<QByteArray> feed(const QByteArray &bytes);

    // Bytes held back as the start of an incomplete request.
    QByteArray pending() const { return m_pending; }
    void reset() { m_pending.clear(); }

private:
    QByteArray m_pending;
};

// The length of the request that `bytes` begins with as far as its bytes
// tell: 0 when more are needed to tell, -1 when the first byte cannot begin
// a request (a start byte followed by a wrong byte included).
int requestLength(const QByteArray &bytes);
