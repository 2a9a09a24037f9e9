// The configuration frame as a whole, the read reply taken apart, and replies
// that are short, damaged or plain noise.
#include "ConfigFrame.h"
#include "ExampleRecord.h"
#include "FieldCatalogue.h"
#include "RecordText.h"

#include <QRandomGenerator>
#include <QtTest>

// Registering ConfigRecord as a metatype lets it serve as a QTest data column that QFETCH reads
// back by value and QCOMPARE compares as a whole.
Q_DECLARE_METATYPE(ConfigRecord)

namespace {

// Record bytes 2..43 of the example, as the locator returns them.
const QString exampleRecordHex = QStringLiteral("06"
                                                "4EE59318"
                                                "4E4554203031")
    + QStringLiteral("20").repeated(14)
    + QStringLiteral("640000"
                     "831000"
                     "1E"
                     "353DCBF12300"
                     "00A0A083");

// What a reply of no usable bytes decodes to: every field from zero bytes.
ConfigRecord zeroRecord()
{
    // Only the fields that a zero-byte decode sets differently from a default ConfigRecord are
    // assigned: the name comes back as twenty NUL characters rather than empty, and the vendor id
    // as three '@' characters.
    ConfigRecord r;
    r.txTimer = 0;
    r.name = QString(20, QChar(0));
    r.vendorId = QStringLiteral("@@@");
    return r;
}

// Used as a round-trip row whose row name calls every value the field's maximum, so a field that
// loses its top bits on encoding fails the comparison.
ConfigRecord maximumRecord()
{
    ConfigRecord r;
    r.txTimer = 20;
    r.mmsi = 999999999;
    r.name = QStringLiteral("_^]\\[ZYX@?>=<;:9 !\"#");
    r.vendorMode = 15;
    r.vendorNum = 1048575;
    r.vendorId = QStringLiteral("ZZZ");
    r.shipAndCargo = 255;
    r.callSign = QStringLiteral("Z9Z9Z9Z");
    r.dimA = 511;
    r.dimB = 511;
    r.dimC = 63;
    r.dimD = 63;
    return r;
}

} // namespace

class TestFrame : public QObject
{
    Q_OBJECT

private slots:
    void exampleFrame();
    void roundTrip_data();
    void roundTrip();
    void outOfRangeStaysInItsField_data();
    void outOfRangeStaysInItsField();
    void damagedReply_data();
    void damagedReply();
    void noiseReadsOnlyTheRecordBytes();
    void recordFromBytes_data();
    void recordFromBytes();
};

void TestFrame::exampleFrame()
{
    // The expected text is 132 characters: "5540" (4), the 42 record bytes as 84 hex digits, and
    // 44 'F' characters of padding.
    const QString frame = buildConfigFrame(exampleRecord());
    // Fixed parts upper case, record digits lower case.
    QCOMPARE(frame, QStringLiteral("5540") + exampleRecordHex.toLower() + QString(44, QLatin1Char('F')));
    // The same frame spelled out group by group, so a mismatch points at the group that differs;
    // the two runs of seven "20" pairs are the fourteen repeated in exampleRecordHex.
    QCOMPARE(frame,
             QStringLiteral("5540"
                            "06"
                            "4ee59318"
                            "4e4554203031"
                            "20202020202020"
                            "20202020202020"
                            "640000"
                            "831000"
                            "1e"
                            "353dcbf12300"
                            "00a0a083"
                            "FFFFFFFFFFFFFFFFFFFFFF"
                            "FFFFFFFFFFFFFFFFFFFFFF"));
    // recordBytes must give exactly the 42 record bytes, without the leading "5540" or the
    // trailing padding.
    QCOMPARE(recordBytes(exampleRecord()), QByteArray::fromHex(exampleRecordHex.toLatin1()));
}

void TestFrame::roundTrip_data()
{
    // Each row encodes a record, cuts the record digits out of the frame and feeds them back
    // behind a two-byte reply code.
    QTest::addColumn<ConfigRecord>("record");
    QTest::addColumn<QString>("replyCode");

    QTest::newRow("example record") << exampleRecord() << "2540";
    QTest::newRow("every field at its maximum") << maximumRecord() << "2540";
    QTest::newRow("default record") << ConfigRecord() << "2540";
    // The second reply byte, FF here instead of 40, is not checked by parseReadReply, so the
    // record still decodes.
    QTest::newRow("reply byte 1 is not examined") << exampleRecord() << "25FF";
}

