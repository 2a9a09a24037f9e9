/*
 * Splits incoming bytes into requests. requestLength judges a request's length from its leading
 * bytes. feed buffers the bytes, cuts out each complete request and skips one byte wherever no
 * request can start. It keeps an incomplete tail for the next call.
 */
#include "RequestFramer.h"

#include "WireSizes.h"

namespace {
constexpr char kPassword = char(0x59);
constexpr char kRead = char(0x51);
constexpr char kFrame = char(0x55);
constexpr char kLength = char(0x40);
} // namespace

int requestLength(const QByteArray &bytes)
{
    const int have = bytes.size();
    if (have == 0)
        return 0;
    switch (bytes.at(0)) {
    case kPassword: {
        if (have < 2)
            return 0;
        const char kind = bytes.at(1);
        if (kind != 0x01 && kind != 0x02 && kind != 0x03)
            return -1;
        // The fixed bytes 42 06 are checked as soon as each one arrives, so a bad one is rejected
        // before the rest comes.
        if (have >= 3 && bytes.at(2) != 0x42)
            return -1;
        if (have >= 4 && bytes.at(3) != 0x06)
            return -1;
        return kind == 0x03 ? 16 : 10;
    }
    case kRead:
        if (have < 2)
            return 0;
        return bytes.at(1) == kLength ? 2 : -1;
    case kFrame:
        if (have < 2)
            return 0;
        return bytes.at(1) == kLength ? WireSize::kFrame : -1;
    default: return -1;
    }
}

QList<QByteArray> RequestFramer::feed(const QByteArray &bytes)
{
    QList<QByteArray> requests;
    m_pending.append(bytes);
    int start = 0;
    while (start < m_pending.size()) {
        // A view without copying; this is valid because m_pending is not changed until the loop
        // ends.
        const QByteArray rest
            = QByteArray::fromRawData(m_pending.constData() + start, m_pending.size() - start);
        const int length = requestLength(rest);
        if (length < 0) {
            ++start;
            continue;
        }
        // Incomplete: requestLength looks at the new bytes again next time,
        // so a password request's fixed pair is still checked when it comes.
        if (length == 0 || rest.size() < length)
            break;
        requests.append(QByteArray(rest.constData(), length));
        start += length;
    }
    m_pending.remove(0, start);
    return requests;
}
