// The simulated locator's own parts: the request framer, the locator model
// with its content faults, and the factory-line mode over a pseudo-terminal.

#include "HangCeiling.h"
#include "SimPorts.h"

#include "ConfigFrame.h"
#include "LocatorModel.h"
#include "RequestFramer.h"

#include <QSignalSpy>
#include <QtTest>

// Registers SimFaults as a meta-type so that contentFaultsShapeReplies_data can use it as a column
// type and contentFaultsShapeReplies can fetch it with QFETCH.
Q_DECLARE_METATYPE(SimFaults)

namespace {
// All three password requests carry the same fixed pair, 0x42 0x06, after their command byte. The
// framer rows below feed a different pair to show that the framer checks it.
const QString kVerify = QStringLiteral("59014206");
const QString kClear = QStringLiteral("59024206");
const QString kSet = QStringLiteral("59034206");
// Password arguments are six bytes, one byte for each digit character. kZeros is the argument that
// the model accepts while the password is cleared.
const QString k123456 = QStringLiteral("313233343536");
const QString k987654 = QStringLiteral("393837363534");
const QString kZeros = QStringLiteral("303030303030");

// Turns hex text into raw bytes, the reverse of hexOf, so that every request and reply in the
// tables can be written as hex.
QByteArray bytesOf(const QString &hex) { return QByteArray::fromHex(hex.toLatin1()); }

QString frameHex(const QByteArray &record)
{
    // Builds a write frame from the 5540 header, the record and 44 'F' digits, which are 22 bytes
    // of 0xFF. The framer must return the whole frame as one request.
    return QStringLiteral("5540") + hexOf(record) + QString(44, QLatin1Char('F'));
}

QByteArray sampleRecord()
{
    // Every byte is different (0x10, 0x11, and so on), so a misplaced or altered byte always shows
    // up in a comparison. Byte 1 is 0x11, so the corrupt-store fault's +1 gives 0x12 with no carry
    // into byte 2.
    QByteArray record(LocatorModel::kRecordSize, '\0');
    for (int i = 0; i < record.size(); ++i)
        record[i] = char(0x10 + i);
    return record;
}
} // namespace

class TestSimulator : public QObject
{
    Q_OBJECT
private slots:
    void framerCutsRequests_data();
    void framerCutsRequests();
    void modelAnswersPasswordRequests_data();
    void modelAnswersPasswordRequests();
    void modelStoresAndReadsRecord();
    void contentFaultsShapeReplies_data();
    void contentFaultsShapeReplies();
    void lineModeBringsFreshLocator();
    void lineModeWithoutReadBackSwapsAtNextWrite();
};

// Each row feeds its chunks in order to one framer. "requests" lists every request cut across all
// the chunks, and "pending" is the hex the framer still holds after the last chunk.
void TestSimulator::framerCutsRequests_data()
{
    QTest::addColumn<QStringList>("chunks");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QString>("pending");

    const QString frame = frameHex(sampleRecord());
    QStringList frameBytes;
    // Splits the frame's hex into two-character pieces, one chunk per byte, so the framer must
    // carry a partial frame across every feed call.
    for (int i = 0; i < frame.size(); i += 2)
        frameBytes << frame.mid(i, 2);

    // The expected lengths are 10 bytes for verify and clear (4 + 6), 16 bytes for set (4 + two
    // passwords), 2 bytes for the read and the full frame for the write.
    QTest::newRow("the five requests back to back")
        << QStringList{kVerify + k123456 + kClear + k123456 + kSet + k123456 + k987654 + "5140" + frame}
        << QStringList{kVerify + k123456, kClear + k123456, kSet + k123456 + k987654, "5140", frame}
        << QString();
    QTest::newRow("a verify request in three pieces")
        << QStringList{"5901", "4206313233", "343536"} << QStringList{kVerify + k123456} << QString();
    QTest::newRow("a frame byte by byte") << frameBytes << QStringList{frame} << QString();
    // The 0x51 that ends the first chunk is kept and joins the 0x40 of the next chunk to make a
    // read. The 0xAA is skipped, and the trailing 0x13 is dropped rather than held, because
    // pending comes out empty.
    QTest::newRow("noise before and between requests is skipped")
        << QStringList{"00FF51", "40AA" + kVerify + kZeros + "13"} << QStringList{"5140", kVerify + kZeros}
        << QString();
    // Neither 0x59 followed by 0x41 nor 0x55 followed by 0x02 starts a request. The framer goes on
    // scanning and still finds the read at the end.
    QTest::newRow("a start byte followed by a wrong byte is noise")
        << QStringList{"594155025140"} << QStringList{"5140"} << QString();
    QTest::newRow("a password request with a wrong fixed pair is noise")
        << QStringList{"590143065140"} << QStringList{"5140"} << QString();
    // The second chunk lacks the 22 padding bytes, so the framer returns nothing for it and keeps
    // the whole partial frame pending.
    QTest::newRow("a request cut short waits for the rest")
        << QStringList{"5140", "5540" + hexOf(sampleRecord())} << QStringList{"5140"}
        << "5540" + hexOf(sampleRecord());
    // The 0xAA is thrown away, but 0x59 may begin a password request, so the framer holds it back.
    QTest::newRow("a lone start byte is held back") << QStringList{"AA59"} << QStringList{} << "59";
}

