// The six-bit character code and every packed field of the record, checked
// on the wire bytes of the record and on their read-back through a reply.
#include "ConfigFrame.h"
#include "SixBit.h"

#include <QtTest>

namespace {

// Byte offsets of the fields in the frame and in the read reply.
const int MmsiAt = 3, NameAt = 7, VendorWordAt = 27, VendorIdAt = 30, CallSignAt = 34, DimensionsAt = 40;

// The six-bit alphabet of AIS text, indexed by value, written out by hand.
const char aisAlphabet[] = "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_ !\"#$%&'()*+,-./0123456789:;<=>?";
// What a vendor identifier shows for each value.
const char vendorAlphabet[] = "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~\x7f";
// What a call sign shows for each value: letters, digits, otherwise a space.
const char callSignAlphabet[] = " ABCDEFGHIJKLMNOPQRSTUVWXYZ     "
                                "                0123456789      ";
// sizeof counts each string literal's terminating NUL, so 65 means exactly 64 characters, one for
// each six-bit value.
static_assert(sizeof aisAlphabet == 65 && sizeof vendorAlphabet == 65 && sizeof callSignAlphabet == 65,
              "one character for each of the 64 values");

// recordBytes lacks the two bytes that come before the fields in the frame and in the reply. A
// field is therefore cut at offset - 2; for example, the MMSI at 3 starts at index 1.
QByteArray wire(const ConfigRecord &record, int offset, int width)
{
    return recordBytes(record).mid(offset - 2, width);
}

// A read reply of zero bytes carrying `bytes` at `offset`, taken apart.
ConfigRecord readBack(int offset, const QByteArray &bytes)
{
    // The fields fill the 44 bytes as follows: MMSI 3-6, name 7-26, vendor word 27-29, vendorId
    // 30-32, call sign 34-39, dimensions 40-43. Every byte except the header and the field under
    // test stays zero.
    QByteArray reply(44, '\0');
    reply[0] = char(0x25);
    reply[1] = char(0x40);
    // Replacing exactly bytes.size() bytes keeps the reply at 44 bytes, so parseReadReply gets a
    // whole record.
    reply.replace(offset, bytes.size(), bytes);
    return parseReadReply(QString::fromLatin1(reply.toHex().toUpper()));
}

} // namespace

class TestFields : public QObject
{
    Q_OBJECT

private slots:
    void sixBitTable_data();
    void sixBitTable();
    void packSixBit_data();
    void packSixBit();
    void mmsi_data();
    void mmsi();
    void name_data();
    void name();
    void vendorWord_data();
    void vendorWord();
    void vendorId_data();
    void vendorId();
    void callSign_data();
    void callSign();
    void dimensions_data();
    void dimensions();
};

void TestFields::sixBitTable_data()
{
    QTest::addColumn<int>("value");
    for (int value = 0; value < 64; ++value)
        QTest::addRow("value %d '%c'", value, aisAlphabet[value]) << value;
}

void TestFields::sixBitTable()
{
    QFETCH(int, value);
    // sixBitCode must map each character of the hand-written alphabet back to its index, and each
    // decoder must give the character at that index in its own table. For vendor identifiers,
    // values 32-63 show '`', small letters, {|}~ and 0x7F, where AIS text has space, punctuation
    // and digits. Call signs show letters only for 1-26 and digits only for 48-57, and a space
    // otherwise.
    QCOMPARE(sixBitCode(static_cast<unsigned char>(aisAlphabet[value])), value);
    QCOMPARE(decodeVendorChar(value), vendorAlphabet[value]);
    QCOMPARE(decodeCallSignChar(value), callSignAlphabet[value]);
}

// packSixBit puts four six-bit values into each three-byte group, most significant bit first, and
// ends the text with value 0. For "ABC", A=1, B=2, C=3 and the terminator 0 give 000001 000010
// 000011 000000, which is bytes 04 20 C0.
void TestFields::packSixBit_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("packed");

    QTest::newRow("three characters and terminator fill one group")
        << QByteArray("ABC") << QByteArray::fromHex("0420C0");
    QTest::newRow("seven characters and terminator fill two groups")
        << QByteArray("BO12345") << QByteArray::fromHex("08FC72CF4D40");
    QTest::newRow("value 63 sets every bit it owns") << QByteArray("???") << QByteArray::fromHex("FFFFC0");
    QTest::newRow("empty text is the terminator in a zero group")
        << QByteArray("") << QByteArray::fromHex("000000");
    // D (4) takes the last six bits of the first group, making C4. The terminator then opens a
    // second group, filled with zeros.
    QTest::newRow("a short last group is completed with zeros")
        << QByteArray("ABCD") << QByteArray::fromHex("0420C4000000");
    // 0xC1-0xC3 keep their low six bits, 1, 2 and 3, and so pack exactly like ABC.
    QTest::newRow("codes above 0x7F keep their low six bits")
        << QByteArray("\xC1\xC2\xC3") << QByteArray::fromHex("0420C0");
}

