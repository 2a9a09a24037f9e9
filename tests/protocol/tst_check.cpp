// Which records checkRecord lets through: every numeric field at the edges
// of its bit field, every text field with a character outside its set.
#include "ExampleRecord.h"
#include "RecordCheck.h"

#include <QtTest>

#include <limits>

Q_DECLARE_METATYPE(RecordField)

namespace {

// Writes a numeric value into the matching ConfigRecord member through a plain cast. A value
// outside the member's type would be cut down here, so the callers below only pass values at a
// field's limits or one step beyond them.
void setNumber(ConfigRecord &r, RecordField field, qint64 value)
{
    switch (field) {
    case RecordField::TxTimer: r.txTimer = int(value); break;
    case RecordField::Mmsi: r.mmsi = quint32(value); break;
    case RecordField::VendorMode: r.vendorMode = int(value); break;
    case RecordField::VendorNum: r.vendorNum = quint32(value); break;
    case RecordField::ShipAndCargo: r.shipAndCargo = int(value); break;
    case RecordField::DimA: r.dimA = int(value); break;
    case RecordField::DimB: r.dimB = int(value); break;
    case RecordField::DimC: r.dimC = int(value); break;
    case RecordField::DimD: r.dimD = int(value); break;
    // A text field passed here fails the current row instead of changing the record.
    default: QFAIL("not a numeric field");
    }
}

// Counterpart of setNumber for the three text fields. text() uses it to place one candidate string
// into an otherwise valid record.
void setText(ConfigRecord &r, RecordField field, const QString &text)
{
    switch (field) {
    case RecordField::Name: r.name = text; break;
    case RecordField::VendorId: r.vendorId = text; break;
    case RecordField::CallSign: r.callSign = text; break;
    default: QFAIL("not a text field");
    }
}

} // namespace

class TestCheck : public QObject
{
    Q_OBJECT

private slots:
    void numericRange_data();
    void numericRange();
    void text_data();
    void text();
    void problemsInFieldOrder();
    void fieldKey_data();
    void fieldKey();
    void formDefaults();
    void setFieldValueNeverWraps_data();
    void setFieldValueNeverWraps();
};

// Each row gives a field's smallest and largest accepted value. Most maxima are one less than a
// power of two, the width of the field's bit field: vendorMode 15 = 2^4-1, vendorNum 1048575 =
// 2^20-1, shipAndCargo 255 = 2^8-1, dimA and dimB 511 = 2^9-1, dimC and dimD 63 = 2^6-1. txTimer
// (1..20) and mmsi (up to 999999999) are narrower than the int and quint32 that hold them.
void TestCheck::numericRange_data()
{
    QTest::addColumn<RecordField>("field");
    QTest::addColumn<qint64>("minimum");
    QTest::addColumn<qint64>("maximum");

    QTest::newRow("txTimer") << RecordField::TxTimer << qint64(1) << qint64(20);
    QTest::newRow("mmsi") << RecordField::Mmsi << qint64(0) << qint64(999999999);
    QTest::newRow("vendorMode") << RecordField::VendorMode << qint64(0) << qint64(15);
    QTest::newRow("vendorNum") << RecordField::VendorNum << qint64(0) << qint64(1048575);
    QTest::newRow("shipAndCargo") << RecordField::ShipAndCargo << qint64(0) << qint64(255);
    QTest::newRow("dimA") << RecordField::DimA << qint64(0) << qint64(511);
    QTest::newRow("dimB") << RecordField::DimB << qint64(0) << qint64(511);
    QTest::newRow("dimC") << RecordField::DimC << qint64(0) << qint64(63);
    QTest::newRow("dimD") << RecordField::DimD << qint64(0) << qint64(63);
}

void TestCheck::numericRange()
{
    QFETCH(RecordField, field);
    QFETCH(qint64, minimum);
    QFETCH(qint64, maximum);

    // Each value starts from a fresh exampleRecord, so exactly one field differs. An empty problem
    // list for both edges means the limits are inclusive.
    QVector<qint64> accepted{minimum, maximum};
    QVector<qint64> refused{maximum + 1};
    // Unsigned fields cannot hold minimum - 1; the signed ones must refuse it.
    if (field != RecordField::Mmsi && field != RecordField::VendorNum)
        refused.append(minimum - 1);

    for (qint64 value : accepted) {
        ConfigRecord r = exampleRecord();
        setNumber(r, field, value);
        QVERIFY2(checkRecord(r).isEmpty(), qPrintable(QString::number(value)));
    }
    for (qint64 value : refused) {
        ConfigRecord r = exampleRecord();
        setNumber(r, field, value);
        // A refused value must yield exactly one problem, naming this field and carrying the same
        // limits as the data row. badCharacters must be false, since a number can only be out of
        // range.
        const QVector<FieldProblem> problems = checkRecord(r);
        QCOMPARE(problems.size(), 1);
        QCOMPARE(problems[0].field, field);
        QCOMPARE(problems[0].minimum, minimum);
        QCOMPARE(problems[0].maximum, maximum);
        QVERIFY(!problems[0].badCharacters);
    }
}

