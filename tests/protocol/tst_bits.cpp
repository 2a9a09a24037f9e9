// Changing a record field by field: only the given fields' bits move, every
// other bit the locator holds (unused ones included) stays as it was.
#include "ConfigFrame.h"
#include "RecordBits.h"

#include <QtTest>

Q_DECLARE_METATYPE(RecordField)
Q_DECLARE_METATYPE(ConfigRecord)

namespace {

// The 42-byte record of a unit with every bit set. Used as the base, it makes any bit a patch
// clears show up as a change.
QByteArray erased() { return QByteArray(42, char(0xFF)); }

// `base` with the bytes from record index `at` replaced by `hex`.
QByteArray with(QByteArray base, int at, const char *hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex);
    base.replace(at, bytes.size(), bytes);
    return base;
}

// The masks of this list must add up to allFieldsBitMask(), so a field added to the record has to
// be added here too.
const QVector<RecordField> everyField
    = {RecordField::TxTimer,   RecordField::Mmsi,     RecordField::Name,         RecordField::VendorMode,
       RecordField::VendorNum, RecordField::VendorId, RecordField::ShipAndCargo, RecordField::CallSign,
       RecordField::DimA,      RecordField::DimB,     RecordField::DimC,         RecordField::DimD};

// A record whose every field differs in every bit it can from `zero`.
ConfigRecord fullRecord()
{
    ConfigRecord r;
    r.txTimer = 255;
    r.mmsi = 0xFFFFFFFFu;
    r.name = QString(20, QChar(0xFF));
    r.vendorMode = 15;
    r.vendorNum = 0xFFFFF;
    r.vendorId = QStringLiteral("???"); // six-bit 63 each
    r.shipAndCargo = 255;
    r.callSign = QStringLiteral("???????");
    r.dimA = r.dimB = 511;
    r.dimC = r.dimD = 63;
    return r;
}

ConfigRecord zeroRecord()
{
    ConfigRecord r;
    r.txTimer = 0;
    r.name = QString(20, QChar(0));
    r.vendorId = QStringLiteral("@@@");
    r.callSign = QStringLiteral("@@@@@@@");
    return r;
}

} // namespace

class TestBits : public QObject
{
    Q_OBJECT

private slots:
    void masksMatchTheEncoder();
    void patchTouchesOnlyTheGivenBits_data();
    void patchTouchesOnlyTheGivenBits();
    void differingFields_data();
    void differingFields();
};

// One field of `from` copied into `to`.
static ConfigRecord withField(ConfigRecord to, const ConfigRecord &from, RecordField field)
{
    switch (field) {
    case RecordField::TxTimer: to.txTimer = from.txTimer; break;
    case RecordField::Mmsi: to.mmsi = from.mmsi; break;
    case RecordField::Name: to.name = from.name; break;
    case RecordField::VendorMode: to.vendorMode = from.vendorMode; break;
    case RecordField::VendorNum: to.vendorNum = from.vendorNum; break;
    case RecordField::VendorId: to.vendorId = from.vendorId; break;
    case RecordField::ShipAndCargo: to.shipAndCargo = from.shipAndCargo; break;
    case RecordField::CallSign: to.callSign = from.callSign; break;
    case RecordField::DimA: to.dimA = from.dimA; break;
    case RecordField::DimB: to.dimB = from.dimB; break;
    case RecordField::DimC: to.dimC = from.dimC; break;
    case RecordField::DimD: to.dimD = from.dimD; break;
    }
    return to;
}

// Each field's mask is exactly the bits its encoder writes, masks do not
// overlap, and the unused bits are those of the layout.
void TestBits::masksMatchTheEncoder()
{
    const QByteArray zero = recordBytes(zeroRecord());
    QByteArray seen(42, '\0');
    for (RecordField field : everyField) {
        // XOR of the encoding with only this field full against the all-zero encoding gives
        // exactly the bits the encoder writes for the field.
        const QByteArray one = recordBytes(withField(zeroRecord(), fullRecord(), field));
        QByteArray changed(42, '\0');
        for (int i = 0; i < 42; ++i) {
            changed[i] = char(one.at(i) ^ zero.at(i));
            // seen holds the masks of earlier fields, so a bit claimed twice fails here.
            QCOMPARE(char(seen.at(i) & fieldBitMask(field).at(i)), '\0');
            seen[i] = char(seen.at(i) | fieldBitMask(field).at(i));
        }
        QCOMPARE(changed.toHex(), fieldBitMask(field).toHex());
    }
    QCOMPARE(seen.toHex(), allFieldsBitMask().toHex());
    // Unused: vendor-id bits 18-23, call-sign bits 42-47, dimension bits 30-31.
    QByteArray unused(42, '\0');
    // The complement of the combined mask is expected to be non-zero only in bytes 30, 37 and 38.
    for (int i = 0; i < 42; ++i)
        unused[i] = char(~allFieldsBitMask().at(i));
    QCOMPARE(unused.toHex(), with(with(with(QByteArray(42, '\0'), 30, "FC"), 37, "FC"), 38, "C0").toHex());
}