void TestFields::packSixBit()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, packed);
    // out starts non-empty, so the comparison shows that packSixBit replaces its contents rather
    // than appending to them.
    QByteArray out("left over from before");
    ::packSixBit(text.constData(), out);
    QCOMPARE(out.toHex(' '), packed.toHex(' '));
}

// The MMSI travels as four little-endian bytes: 412345678 = 0x1893E54E is sent as 4E E5 93 18. On
// read, a word with its top bit set, such as 2^31 or all ones, gives 0 rather than a number above
// 2147483647.
void TestFields::mmsi_data()
{
    QTest::addColumn<bool>("encodes");
    QTest::addColumn<quint32>("mmsi");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<quint32>("readBack");

    QTest::newRow("little-endian") << true << 412345678u << QByteArray::fromHex("4EE59318") << 412345678u;
    QTest::newRow("largest the form admits")
        << true << 999999999u << QByteArray::fromHex("FFC99A3B") << 999999999u;
    QTest::newRow("largest signed 32-bit value reads")
        << true << 2147483647u << QByteArray::fromHex("FFFFFF7F") << 2147483647u;
    QTest::newRow("2^31 reads as 0") << false << 0u << QByteArray::fromHex("00000080") << 0u;
    QTest::newRow("all ones reads as 0") << false << 0u << QByteArray::fromHex("FFFFFFFF") << 0u;
}

void TestFields::mmsi()
{
    QFETCH(bool, encodes);
    QFETCH(quint32, mmsi);
    QFETCH(QByteArray, bytes);
    QFETCH(quint32, readBack);
    // Rows with encodes false skip the frame comparison and only check what parseReadReply makes
    // of the bytes.
    if (encodes) {
        ConfigRecord record;
        record.mmsi = mmsi;
        QCOMPARE(wire(record, MmsiAt, 4).toHex(' '), bytes.toHex(' '));
    }
    QCOMPARE(::readBack(MmsiAt, bytes).mmsi, readBack);
}

// The name takes 20 bytes, padded with spaces and cut after twenty characters. Reading trims
// trailing spaces only, so leading and inner spaces and trailing zero bytes survive. Bytes are
// read as Latin-1, so 0xC5 becomes U+00C5, and a character above 0xFF is sent as byte 0x00.
void TestFields::name_data()
{
    QTest::addColumn<bool>("encodes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("readBack");

    const QByteArray spaces(20, ' ');
    QTest::newRow("one character, nineteen spaces")
        << true << "A" << QByteArray("A").append(spaces.left(19)) << "A";
    QTest::newRow("twenty characters, no padding")
        << true << "NET 01 ?_@[]^!#%&*+Z" << QByteArray("NET 01 ?_@[]^!#%&*+Z") << "NET 01 ?_@[]^!#%&*+Z";
    QTest::newRow("empty name is twenty spaces") << true << "" << spaces << "";
    QTest::newRow("only trailing spaces are trimmed")
        << true << "  A B " << QByteArray("  A B").append(spaces.left(15)) << "  A B";
    QTest::newRow("text beyond twenty characters is not sent")
        << true << "ABCDEFGHIJKLMNOPQRSTUV" << QByteArray("ABCDEFGHIJKLMNOPQRST") << "ABCDEFGHIJKLMNOPQRST";
    QTest::newRow("a character above 0xFF travels as 0x00")
        << true << QString::fromUtf8("A\u4E2DB") << QByteArray("A\0B", 3).append(spaces.left(17))
        << QString::fromLatin1("A\0B", 3);
    QTest::newRow("trailing zero bytes are kept on read")
        << false << "" << QByteArray("AB\0\0", 4).append(spaces.left(16)) << QString::fromLatin1("AB\0\0", 4);
    QTest::newRow("bytes above 0x7F read as Latin-1") << false << ""
                                                      << QByteArray("\xC5"
                                                                    "B")
                                                             .append(spaces.left(18))
                                                      << QString::fromUtf8("\u00C5B");
}

void TestFields::name()
{
    QFETCH(bool, encodes);
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, readBack);
    if (encodes) {
        ConfigRecord record;
        record.name = name;
        QCOMPARE(wire(record, NameAt, 20).toHex(' '), bytes.toHex(' '));
    }
    QCOMPARE(::readBack(NameAt, bytes).name, readBack);
}