// Rows cover each text field's empty value, its longest allowed length, one past that length, and
// characters just outside its set. name takes up to 20 characters from space (0x20) to underscore
// (0x5F), so 0x1F and 0x60 lie one step outside each end. vendorId takes up to three capital
// letters. callSign takes up to seven capital letters or digits, and '@' is refused although it is
// six-bit value 0.
void TestCheck::text_data()
{
    QTest::addColumn<RecordField>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("name empty") << RecordField::Name << "" << true;
    // The twenty characters include both ends of the allowed set, space and underscore, plus the
    // quote and other punctuation between them.
    QTest::newRow("name of 20, space to underscore") << RecordField::Name << " !09:?@AZ[\\]^_\"#$%&'" << true;
    QTest::newRow("name of 21") << RecordField::Name << "ABCDEFGHIJKLMNOPQRSTU" << false;
    QTest::newRow("name with a small letter") << RecordField::Name << "NET a" << false;
    QTest::newRow("name with a grave accent (0x60)") << RecordField::Name << "NET`" << false;
    QTest::newRow("name with a control character (0x1F)") << RecordField::Name << "NET\x1F" << false;
    QTest::newRow("name with a character above 0xFF")
        << RecordField::Name << QString::fromUtf8("NET\u4E2D") << false;
    QTest::newRow("vendorId empty") << RecordField::VendorId << "" << true;
    QTest::newRow("vendorId AZ") << RecordField::VendorId << "AZ" << true;
    QTest::newRow("vendorId of 4") << RecordField::VendorId << "ABCD" << false;
    QTest::newRow("vendorId with a digit") << RecordField::VendorId << "A1" << false;
    QTest::newRow("vendorId small letters") << RecordField::VendorId << "abc" << false;
    QTest::newRow("vendorId with a space") << RecordField::VendorId << "A B" << false;
    QTest::newRow("callSign empty") << RecordField::CallSign << "" << true;
    QTest::newRow("callSign of 7, letters and digits") << RecordField::CallSign << "Z09AZ99" << true;
    QTest::newRow("callSign of 8") << RecordField::CallSign << "BO123456" << false;
    QTest::newRow("callSign with a dash") << RecordField::CallSign << "BO-12" << false;
    QTest::newRow("callSign small letters") << RecordField::CallSign << "bo12" << false;
    QTest::newRow("callSign with @ (six-bit 0)") << RecordField::CallSign << "BO@1" << false;
}

void TestCheck::text()
{
    QFETCH(RecordField, field);
    QFETCH(QString, text);
    QFETCH(bool, accepted);

    // A fresh example record means only the field under test can cause a problem.
    ConfigRecord r = exampleRecord();
    setText(r, field, text);
    const QVector<FieldProblem> problems = checkRecord(r);
    if (accepted) {
        QVERIFY(problems.isEmpty());
    } else {
        QCOMPARE(problems.size(), 1);
        QCOMPARE(problems[0].field, field);
        // Every text failure, including a length one past the limit, must be reported with
        // badCharacters set. The flag therefore does not separate length errors from character
        // errors.
        QVERIFY(problems[0].badCharacters);
    }
}

// Three fields are broken in the order dimD, callSign, txTimer, but the problems must come back as
// TxTimer, CallSign, DimD. So checkRecord reports in its own field order, not the order the faults
// were made. dimD 64 and txTimer 0 are each one step outside 0..63 and 1..20, and "bad" has small
// letters.
void TestCheck::problemsInFieldOrder()
{
    ConfigRecord r = exampleRecord();
    r.dimD = 64;
    r.callSign = QStringLiteral("bad");
    r.txTimer = 0;
    const QVector<FieldProblem> problems = checkRecord(r);
    QCOMPARE(problems.size(), 3);
    QCOMPARE(problems[0].field, RecordField::TxTimer);
    QCOMPARE(problems[1].field, RecordField::CallSign);
    QCOMPARE(problems[2].field, RecordField::DimD);
}