// Collects the requests from every feed call into one list. A request that spans several chunks
// must therefore come out once, whole, from the call that completes it.
void TestSimulator::framerCutsRequests()
{
    QFETCH(QStringList, chunks);
    QFETCH(QStringList, requests);
    QFETCH(QString, pending);

    RequestFramer framer;
    QStringList got;
    for (const QString &chunk : chunks) {
        for (const QByteArray &request : framer.feed(bytesOf(chunk)))
            got << hexOf(request);
    }
    QCOMPARE(got, requests);
    QCOMPARE(hexOf(framer.pending()), pending);
}

// The reply's second byte repeats the request's command (01, 02 or 03). Its last byte is 20 in the
// rows where the password is accepted and 21 in the rows where it is refused.
void TestSimulator::modelAnswersPasswordRequests_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("passwordAfter");

    // passwordAfter is what password() reports after the reply, which shows whether clear or set
    // took effect.
    QTest::newRow("verify, right password") << "123456" << kVerify + k123456 << "950120"
                                            << "123456";
    QTest::newRow("verify, wrong password") << "123456" << kVerify + k987654 << "950121"
                                            << "123456";
    QTest::newRow("a cleared password accepts six 0x30") << "" << kVerify + kZeros << "950120"
                                                         << "";
    QTest::newRow("a cleared password refuses other digits") << "" << kVerify + k123456 << "950121"
                                                             << "";
    // The stored password is padded as well: password() reports "120000", so "12" and "120000" act
    // as the same password afterwards.
    QTest::newRow("a short password is padded with 0x30") << "12" << kVerify + "313230303030"
                                                          << "950120"
                                                          << "120000";
    QTest::newRow("clear with the right old password") << "123456" << kClear + k123456 << "950220"
                                                       << "";
    QTest::newRow("clear with a wrong old password keeps it") << "123456" << kClear + k987654 << "950221"
                                                              << "123456";
    QTest::newRow("set with the right old password") << "123456" << kSet + k123456 + k987654 << "950320"
                                                     << "987654";
    QTest::newRow("set with a wrong old password keeps it")
        << "123456" << kSet + k987654 + k987654 << "950321"
        << "123456";
    // When the password is cleared, the old password in a set request is six 0x30 bytes, the same
    // as for verify.
    QTest::newRow("set from cleared") << "" << kSet + kZeros + k123456 << "950320"
                                      << "123456";
}

void TestSimulator::modelAnswersPasswordRequests()
{
    QFETCH(QString, password);
    QFETCH(QString, request);
    QFETCH(QString, reply);
    QFETCH(QString, passwordAfter);

    LocatorModel model;
    model.setPassword(password);
    QCOMPARE(hexOf(model.reply(bytesOf(request))), reply);
    QCOMPARE(model.password(), passwordAfter);
}