// The vendor word is three little-endian bytes, with vendorNum in bits 0-19 and vendorMode in bits
// 20-23. Each is masked to its width, so too-large values lose their high bits instead of spilling
// into the neighbouring field. For example, 1048576 = 2^20 leaves 0 in the number while mode 3
// gives 0x300000, or 00 00 30. Mode 16 masks to 0, and number 5 gives 05 00 00.
void TestFields::vendorWord_data()
{
    QTest::addColumn<bool>("encodes");
    QTest::addColumn<int>("vendorMode");
    QTest::addColumn<quint32>("vendorNum");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("readMode");
    QTest::addColumn<quint32>("readNum");

    QTest::newRow("both at maximum") << true << 15 << 1048575u << QByteArray::fromHex("FFFFFF") << 15
                                     << 1048575u;
    QTest::newRow("battery 100 percent") << true << 0 << 100u << QByteArray::fromHex("640000") << 0 << 100u;
    QTest::newRow("model code in the top four bits")
        << true << 1 << 0u << QByteArray::fromHex("000010") << 1 << 0u;
    QTest::newRow("number too large stays out of the model code")
        << true << 3 << 1048576u << QByteArray::fromHex("000030") << 3 << 0u;
    QTest::newRow("model code too large stays in its four bits")
        << true << 16 << 5u << QByteArray::fromHex("050000") << 0 << 5u;
}

void TestFields::vendorWord()
{
    QFETCH(bool, encodes);
    QFETCH(int, vendorMode);
    QFETCH(quint32, vendorNum);
    QFETCH(QByteArray, bytes);
    QFETCH(int, readMode);
    QFETCH(quint32, readNum);
    if (encodes) {
        ConfigRecord record;
        record.vendorMode = vendorMode;
        record.vendorNum = vendorNum;
        QCOMPARE(wire(record, VendorWordAt, 3).toHex(' '), bytes.toHex(' '));
    }
    const ConfigRecord read = readBack(VendorWordAt, bytes);
    QCOMPARE(read.vendorMode, readMode);
    QCOMPARE(read.vendorNum, readNum);
}

// The identifier packs three six-bit values into a little-endian 24-bit word, first character in
// bits 12-17 and last in bits 0-5. For example, "ABC" = 1<<12 | 2<<6 | 3 = 0x001083, sent as 83 10
// 00. Bits 18-23 are ignored on read. Missing characters are sent as 32, and a trailing 32 is
// dropped on read, even though value 32 otherwise shows as '`'.
void TestFields::vendorId_data()
{
    QTest::addColumn<bool>("encodes");
    QTest::addColumn<QString>("vendorId");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("readBack");

    QTest::newRow("ABC") << true << "ABC" << QByteArray::fromHex("831000") << "ABC";
    QTest::newRow("AB: the padding space is dropped on read")
        << true << "AB" << QByteArray::fromHex("A01000") << "AB";
    QTest::newRow("Z") << true << "Z" << QByteArray::fromHex("20A801") << "Z";
    QTest::newRow("ZZZ") << true << "ZZZ" << QByteArray::fromHex("9AA601") << "ZZZ";
    QTest::newRow("empty is three spaces") << true << "" << QByteArray::fromHex("200802") << "";
    QTest::newRow("only the first three characters are sent")
        << true << "ABCD" << QByteArray::fromHex("831000") << "ABC";
    QTest::newRow("value 49 reads as q") << false << "" << QByteArray::fromHex("310802") << "q";
    QTest::newRow("bits 18-23 are ignored") << false << "" << QByteArray::fromHex("B110FC") << "ABq";
    // Value 0 is not treated as padding; each one reads as '@'.
    QTest::newRow("zero word reads as @@@") << false << "" << QByteArray::fromHex("000000") << "@@@";
}

void TestFields::vendorId()
{
    QFETCH(bool, encodes);
    QFETCH(QString, vendorId);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, readBack);
    if (encodes) {
        ConfigRecord record;
        record.vendorId = vendorId;
        QCOMPARE(wire(record, VendorIdAt, 3).toHex(' '), bytes.toHex(' '));
    }
    QCOMPARE(::readBack(VendorIdAt, bytes).vendorId, readBack);
}

