/*
 * One table entry per wire word gives its frame offset, width and byte order, the record fields
 * packed into its bits, and two functions converting between the record and exactly those bytes.
 * Encoders combine FieldCodec's packers with wordToBytes, and decoders read the word back with
 * wordFromBytes and split it. RecordBits masks single fields using the FieldBits lists, so those
 * lists must match the bits the encoders write.
 */
#include "RecordLayout.h"

#include "FieldCodec.h"

#include <iterator>

namespace {

// These helpers convert a word to or from `width` bytes in the named order.
QByteArray le(quint64 word, int width) { return wordToBytes(word, width, ByteOrder::LittleEndian); }
QByteArray be(quint64 word, int width) { return wordToBytes(word, width, ByteOrder::BigEndian); }
quint64 le(const QByteArray &bytes) { return wordFromBytes(bytes, ByteOrder::LittleEndian); }
quint64 be(const QByteArray &bytes) { return wordFromBytes(bytes, ByteOrder::BigEndian); }

// mmsi travels as an unsigned 32-bit word but is read back as a signed one:
// 2^31 and above do not parse and count as 0.
quint32 mmsiFromWord(quint64 word) { return word < 0x80000000u ? quint32(word) : 0; }

// Entries run in ascending offset, each starting where the previous one ends: 2+1=3, 3+4=7,
// 7+20=27, and so on up to 40+4=44.
const RecordLayout::Field kFields[] = {
    // offset, width, record -> bytes, bytes -> record; words are little-endian
    // except the dimension word
    {2,
     1,
     ByteOrder::LittleEndian,
     {{RecordField::TxTimer, 0, 8}},
     [](const ConfigRecord &r) { return le(quint64(r.txTimer), 1); },
     [](const QByteArray &b, ConfigRecord &r) { r.txTimer = int(le(b)); }},
    {3,
     4,
     ByteOrder::LittleEndian,
     {{RecordField::Mmsi, 0, 32}},
     [](const ConfigRecord &r) { return le(r.mmsi, 4); },
     [](const QByteArray &b, ConfigRecord &r) { r.mmsi = mmsiFromWord(le(b)); }},
    {7,
     20,
     ByteOrder::LittleEndian,
     {{RecordField::Name, 0, 160}},
     [](const ConfigRecord &r) { return nameToBytes(r.name); },
     [](const QByteArray &b, ConfigRecord &r) { r.name = nameFromBytes(b); }},
    {27,
     3,
     ByteOrder::LittleEndian,
     {{RecordField::VendorNum, 0, 20}, {RecordField::VendorMode, 20, 4}},
     [](const ConfigRecord &r) { return le(vendorWord(r.vendorMode, r.vendorNum), 3); },
     [](const QByteArray &b, ConfigRecord &r) {
         // Bytes 64 00 10 read little-endian give 0x100064, which decodes as vendorMode 1 and
         // vendorNum 100.
         const quint32 word = quint32(le(b));
         r.vendorMode = vendorModeFromWord(word);
         r.vendorNum = vendorNumFromWord(word);
     }},
    {30,
     3,
     ByteOrder::LittleEndian,
     {{RecordField::VendorId, 0, 18}},
     [](const ConfigRecord &r) { return le(vendorIdWord(r.vendorId), 3); },
     [](const QByteArray &b, ConfigRecord &r) { r.vendorId = vendorIdFromWord(quint32(le(b))); }},
    {33,
     1,
     ByteOrder::LittleEndian,
     {{RecordField::ShipAndCargo, 0, 8}},
     [](const ConfigRecord &r) { return le(quint64(r.shipAndCargo), 1); },
     [](const QByteArray &b, ConfigRecord &r) { r.shipAndCargo = int(le(b)); }},
    {34,
     6,
     ByteOrder::LittleEndian,
     {{RecordField::CallSign, 0, 42}},
     [](const ConfigRecord &r) { return le(callSignWord(r.callSign), 6); },
     [](const QByteArray &b, ConfigRecord &r) { r.callSign = callSignFromWord(le(b)); }},
    {40,
     4,
     ByteOrder::BigEndian,
     {{RecordField::DimD, 0, 6},
      {RecordField::DimC, 6, 6},
      {RecordField::DimB, 12, 9},
      {RecordField::DimA, 21, 9}},
     [](const ConfigRecord &r) {
         // dimA 10, dimB 5, dimC 2 and dimD 3 give (10<<21)|(5<<12)|(2<<6)|3 = 0x01405083, sent as
         // 01 40 50 83.
         return be(dimensionWord({r.dimA, r.dimB, r.dimC, r.dimD}), 4);
     },
     [](const QByteArray &b, ConfigRecord &r) {
         // Each part is masked out of the word, so the word's top two bits never reach the record.
         const Dimensions d = dimensionsFromWord(quint32(be(b)));
         r.dimA = d.dimA;
         r.dimB = d.dimB;
         r.dimC = d.dimC;
         r.dimD = d.dimD;
     }},
};

} // namespace

namespace RecordLayout {

// A pointer range over the static table, iterated from begin() to end().
const Field *begin() { return std::begin(kFields); }
const Field *end() { return std::end(kFields); }

} // namespace RecordLayout