// Runs once without and once with the corrupt-store fault, each time on a fresh model, so
// writesStored is 1 in both passes.
void TestSimulator::modelStoresAndReadsRecord()
{
    const QByteArray record = sampleRecord();
    for (bool corrupt : {false, true}) {
        LocatorModel model;
        SimFaults faults;
        faults.corruptStore = corrupt;
        model.setFaults(faults);
        QCOMPARE(hexOf(model.reply(bytesOf(frameHex(record)))), QStringLiteral("7540"));
        QCOMPARE(model.writesStored(), 1);
        QByteArray expected = record;
        if (corrupt)
            expected[1] = char(record.at(1) + 1); // mmsi (little-endian at 1..4) + 1
        QCOMPARE(model.storedRecordBytes(), expected);
        // A read returns the stored bytes after the 2540 header, corrupted bytes included. The
        // fault therefore acts when the record is stored, and every read-back repeats it.
        QCOMPARE(hexOf(model.reply(bytesOf("5140"))), "2540" + hexOf(expected));
    }

    // Through the protocol's own record: what is stored reads back whole.
    ConfigRecord sample;
    sample.txTimer = 6;
    sample.mmsi = 412345678;
    sample.name = QStringLiteral("NET 01");
    sample.vendorNum = 100;
    sample.vendorId = QStringLiteral("ABC");
    sample.shipAndCargo = 30;
    sample.callSign = QStringLiteral("BO12345");
    sample.dimA = 5;
    sample.dimB = 10;
    sample.dimC = 2;
    sample.dimD = 3;
    // Goes through the ConfigRecord conversion in both directions. record() must give back an
    // equal record, and the stored bytes must equal recordBytes of that record.
    SimulatedLocator locator;
    locator.setRecord(sample);
    QCOMPARE(locator.record(), sample);
    QCOMPARE(locator.storedRecordBytes(), recordBytes(sample));
}

void TestSimulator::contentFaultsShapeReplies_data()
{
    QTest::addColumn<SimFaults>("faults");
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("reply");

    // 84 hex digits are 42 zero bytes, which is what the default model's read reply carries after
    // 2540.
    const QString zeros42(84, QLatin1Char('0'));
    SimFaults status;
    // 0x22 replaces the last byte of a password reply, so 950120 becomes 950122. The read reply is
    // left unchanged.
    status.statusByte = 0x22;
    SimFaults wrong;
    // The expected first bytes differ from the normal ones in the top bit only: 0x95 becomes 0x15
    // and 0x25 becomes 0xA5.
    wrong.wrongFirstByte = true;
    SimFaults truncated;
    // 10 bytes in all: the 2 header bytes plus 8 record bytes, which is why the expected reply
    // takes only the first 16 digits of zeros42.
    truncated.truncateReadTo = 10;
    SimFaults oversize;
    // Three 0xEE bytes are appended after the normal 950120.
    oversize.oversizeBytes = 3;

    QTest::newRow("status byte replaces the password status") << status << kVerify + kZeros << "950122";
    QTest::newRow("status byte leaves the read reply alone") << status << "5140"
                                                             << "2540" + zeros42;
    QTest::newRow("wrong first byte on a password reply") << wrong << kVerify + kZeros << "150120";
    QTest::newRow("wrong first byte on a read reply") << wrong << "5140"
                                                      << "A540" + zeros42;
    QTest::newRow("read reply truncated") << truncated << "5140"
                                          << "2540" + zeros42.left(16);
    QTest::newRow("extra bytes after the reply") << oversize << kVerify + kZeros << "950120EEEEEE";
}

void TestSimulator::contentFaultsShapeReplies()
{
    QFETCH(SimFaults, faults);
    QFETCH(QString, request);
    QFETCH(QString, reply);

    LocatorModel model;
    model.setFaults(faults);
    QCOMPARE(hexOf(model.reply(bytesOf(request))), reply);
}