// The seven six-bit values fill bits 0-41 of a six-byte little-endian word, first character in
// bits 36-41, and bits 42-47 are ignored on read. Missing characters are sent as 32. On read,
// every value whose call-sign character is a space is left out, not only trailing ones. The row
// below reads AB3 from the values A, 0, B, 33, 32, 3, 32.
void TestFields::callSign_data()
{
    QTest::addColumn<bool>("encodes");
    QTest::addColumn<QString>("callSign");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("readBack");

    QTest::newRow("BO12345") << true << "BO12345" << QByteArray::fromHex("353DCBF12300") << "BO12345";
    QTest::newRow("AB: padding spaces dropped on read")
        << true << "AB" << QByteArray::fromHex("200882A01000") << "AB";
    QTest::newRow("A1") << true << "A1" << QByteArray::fromHex("200882601C00") << "A1";
    QTest::newRow("ZZZZZZZ") << true << "ZZZZZZZ" << QByteArray::fromHex("9AA6699AA601") << "ZZZZZZZ";
    QTest::newRow("9999999") << true << "9999999" << QByteArray::fromHex("799EE7799E03") << "9999999";
    QTest::newRow("empty is seven spaces") << true << "" << QByteArray::fromHex("200882200802") << "";
    QTest::newRow("values 0 and 33 dropped, bits 42-47 ignored")
        << false << "" << QByteArray::fromHex("E00C860210FC") << "AB3";
    QTest::newRow("zero word reads as empty") << false << "" << QByteArray::fromHex("000000000000") << "";
}

void TestFields::callSign()
{
    QFETCH(bool, encodes);
    QFETCH(QString, callSign);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, readBack);
    if (encodes) {
        ConfigRecord record;
        record.callSign = callSign;
        QCOMPARE(wire(record, CallSignAt, 6).toHex(' '), bytes.toHex(' '));
    }
    QCOMPARE(::readBack(CallSignAt, bytes).callSign, readBack);
}

// The four dimensions share one big-endian 32-bit word: dimA in bits 21-29, dimB 12-20, dimC 6-11
// and dimD 0-5, with bits 30-31 ignored on read. For example, {5, 10, 2, 3} gives 5<<21 | 10<<12 |
// 2<<6 | 3 = 0x00A0A083. Each value is masked to its width, so 512 and 64 leave all their bits
// zero.
void TestFields::dimensions_data()
{
    QTest::addColumn<bool>("encodes");
    QTest::addColumn<QVector<int>>("dims");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QVector<int>>("readBack");

    QTest::newRow("big-endian") << true << QVector<int>{5, 10, 2, 3} << QByteArray::fromHex("00A0A083")
                                << QVector<int>{5, 10, 2, 3};
    QTest::newRow("all at maximum") << true << QVector<int>{511, 511, 63, 63}
                                    << QByteArray::fromHex("3FFFFFFF") << QVector<int>{511, 511, 63, 63};
    QTest::newRow("all zero") << true << QVector<int>{0, 0, 0, 0} << QByteArray::fromHex("00000000")
                              << QVector<int>{0, 0, 0, 0};
    QTest::newRow("only dimA") << true << QVector<int>{511, 0, 0, 0} << QByteArray::fromHex("3FE00000")
                               << QVector<int>{511, 0, 0, 0};
    QTest::newRow("only dimC") << true << QVector<int>{0, 0, 63, 0} << QByteArray::fromHex("00000FC0")
                               << QVector<int>{0, 0, 63, 0};
    QTest::newRow("values too large stay in their own bits")
        << true << QVector<int>{512, 512, 64, 64} << QByteArray::fromHex("00000000")
        << QVector<int>{0, 0, 0, 0};
    QTest::newRow("bits 30-31 are ignored")
        << false << QVector<int>{} << QByteArray::fromHex("FFFFFFFF") << QVector<int>{511, 511, 63, 63};
}

void TestFields::dimensions()
{
    QFETCH(bool, encodes);
    QFETCH(QVector<int>, dims);
    QFETCH(QByteArray, bytes);
    QFETCH(QVector<int>, readBack);
    if (encodes) {
        ConfigRecord record;
        // The row's vector lists the dimensions in the order A, B, C, D.
        record.dimA = dims[0];
        record.dimB = dims[1];
        record.dimC = dims[2];
        record.dimD = dims[3];
        QCOMPARE(wire(record, DimensionsAt, 4).toHex(' '), bytes.toHex(' '));
    }
    const ConfigRecord read = ::readBack(DimensionsAt, bytes);
    // The extra parentheses stop the braced list's commas from splitting the QCOMPARE macro's
    // arguments.
    QCOMPARE((QVector<int>{read.dimA, read.dimB, read.dimC, read.dimD}), readBack);
}

QTEST_GUILESS_MAIN(TestFields)
#include "tst_fields.moc"
