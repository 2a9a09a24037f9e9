/*
 * Answers each complete request from stored state. reply dispatches on the leading bytes and hands
 * password requests to answerPassword. It passes every reply through shape, which applies the
 * content faults last. The password is kept as its six-byte field plus a flag that tells a cleared
 * password from a set one.
 */
#include "LocatorModel.h"

namespace {
constexpr char kAccepted = char(0x20);
constexpr char kWrong = char(0x21);
constexpr int kFieldSize = 6;
constexpr int kMmsiOffset = 1; // in the record, little-endian 32 bits
constexpr char kOversizeFill = char(0xEE);
} // namespace

LocatorModel::LocatorModel()
    : m_passwordField(passwordField(QString()))
    , m_record(kRecordSize, '\0')
{ }

// Each position defaults to '0' and takes the character at its index only if it is a digit: '12a4'
// gives '120400', and '1234567' gives '123456'.
QByteArray LocatorModel::passwordField(const QString &digits)
{
    QByteArray field(kFieldSize, '0');
    for (int i = 0; i < kFieldSize && i < digits.size(); ++i) {
        const QChar c = digits.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            field[i] = char(c.unicode());
    }
    return field;
}

void LocatorModel::setPassword(const QString &digits)
{
    // The flag follows emptiness only, so 'abc' counts as set and password() then returns
    // '000000'.
    m_passwordSet = !digits.isEmpty();
    m_passwordField = passwordField(digits);
}

QString LocatorModel::password() const
{
    return m_passwordSet ? QString::fromLatin1(m_passwordField) : QString();
}

void LocatorModel::setStoredRecordBytes(const QByteArray &record)
{
    // Cut to kRecordSize, then zero-padded: a 40-byte record gains two zero bytes.
    m_record = record.left(kRecordSize);
    m_record.append(QByteArray(kRecordSize - m_record.size(), '\0'));
}

QByteArray LocatorModel::reply(const QByteArray &request)
{
    if (request.size() == 2 && request.at(0) == char(0x51) && request.at(1) == char(0x40)) {
        QByteArray answer = QByteArray::fromHex("2540") + m_record;
        // With truncateReadTo 10, the two header bytes and eight record bytes remain; a value of
        // 44 or more changes nothing.
        if (m_faults.truncateReadTo >= 0)
            answer.truncate(m_faults.truncateReadTo);
        return shape(answer, false);
    }
    if (request.size() == WireSize::kFrame && request.at(0) == char(0x55) && request.at(1) == char(0x40)) {
        m_record = request.mid(WireSize::kRecordOffset, kRecordSize);
        if (m_faults.corruptStore) {
            // A store gone wrong: the MMSI read back is one more than was sent.
            quint32 mmsi = 0;
            // The MMSI sits little-endian at record offsets 1 to 4, so 15 CD 5B 07 (123456789) is
            // stored as 16 CD 5B 07.
            for (int i = 3; i >= 0; --i)
                mmsi = (mmsi << 8) | quint8(m_record.at(kMmsiOffset + i));
            ++mmsi;
            for (int i = 0; i < 4; ++i)
                m_record[kMmsiOffset + i] = char((mmsi >> (8 * i)) & 0xFF);
        }
        ++m_writesStored;
        return shape(QByteArray::fromHex("7540"), false);
    }
    if (request.size() >= 10 && request.at(0) == char(0x59))
        return shape(answerPassword(request), true);
    return QByteArray();
}

QByteArray LocatorModel::answerPassword(const QByteArray &request)
{
    const char kind = request.at(1);
    const QByteArray oldField = request.mid(4, kFieldSize);
    const bool right = oldField == m_passwordField;
    if (right && kind == 0x02) {
        setPassword(QString());
    } else if (right && kind == 0x03) {
        if (request.size() < 16)
            return QByteArray();
        m_passwordField = request.mid(4 + kFieldSize, kFieldSize);
        m_passwordSet = true;
    } else if (kind != 0x01 && kind != 0x02 && kind != 0x03) {
        return QByteArray();
    }
    QByteArray answer;
    answer.append(char(0x95)).append(kind).append(right ? kAccepted : kWrong);
    return answer;
}

QByteArray LocatorModel::shape(QByteArray reply, bool passwordReply) const
{
    if (passwordReply && m_faults.statusByte >= 0 && !reply.isEmpty())
        reply[reply.size() - 1] = char(m_faults.statusByte & 0xFF);
    // Flip the top bit: 95, 25 and 75 become 15, A5 and F5, none of which
    // the tool expects.
    if (m_faults.wrongFirstByte && !reply.isEmpty())
        reply[0] = char(reply.at(0) ^ 0x80);
    // Filler follows any truncation, so truncateReadTo 0 with oversizeBytes 3 yields EE EE EE.
    if (m_faults.oversizeBytes > 0)
        reply.append(QByteArray(m_faults.oversizeBytes, kOversizeFill));
    return reply;
}
