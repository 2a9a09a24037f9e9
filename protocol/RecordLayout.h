#pragma once

#include "ByteOrder.h"
#include "ConfigRecord.h"
#include "FieldCatalogue.h"
#include "WireSizes.h"

#include <QByteArray>

// Where each field of a ConfigRecord sits in the configuration frame and in
// the read reply (the same offsets in both), and how it becomes its bytes.
// One table drives both directions, so building and parsing cannot disagree.

namespace RecordLayout {

// The bits of one record field inside its word, bit 0 the least significant.
struct FieldBits
{
    RecordField field;
    int lowBit;
    int bitCount; // 0 ends a word's list
};

struct Field
{
    int offset;        // byte offset in the frame or reply
    int width;         // bytes
    ByteOrder order;   // of the word's bytes (one-byte and text fields: either)
    FieldBits bits[4]; // the record fields the word carries; other bits are unused
    // Record to wire bytes (exactly `width` of them) and wire bytes back into
    // the record. All-zero bytes decode to 0 and empty text, except the
    // vendor id, which decodes to "@@@" (six-bit 0 is '@'), and the name,
    // which decodes to twenty NUL characters (only spaces are trimmed).
    QByteArray (*encode)(const ConfigRecord &record);
    void (*decode)(const QByteArray &bytes, ConfigRecord &record);
};

// The fields in wire order; together they cover the record bytes exactly once.
// end() is one past the last field, never null.
const Field *begin();
const Field *end();

} // namespace RecordLayout