void TestFrame::roundTrip()
{
    QFETCH(ConfigRecord, record);
    QFETCH(QString, replyCode);
    const QString frame = buildConfigFrame(record);
    QCOMPARE(frame.size(), 132);
    // Characters 4..87 are the 84 record digits; the reply code replaces the "5540" in front of
    // them.
    const QString recordHex = frame.mid(4, 84);
    QCOMPARE(parseReadReply(replyCode + recordHex), record);
    // Hex digits are read regardless of case: the frame writes record digits in lower case, and
    // the upper-cased copy must decode the same.
    QCOMPARE(parseReadReply(replyCode + recordHex.toUpper()), record);
    // Bytes after the record (a locator may send more) change nothing.
    QCOMPARE(parseReadReply(replyCode + recordHex + "FFFF0102"), record);
    // The leading :: reaches the free function that this class's slot of the same name would hide;
    // the byte path must agree with the hex path for every row.
    QCOMPARE(::recordFromBytes(recordBytes(record)), record);
}

void TestFrame::outOfRangeStaysInItsField_data()
{
    QTest::addColumn<ConfigRecord>("record");
    QTest::addColumn<QString>("field");

    // Each row starts from the example and spoils one field, so the test can hold every other
    // field to the example.
    ConfigRecord r = exampleRecord();
    r.txTimer = 300;
    QTest::newRow("txTimer 300") << r << "txTimer";
    r = exampleRecord();
    r.txTimer = -1;
    QTest::newRow("txTimer -1") << r << "txTimer";
    r = exampleRecord();
    r.shipAndCargo = 256;
    QTest::newRow("shipAndCargo 256") << r << "shipAndCargo";
    r = exampleRecord();
    r.vendorMode = 16;
    QTest::newRow("vendorMode 16") << r << "vendorMode";
    r = exampleRecord();
    r.vendorNum = 0xFFFFFFFF;
    QTest::newRow("vendorNum 2^32-1") << r << "vendorNum";
    r = exampleRecord();
    r.dimA = 100000;
    QTest::newRow("dimA 100000") << r << "dimA";
    r = exampleRecord();
    r.dimD = -1;
    QTest::newRow("dimD -1") << r << "dimD";
    r = exampleRecord();
    r.name = QString(40, QLatin1Char('X'));
    QTest::newRow("name of 40 characters") << r << "name";
    r = exampleRecord();
    r.vendorId = QStringLiteral("XYZABCDE");
    QTest::newRow("vendorId of 8 characters") << r << "vendorId";
    r = exampleRecord();
    // Eleven characters, one outside Latin-1 and one NUL, longer than the seven of the maximum
    // record's call sign.
    r.callSign = QString::fromUtf8("BO1\u4E2D") + QChar(0) + QStringLiteral("2345678");
    QTest::newRow("callSign long, non-Latin-1 and zero character") << r << "callSign";
}

void TestFrame::outOfRangeStaysInItsField()
{
    QFETCH(ConfigRecord, record);
    QFETCH(QString, field);
    // Frame length, header and padding stay fixed however bad the value, so a bad field cannot
    // push bytes into its neighbours.
    const QString frame = buildConfigFrame(record);
    QCOMPARE(frame.size(), 132);
    QVERIFY(frame.startsWith(QLatin1String("5540")));
    QVERIFY(frame.endsWith(QString(44, QLatin1Char('F'))));
    // Whatever became of the bad value, every other field reads back intact.
    const ConfigRecord read = parseReadReply("2540" + frame.mid(4, 84));
    // The spoiled field's expected value is copied from what was read, since the test does not fix
    // what a bad value becomes; only the other fields are really compared.
    ConfigRecord expected = exampleRecord();
    // known stays false if the row's field name matches no fieldKey, so a misspelt column fails
    // instead of silently comparing the whole example.
    bool known = false;
    for (RecordField f : recordFields()) {
        if (fieldKey(f) == field) {
            setFieldValue(expected, f, fieldValue(read, f));
            known = true;
        }
    }
    QVERIFY2(known, qPrintable(field));
    QCOMPARE(read, expected);
}

