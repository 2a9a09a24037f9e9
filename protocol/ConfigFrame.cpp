#include "ConfigFrame.h"

#include "RecordLayout.h"

namespace {

const int kFillSize = WireSize::kFrame - WireSize::kRecordOffset - WireSize::kRecord;

int hexValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

// The `width` bytes at byte `offset` of a reply, or false when any of them
// lies beyond its end or is not a pair of hex digits.
bool readReplyBytes(const QString &reply, int offset, int width, QByteArray &bytes)
{
    if (reply.size() / 2 < offset + width)
        return false;
    bytes.resize(width);
    for (int i = 0; i < width; ++i) {
        const int high = hexValue(reply.at(2 * (offset + i)));
        const int low = hexValue(reply.at(2 * (offset + i) + 1));
        if (high < 0 || low < 0)
            return false;
        bytes[i] = char(high * 16 + low);
    }
    return true;
}

// Every field is read whole or not at all: a field whose bytes `fetch` cannot
// give (cut short, or not hex digits) decodes from zero bytes.
template <typename Fetch>
ConfigRecord decodeRecord(Fetch fetch)
{
    ConfigRecord record;
    QByteArray bytes;
    for (auto field = RecordLayout::begin(); field != RecordLayout::end(); ++field) {
        if (!fetch(field->offset, field->width, bytes))
            bytes = QByteArray(field->width, '\0');
        field->decode(bytes, record);
    }
    return record;
}

} // namespace

QByteArray recordBytes(const ConfigRecord &record)
{
    QByteArray bytes(WireSize::kRecord, '\0');
    for (auto field = RecordLayout::begin(); field != RecordLayout::end(); ++field)
        bytes.replace(field->offset - WireSize::kRecordOffset, field->width, field->encode(record));
    return bytes;
}

QString buildConfigFrame(const ConfigRecord &record) { return buildConfigFrame(recordBytes(record)); }

QString buildConfigFrame(const QByteArray &recordBytes)
{
    QByteArray bytes = recordBytes.left(WireSize::kRecord);
    bytes.append(QByteArray(WireSize::kRecord - bytes.size(), '\0'));
    // The fixed parts are upper case, the record digits lower case.
    return QStringLiteral("5540") + QString::fromLatin1(bytes.toHex())
        + QString(2 * kFillSize, QLatin1Char('F'));
}

QByteArray replyRecordBytes(const QString &reply)
{
    QByteArray bytes(WireSize::kRecord, '\0');
    QByteArray one;
    for (int i = 0; i < WireSize::kRecord; ++i) {
        if (readReplyBytes(reply, WireSize::kRecordOffset + i, 1, one))
            bytes[i] = one.at(0);
    }
    return bytes;
}

ConfigRecord parseReadReply(const QString &reply)
{
    return decodeRecord([&reply](int offset, int width, QByteArray &bytes) {
        return readReplyBytes(reply, offset, width, bytes);
    });
}

ConfigRecord recordFromBytes(const QByteArray &recordBytes)
{
    return decodeRecord([&recordBytes](int offset, int width, QByteArray &bytes) {
        const int start = offset - WireSize::kRecordOffset;
        if (recordBytes.size() < start + width)
            return false;
        bytes = recordBytes.mid(start, width);
        return true;
    });
}