// Each key is the field's name in lower camel case, the same spelling as the row tags of
// numericRange_data.
void TestCheck::fieldKey_data()
{
    QTest::addColumn<RecordField>("field");
    QTest::addColumn<QString>("key");

    QTest::newRow("txTimer") << RecordField::TxTimer << "txTimer";
    QTest::newRow("mmsi") << RecordField::Mmsi << "mmsi";
    QTest::newRow("name") << RecordField::Name << "name";
    QTest::newRow("vendorMode") << RecordField::VendorMode << "vendorMode";
    QTest::newRow("vendorNum") << RecordField::VendorNum << "vendorNum";
    QTest::newRow("vendorId") << RecordField::VendorId << "vendorId";
    QTest::newRow("shipAndCargo") << RecordField::ShipAndCargo << "shipAndCargo";
    QTest::newRow("callSign") << RecordField::CallSign << "callSign";
    QTest::newRow("dimA") << RecordField::DimA << "dimA";
    QTest::newRow("dimB") << RecordField::DimB << "dimB";
    QTest::newRow("dimC") << RecordField::DimC << "dimC";
    QTest::newRow("dimD") << RecordField::DimD << "dimD";
}

void TestCheck::fieldKey()
{
    QFETCH(RecordField, field);
    QFETCH(QString, key);
    // The :: prefix calls the free function fieldKey rather than this slot of the same name.
    QCOMPARE(::fieldKey(field), key);
}

void TestCheck::formDefaults()
{
    // What the window's form shows at start-up.
    ConfigRecord expected;
    expected.txTimer = 4;
    expected.mmsi = 1234567;
    expected.name = QStringLiteral("KV000001");
    expected.vendorMode = 0;
    expected.vendorNum = 100;
    expected.vendorId = QString();
    expected.shipAndCargo = 0;
    expected.callSign = QStringLiteral("BO12345");
    expected.dimA = expected.dimB = expected.dimC = expected.dimD = 0;
    // The records are compared whole, so every member of formDefaults must match, including the
    // null vendorId and the four zero dimensions. The next line also requires these defaults to
    // pass checkRecord.
    QCOMPARE(::formDefaults(), expected);
    QVERIFY(checkRecord(::formDefaults()).isEmpty());
}

// Each row gives a value handed to setFieldValue and what fieldValue must read back. Out-of-range
// values are clamped to the member's type instead of wrapping. For mmsi, a plain cast of 2^32 to
// quint32 gives 0, which lies inside 0..999999999 and would pass the check. So 2^32 and -1 must
// both come back as 0xFFFFFFFF, still above the range. dimA, an int, clamps to INT_MAX and
// INT_MIN.
void TestCheck::setFieldValueNeverWraps_data()
{
    QTest::addColumn<RecordField>("field");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<qint64>("stored");

    QTest::newRow("mmsi in range") << RecordField::Mmsi << qint64(412000001) << qint64(412000001);
    QTest::newRow("mmsi 2^32 is kept above the range, not 0")
        << RecordField::Mmsi << (qint64(1) << 32) << qint64(0xFFFFFFFF);
    QTest::newRow("negative mmsi is kept above the range, not 0")
        << RecordField::Mmsi << qint64(-1) << qint64(0xFFFFFFFF);
    QTest::newRow("dimA 2^31 is kept above the range")
        << RecordField::DimA << (qint64(1) << 31) << qint64(std::numeric_limits<int>::max());
    QTest::newRow("dimA -2^40 is kept below the range")
        << RecordField::DimA << -(qint64(1) << 40) << qint64(std::numeric_limits<int>::min());
    // -5 fits in an int, so it is stored unchanged and left for the check to refuse.
    QTest::newRow("negative dimA stays negative") << RecordField::DimA << qint64(-5) << qint64(-5);
}

void TestCheck::setFieldValueNeverWraps()
{
    QFETCH(RecordField, field);
    QFETCH(qint64, value);
    QFETCH(qint64, stored);

    ConfigRecord r = exampleRecord();
    setFieldValue(r, field, value);
    QCOMPARE(fieldValue(r, field).toLongLong(), stored);
    const QVector<FieldProblem> problems = checkRecord(r);
    // inRange is judged on the requested value, not the stored one, so every clamped value must
    // still be reported. For example, dimA 2^31 is stored as INT_MAX, which is above 511 and must
    // still produce a problem.
    const bool inRange = value >= fieldInfo(field).minimum && value <= fieldInfo(field).maximum;
    QCOMPARE(problems.isEmpty(), inRange);
}

QTEST_GUILESS_MAIN(TestCheck)
#include "tst_check.moc"