void TestFrame::damagedReply_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<ConfigRecord>("expected");

    // full is 88 hex characters: reply code "2540" at 0..3, then the record digits at 4..87.
    const QString full = "2540" + exampleRecordHex;
    ConfigRecord r;

    // A reply with no record bytes still yields a record, every field decoded from zero.
    QTest::newRow("empty reply decodes as zeros") << "" << zeroRecord();
    QTest::newRow("reply code only") << "2540" << zeroRecord();
    QTest::newRow("single digit") << "2" << zeroRecord();

    r = zeroRecord();
    r.txTimer = 6;
    // left(12) keeps the reply code, the txTimer byte "06" and three of the four mmsi bytes; the
    // incomplete mmsi reads as zero, not as a partial value.
    QTest::newRow("cut inside the mmsi: no partial mmsi") << full.left(12) << r;

    r = exampleRecord();
    r.dimA = r.dimB = r.dimC = r.dimD = 0;
    // left(86) is 43 bytes, the reply code plus 41 record bytes; one byte short, all four
    // dimensions read as zero.
    QTest::newRow("last byte missing: dimensions zero, the rest read") << full.left(86) << r;
    // left(87) adds one lone digit, which is dropped, so the result equals the 86-character row.
    QTest::newRow("odd length: half a last byte is not a byte") << full.left(87) << r;

    r = exampleRecord();
    r.mmsi = 0;
    QString bad = full;
    // Index 9 lies in the mmsi digits at 6..13; a non-hex digit there zeroes only the mmsi.
    bad[9] = QLatin1Char('G');
    QTest::newRow("non-hex digit inside the mmsi: only the mmsi is lost") << bad << r;

    r = exampleRecord();
    r.name = QString(20, QChar(0));
    bad = full;
    // Index 40 lies in the name digits at 14..53; a character outside Latin-1 there blanks the
    // name to twenty NULs.
    bad[40] = QChar(0x4E2D);
    QTest::newRow("non-Latin-1 character inside the name: only the name is lost") << bad << r;

    r = exampleRecord();
    r.callSign.clear();
    bad = full;
    // Replaces characters 68 and 69, the first pair of the six-byte group at 68..79, with a space
    // and a digit; the row expects only the call sign to come back empty.
    bad.replace(68, 2, QStringLiteral(" 3"));
    QTest::newRow("space inside the call sign: only the call sign is lost") << bad << r;
}

void TestFrame::damagedReply()
{
    QFETCH(QString, reply);
    QFETCH(ConfigRecord, expected);
    QCOMPARE(parseReadReply(reply), expected);
}

void TestFrame::noiseReadsOnlyTheRecordBytes()
{
    // Long and random input: no crash, no hang, and only the first 44 bytes
    // of the reply (88 hex positions) count.
    QRandomGenerator random(20240611);
    const QString hexDigits = QStringLiteral("0123456789ABCDEFabcdef");
    // Odd rounds fill the noise with arbitrary UTF-16 code units, even rounds with hex digits of
    // both cases; lengths run from 0 to 19,999.
    for (int round = 0; round < 50; ++round) {
        QString noise;
        const int length = int(random.bounded(20000));
        noise.reserve(length);
        for (int i = 0; i < length; ++i) {
            noise += round % 2 ? QChar(ushort(random.bounded(0x10000)))
                               : hexDigits.at(int(random.bounded(hexDigits.size())));
        }
        // Comparing with the first 88 characters shows that nothing past the record changes the
        // result, whatever the rest holds.
        QCOMPARE(parseReadReply(noise), parseReadReply(noise.left(88)));
    }
    // 4 + 84 + 19,912 zeros make a 20,000-character reply whose record part is the example.
    const QString longReply = "2540" + exampleRecordHex + QString(20000 - 88, QLatin1Char('0'));
    QCOMPARE(parseReadReply(longReply), exampleRecord());
    // 'Z' is no hex digit, so no byte decodes and the result is the all-zero record.
    QCOMPARE(parseReadReply(QString(10000, QLatin1Char('Z'))), zeroRecord());
}

void TestFrame::recordFromBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<ConfigRecord>("expected");

    // These 42 bytes are the record alone, with no reply code in front, unlike the hex rows of
    // damagedReply.
    const QByteArray example = QByteArray::fromHex(exampleRecordHex.toLatin1());
    QTest::newRow("the example's 42 bytes") << example << exampleRecord();
    QTest::newRow("bytes after the record change nothing")
        << example + QByteArray(8, char(0xFF)) << exampleRecord();
    QTest::newRow("no bytes decode as zeros") << QByteArray() << zeroRecord();
    // Explicit zero bytes and missing bytes must decode alike.
    QTest::newRow("42 zero bytes decode as zeros") << QByteArray(42, '\0') << zeroRecord();

    ConfigRecord r = zeroRecord();
    r.txTimer = 6;
    // Three bytes are the txTimer byte and two mmsi bytes, an mmsi as incomplete as in the
    // 12-character hex row.
    QTest::newRow("cut inside the mmsi: no partial mmsi") << example.left(3) << r;

    r = exampleRecord();
    r.dimA = r.dimB = r.dimC = r.dimD = 0;
    // 41 bytes match the 86-character hex row: everything but the dimensions is read.
    QTest::newRow("last byte missing: dimensions zero, the rest read") << example.left(41) << r;
}

void TestFrame::recordFromBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(ConfigRecord, expected);
    // Each row's bytes go straight to the decoder, with no reply code to skip.
    QCOMPARE(::recordFromBytes(bytes), expected);
}

// Runs the private slots in declaration order inside a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestFrame)
#include "tst_frame.moc"
