#pragma once

#include "ByteOrder.h"
#include "ConfigRecord.h"
#include "RecordCheck.h"

#include <QByteArray>

// Where each field of a ConfigRecord sits in the configuration frame and in
// the read reply (the same offsets in both), and how it becomes its bytes.
// One table drives both directions, so building and parsing cannot disagree.

namespace RecordLayout {

const int RecordOffset = 2;   // after the request or reply code and the length byte
const int RecordSize = 42;

// The bits of one record field inside its word, bit 0 the least significant.
struct FieldBits
{
    RecordField field;
    int lowBit;
    int bitCount;             // 0 ends a word's list
};

struct Field
{
    int offset;               // byte offset in the frame or reply
    int width;                // bytes
    ByteOrder order;          // of the word's bytes (one-byte and text fields: either)
    FieldBits bits[4];        // the record fields the word carries; other bits are unused
    // Record to wire bytes (exactly `width` of them) and wire bytes back into
    // the record. Every field decodes all-zero bytes to its "nothing" value.
    QByteArray (*encode)(const ConfigRecord &record);
    void (*decode)(const QByteArray &bytes, ConfigRecord &record);
};

// The fields in wire order; together they cover the record bytes exactly once.
const Field *begin();
const Field *end();

} // namespace RecordLayout