void TestSimulator::lineModeBringsFreshLocator()
{
    auto locator = startedLocator({}, QStringLiteral("123456"));
    QVERIFY(locator);
    locator->setLineMode(300);
    // The spy is created before any traffic, so the arrival that follows the read-back is counted.
    QSignalSpy arrived(locator.get(), &SimulatedLocator::locatorArrived);
    Serial channel;
    QVERIFY(openOn(channel, locator->devicePath()));

    channel.sendHex(QStringLiteral("5140"));
    // This record is read before the write. Its vendorNum is compared with the fresh unit's
    // vendorNum at the end of the test.
    const ConfigRecord before = parseReadReply(channel.waitReply(1000));

    ConfigRecord written = before;
    written.mmsi = 412000001;
    channel.sendHex(buildConfigFrame(written));
    // writesStored counts stores across units: it is still 1 after the swap, as the last check
    // shows.
    QCOMPARE(channel.waitReply(1000), QStringLiteral("7540"));
    QCOMPARE(locator->writesStored(), 1);
    QCOMPARE(locator->record(), written);

    // Still on the line for its read-back, then taken off.
    QVERIFY(locator->isPresent());
    // With setLineMode(300), the read-back after a write is still answered by the unit just
    // written. Only after that read does isPresent turn false.
    channel.sendHex(QStringLiteral("5140"));
    QCOMPARE(parseReadReply(channel.waitReply(1000)), written);
    QVERIFY(!locator->isPresent());

    // Taken away: the port is still there, nobody answers.
    channel.sendHex(kVerify + k123456);
    // Silence is expected here, so a short 100 ms wait keeps the test quick.
    QCOMPARE(channel.waitReply(100), QString());

    // A fresh locator arrives with the default record and another battery level.
    QTRY_COMPARE_WITH_TIMEOUT(arrived.size(), 1, hangCeilingMs(3000));
    channel.sendHex(kVerify + k123456);
    // The fresh unit still accepts 123456 as its password.
    QCOMPARE(channel.waitReply(1000), QStringLiteral("950120"));
    channel.sendHex(QStringLiteral("5140"));
    const ConfigRecord fresh = parseReadReply(channel.waitReply(1000));
    QCOMPARE(fresh.mmsi, 0u);
    QVERIFY(fresh.vendorNum != before.vendorNum);
    QCOMPARE(fresh, SimulatedLocator::freshRecord(1));
    QCOMPARE(locator->writesStored(), 1);
}

void TestSimulator::lineModeWithoutReadBackSwapsAtNextWrite()
{
    // The window's production mode writes one unit after another without
    // reading back: the next write meets the next unit.
    auto locator = startedLocator({}, QStringLiteral("123456"));
    QVERIFY(locator);
    // With setLineMode(0), no read-back is awaited, so the unit is swapped only when the next
    // write arrives.
    locator->setLineMode(0);
    Serial channel;
    QVERIFY(openOn(channel, locator->devicePath()));

    ConfigRecord first = SimulatedLocator::freshRecord(0);
    first.mmsi = 412000001;
    channel.sendHex(buildConfigFrame(first));
    QCOMPARE(channel.waitReply(1000), QStringLiteral("7540"));

    // A password check still meets the unit just written.
    channel.sendHex(kVerify + k123456);
    // A verify between the two writes does not cause the swap: arrivals stays 0 and record() is
    // still the first write.
    QCOMPARE(channel.waitReply(1000), QStringLiteral("950120"));
    QCOMPARE(locator->arrivals(), 0);
    QCOMPARE(locator->record(), first);

    ConfigRecord second = first;
    second.mmsi = 412000002;
    // This write meets the next unit. arrivals becomes 1, writesStored becomes 2 because the count
    // carries across units, and the new unit holds the second record.
    channel.sendHex(buildConfigFrame(second));
    QCOMPARE(channel.waitReply(1000), QStringLiteral("7540"));
    QCOMPARE(locator->arrivals(), 1);
    QCOMPARE(locator->writesStored(), 2);
    QCOMPARE(locator->record(), second);
}

// QTEST_GUILESS_MAIN creates a QCoreApplication, which is enough for the framer, the model and the
// pseudo-terminal.
QTEST_GUILESS_MAIN(TestSimulator)
#include "tst_simulator.moc"