void TestBits::patchTouchesOnlyTheGivenBits_data()
{
    QTest::addColumn<QByteArray>("base");
    QTest::addColumn<RecordField>("field");
    QTest::addColumn<ConfigRecord>("values");
    QTest::addColumn<QByteArray>("expected");

    // r is reused across rows, so later rows carry fields set by earlier ones; this is harmless
    // because only the named field is patched.
    ConfigRecord r;
    r.mmsi = 412000001;
    QTest::newRow("mmsi into an erased unit")
        << erased() << RecordField::Mmsi << r << with(erased(), 1, "019f8e18");
    r = ConfigRecord();
    r.vendorMode = 0;
    QTest::newRow("vendorMode keeps vendorNum in the byte it shares")
        << erased() << RecordField::VendorMode << r << with(erased(), 27, "0F");
    r.vendorNum = 87;
    QTest::newRow("vendorNum keeps vendorMode")
        << erased() << RecordField::VendorNum << r << with(erased(), 25, "5700F0");
    r = ConfigRecord();
    r.vendorId = QStringLiteral("ABC");
    QTest::newRow("vendorId keeps the unused top bits")
        << erased() << RecordField::VendorId << r << with(erased(), 28, "8310FC");
    r.callSign = QString();
    QTest::newRow("callSign keeps the unused top bits")
        << erased() << RecordField::CallSign << r << with(erased(), 32, "2008822008FE");
    r.dimB = 0;
    QTest::newRow("dimB keeps A, C, D and the unused bits")
        << erased() << RecordField::DimB << r << with(erased(), 38, "FFE00FFF");
    r.name = QStringLiteral("A");
    QTest::newRow("name is all its bytes") << erased() << RecordField::Name << r
                                           << with(erased(), 5, "4120202020202020202020202020202020202020");
    // A one-byte base is padded to 42 zero bytes before patching, so every untouched byte comes
    // out zero rather than erased.
    QTest::newRow("short base is padded with zero bytes")
        << QByteArray::fromHex("01") << RecordField::TxTimer << ConfigRecord()
        << with(QByteArray(42, '\0'), 0, "04");
}

void TestBits::patchTouchesOnlyTheGivenBits()
{
    QFETCH(QByteArray, base);
    QFETCH(RecordField, field);
    QFETCH(ConfigRecord, values);
    QFETCH(QByteArray, expected);
    // Patching one field means every other bit of base, unused ones included, must come back as it
    // was.
    QCOMPARE(patchRecordBytes(base, values, {field}).toHex(), expected.toHex());
}

void TestBits::differingFields_data()
{
    QTest::addColumn<QByteArray>("other");
    QTest::addColumn<QVector<RecordField>>("fields");
    QTest::addColumn<bool>("unused");

    // Each differing bit maps to the fields whose mask covers it; bits outside every mask only set
    // the unused flag.
    QTest::newRow("same") << erased() << QVector<RecordField>{} << false;
    QTest::newRow("battery only") << with(erased(), 25, "00") << QVector<RecordField>{RecordField::VendorNum}
                                  << false;
    QTest::newRow("mode and dimD share nothing")
        << with(with(erased(), 27, "7F"), 41, "FE")
        << QVector<RecordField>{RecordField::VendorMode, RecordField::DimD} << false;
    // These bits in byte 37 belong to no field, so no field is reported, but the unused flag must
    // be set.
    QTest::newRow("unused call-sign bits") << with(erased(), 37, "03") << QVector<RecordField>{} << true;
}

void TestBits::differingFields()
{
    QFETCH(QByteArray, other);
    QFETCH(QVector<RecordField>, fields);
    QFETCH(bool, unused);
    // The flag starts at the opposite of the expected value, which proves differingFields writes
    // it in every case rather than leaving it alone.
    bool unusedDiffer = !unused;
    QCOMPARE(::differingFields(erased(), other, &unusedDiffer), fields);
    QCOMPARE(unusedDiffer, unused);
}

QTEST_GUILESS_MAIN(TestBits)
#include "tst_bits.moc"
