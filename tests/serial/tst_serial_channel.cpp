// The Serial channel against simulated locators on real pseudo-terminals,
// through a real QSerialPort.

#include "SimPorts.h"

#include "ConfigFrame.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

// SimFaults becomes a data column in two data-driven tests.
Q_DECLARE_METATYPE(SimFaults)

namespace {
const QString kVerifyCleared = QStringLiteral("59014206303030303030");
const QString kRead = QStringLiteral("5140");

// A device that never stops talking: one byte every 20 ms on a bare
// pseudo-terminal.
class Babbler
{
public:
    Babbler()
    {
        // The master side stays with the Babbler and the channel opens the slave path from
        // ptsname; O_NOCTTY keeps it from becoming the controlling terminal.
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        // On any failure the path stays empty and the timer is never started; the test's isEmpty
        // check catches this.
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
            return;
        m_path = QString::fromLocal8Bit(ptsname(m_master));
        // A precise timer keeps the 20 ms spacing close, so the line never goes quiet for long.
        m_timer.setTimerType(Qt::PreciseTimer);
        // Each timeout writes one 0x42 byte to the master, which appears as input on the slave;
        // the write result is ignored.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const char byte = 0x42;
            [[maybe_unused]] const ssize_t put = ::write(m_master, &byte, 1);
        });
        m_timer.start(20);
    }
    ~Babbler()
    {
        // Only a master that was opened is closed.
        if (m_master >= 0)
            ::close(m_master);
    }
    QString path() const { return m_path; }

private:
    // -1 marks that no master was opened.
    int m_master = -1;
    QString m_path;
    QTimer m_timer;
};
} // namespace

class TestSerialChannel : public QObject
{
    Q_OBJECT
private slots:
    void sendHexDropsSpacesAndKeepsCommand_data();
    void sendHexDropsSpacesAndKeepsCommand();
    void replyEndsAfterQuiet_data();
    void replyEndsAfterQuiet();
    void nextSendDiscardsLateBytes();
    void idleWorkRunsOncePerWait_data();
    void idleWorkRunsOncePerWait();
    void retriesOnlyWhileSilent_data();
    void retriesOnlyWhileSilent();
    void fullBufferEndsWaitWithoutOverrun();
    void endlessStreamEndsAtCap();
    void vanishingDeviceEndsWaitOnce();
    void opensByPathOrSystemName_data();
    void opensByPathOrSystemName();
    void heldPortFailsAtOnce();
    void portObjectsAreReleased();
};

void TestSerialChannel::sendHexDropsSpacesAndKeepsCommand_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("lastCommand");
    QTest::addColumn<QByteArray>("wire");

    // lastCommand keeps the text with its spaces removed but its case unchanged; the wire gets the
    // bytes parsed from the hex.
    QTest::newRow("spaces removed, two bytes sent") << "AB CD"
                                                    << "ABCD" << QByteArray::fromHex("ABCD");
    // Spaces may split a digit pair: "4 0" still goes out as the single byte 40.
    QTest::newRow("lower case and scattered spaces") << " 51 4 0 "
                                                     << "5140" << QByteArray::fromHex("5140");
    QTest::newRow("mixed case digits") << "55 40 aB"
                                       << "5540aB" << QByteArray::fromHex("5540AB");
}

void TestSerialChannel::sendHexDropsSpacesAndKeepsCommand()
{
    QFETCH(QString, text);
    QFETCH(QString, lastCommand);
    QFETCH(QByteArray, wire);

    // A silent locator records what it gets and never answers, so only the sent bytes matter.
    SimFaults faults;
    faults.silent = true;
    auto locator = startedLocator(faults);
    QVERIFY(locator);
    Serial channel;
    QVERIFY(openOn(channel, locator->devicePath()));

    channel.sendHex(text);
    QCOMPARE(channel.lastCommand, lastCommand);
    // QTRY_COMPARE spins the event loop until the bytes arrive or its timeout passes.
    QTRY_COMPARE(locator->receivedBytes(), wire);
}

void TestSerialChannel::replyEndsAfterQuiet_data()
{
    QTest::addColumn<int>("splitGapMs");
    QTest::addColumn<int>("expectedBytes");

    // The read reply is 44 bytes; a split sends 22, then 22.
    QTest::newRow("one piece") << -1 << 44;
    // The rows depend on kQuietMs lying between the two gaps: 50 ms is bridged, 150 ms ends the
    // reply.
    QTest::newRow("two chunks 50 ms apart make one reply") << 50 << 44;
    QTest::newRow("a 150 ms pause ends the reply after the first part") << 150 << 22;
}

void TestSerialChannel::replyEndsAfterQuiet()
{
    QFETCH(int, splitGapMs);
    QFETCH(int, expectedBytes);

    SimFaults faults;
    faults.splitGapMs = splitGapMs;
    auto locator = startedLocator(faults);
    QVERIFY(locator);
    Serial channel;
    QVERIFY(openOn(channel, locator->devicePath()));

    // When the last chunk of the reply was taken in.
    QElapsedTimer clock;
    clock.start();
    qint64 lastChunkMs = -1;
    // readyRead fires for each chunk taken in, so lastChunkMs ends at the time of the last one.
    connect(channel.port, &QSerialPort::readyRead, this, [&] { lastChunkMs = clock.elapsed(); });

    const QString full = QStringLiteral("2540") + hexOf(locator->storedRecordBytes());
    channel.sendHex(kRead);
    const QString reply = channel.waitReply(1000);
    const qint64 endMs = clock.elapsed();
    // Two hex digits per byte: 44 bytes give 88 characters, 22 bytes the first 44.
    QCOMPARE(reply, full.left(2 * expectedBytes));
    // replyHex returns the same text as the last waitReply.
    QCOMPARE(channel.replyHex(), reply);
    // The reply ends no sooner than a full quiet period after its last chunk
    // (precise timers do not fire early; a busy machine only makes it later).
    QVERIFY(lastChunkMs >= 0);
    QVERIFY2(endMs - lastChunkMs >= Serial::kQuietMs - 2,
             qPrintable(QStringLiteral("ended %1 ms after the last chunk").arg(endMs - lastChunkMs)));
}

void TestSerialChannel::nextSendDiscardsLateBytes()
{
    SimFaults faults;
    faults.splitGapMs = 150;
    auto locator = startedLocator(faults);
    QVERIFY(locator);
    Serial channel;
    QVERIFY(openOn(channel, locator->devicePath()));

    channel.sendHex(kRead);
    // The wait ends in the 150 ms pause with 22 bytes, 44 hex characters.
    QCOMPARE(channel.waitReply(1000).size(), 44);
    // The second half still arrives and waits in the buffer...
    QTRY_COMPARE(channel.rxCount, 44);
    // ...until the next send clears it: the next reply is clean.
    locator->setFaults({});
    channel.sendHex(kVerifyCleared);
    QCOMPARE(channel.waitReply(1000), QStringLiteral("950120"));
}

void TestSerialChannel::idleWorkRunsOncePerWait_data()
{
    QTest::addColumn<SimFaults>("faults");
    QTest::addColumn<int>("replyBytes");
    QTest::addColumn<QList<int>>("bytesAtRuns"); // rxCount each time the work ran

    SimFaults split;
    split.splitGapMs = 50;
    SimFaults silent;
    silent.silent = true;
    // A reply in one piece is all in before the line goes idle, so the single run sees all 44
    // bytes.
    QTest::newRow("after a reply in one piece") << SimFaults{} << 44 << QList<int>{44};
    // 20 ms idle inside a 50 ms gap: the work runs there, the reply stays whole.
    QTest::newRow("in the gap of a reply in two chunks") << split << 44 << QList<int>{22};
    // Three silent attempts mean three waits, each running the work once with nothing received.
    QTest::newRow("once in each wait of a silent locator") << silent << 0 << QList<int>{0, 0, 0};
}

// The idle work (the window paints there) runs once per wait, only once the
// line has been idle, and takes nothing from the reply.
void TestSerialChannel::idleWorkRunsOncePerWait()
{
    QFETCH(SimFaults, faults);
    QFETCH(int, replyBytes);
    QFETCH(QList<int>, bytesAtRuns);

    auto locator = startedLocator(faults);
    QVERIFY(locator);
    Serial channel;
    QList<int> runs;
    // The 20 is the idle time after which the work runs; the lambda records rxCount at each run.
    channel.setIdleWork(
        [&] {
            runs.append(channel.rxCount);
            QTest::qSleep(5); // a paint's worth of work, inside the wait
        },
        20);
    QVERIFY(openOn(channel, locator->devicePath()));
    channel.sendHex(kRead);
    // Up to 300 ms per attempt, three attempts at most.
    const QString reply = channel.waitReplyRetry(300, 3);
    // Replies are hex text, so 44 bytes give 88 characters and a silent locator gives an empty
    // reply.
    QCOMPARE(reply.size(), 2 * replyBytes);
    QCOMPARE(runs, bytesAtRuns);
}

void TestSerialChannel::retriesOnlyWhileSilent_data()
{
    QTest::addColumn<SimFaults>("faults");
    QTest::addColumn<int>("attempts");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("sends");

    SimFaults answering;
    SimFaults silent;
    silent.silent = true;
    SimFaults firstIgnored;
    firstIgnored.silentFirst = 1;
    SimFaults wrong;
    wrong.wrongFirstByte = true;

    // sends counts the requests the locator received; attempts is the limit passed to
    // waitReplyRetry.
    QTest::newRow("silent, 1 attempt: sent once") << silent << 1 << QString() << 1;
    QTest::newRow("silent, 3 attempts: sent three times") << silent << 3 << QString() << 3;
    QTest::newRow("answers the re-send: that answer, two sends") << firstIgnored << 3 << "950120" << 2;
    QTest::newRow("answers at once: no re-send") << answering << 3 << "950120" << 1;
    // Any reply stops the retries, even one whose first byte is wrong.
    QTest::newRow("a wrong answer is an answer: no re-send") << wrong << 3 << "150120" << 1;
    // An attempts value of 0 is treated as 1: one send, one wait.
    QTest::newRow("zero attempts behaves as one") << silent << 0 << QString() << 1;
}

void TestSerialChannel::retriesOnlyWhileSilent()
{
    QFETCH(SimFaults, faults);
    QFETCH(int, attempts);
    QFETCH(QString, reply);
    QFETCH(int, sends);

    auto locator = startedLocator(faults);
    QVERIFY(locator);
    Serial channel;
    QVERIFY(openOn(channel, locator->devicePath()));

    QElapsedTimer clock;
    clock.start();
    channel.sendHex(kVerifyCleared);
    // waitReplyRetry re-sends after each silent wait, and every request seen must be the same
    // kVerifyCleared bytes.
    QCOMPARE(channel.waitReplyRetry(1000, quint8(attempts)), reply);
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(locator->requests().size(), sends);
    for (const QByteArray &request : locator->requests())
        QCOMPARE(hexOf(request), kVerifyCleared);
    // Every silent wait lasts its full second; precise timers never end early.
    const int silentWaits = reply.isEmpty() ? sends : sends - 1;
    // The firstIgnored row has two sends and an answer, so one silent wait and at least 980 ms; a
    // silent row with three attempts needs at least 2980 ms.
    QVERIFY2(elapsed >= silentWaits * 1000 - 20, qPrintable(QString::number(elapsed)));
}

void TestSerialChannel::fullBufferEndsWaitWithoutOverrun()
{
    // 40,000 bytes after the 3-byte answer: far more than the buffer holds.
    SimFaults faults;
    // oversizeBytes has the locator send that many bytes behind its answer.
    faults.oversizeBytes = 40000;
    auto locator = startedLocator(faults);
    QVERIFY(locator);
    Serial channel;
    QVERIFY(openOn(channel, locator->devicePath()));

    channel.sendHex(kVerifyCleared);
    const QString reply = channel.waitReply(1000);
    // The buffer fills to exactly kRxBufferSize bytes and the wait ends there instead of waiting
    // for quiet.
    QCOMPARE(channel.rxCount, Serial::kRxBufferSize);
    QCOMPARE(reply.size(), 2 * Serial::kRxBufferSize);
    // The answer comes first in the buffer, followed by the extra bytes.
    QVERIFY(reply.startsWith(QStringLiteral("950120EEEE")));
    QVERIFY(reply.endsWith(QStringLiteral("EEEE")));
    // Whatever still arrives is dropped, never written past the buffer.
    QTest::qWait(200);
    QCOMPARE(channel.rxCount, Serial::kRxBufferSize);
    // The channel stays usable.
    locator->setFaults({});
    channel.sendHex(kVerifyCleared);
    QCOMPARE(channel.waitReply(1000), QStringLiteral("950120"));
}

void TestSerialChannel::endlessStreamEndsAtCap()
{
    Babbler babbler;
    // An empty path means the pseudo-terminal could not be set up.
    QVERIFY(!babbler.path().isEmpty());
    Serial channel;
    QVERIFY(openOn(channel, babbler.path()));

    QElapsedTimer clock;
    clock.start();
    channel.sendHex(QStringLiteral("5140"));
    // A byte every 20 ms keeps the line from ever going quiet; the test expects the wait to last
    // until kMaxReplyMs.
    const QString reply = channel.waitReply(1000);
    const qint64 elapsed = clock.elapsed();
    QVERIFY(!reply.isEmpty());
    // Every byte is 0x42, so the reply hex starts with repeated "42" pairs.
    QVERIFY(reply.startsWith(QStringLiteral("4242")));
    QVERIFY2(elapsed >= Serial::kMaxReplyMs - 50, qPrintable(QString::number(elapsed)));
    // The upper bound allows the 1000 ms wait plus 2000 ms of scheduling slack beyond the cap.
    QVERIFY2(elapsed < Serial::kMaxReplyMs + 1000 + 2000, qPrintable(QString::number(elapsed)));
}

void TestSerialChannel::vanishingDeviceEndsWaitOnce()
{
    SimFaults faults;
    // vanishMidReply makes the locator go away after sending part of the read reply.
    faults.vanishMidReply = true;
    auto locator = startedLocator(faults);
    QVERIFY(locator);
    Serial channel;
    QSignalSpy errors(&channel, &Serial::serial_error_report_signal);
    QVERIFY(openOn(channel, locator->devicePath()));

    // Process CPU time is measured around the wait; under 0.5 s shows the wait did not spin on the
    // lost port.
    const double cpuBefore = processCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    channel.sendHex(kRead);
    const QString reply = channel.waitReplyRetry(3000, 3);
    const qint64 elapsed = clock.elapsed();
    const double cpu = processCpuSeconds() - cpuBefore;

    QVERIFY(!locator->isPlugged());
    // The first half of the read reply, received before the device went.
    const QString full = QStringLiteral("2540") + hexOf(locator->storedRecordBytes());
    // 44 hex characters are the first 22 bytes of the read reply.
    QCOMPARE(reply, full.left(44));
    // Well under the 3000 ms wait with three attempts: losing the device ends the wait at once,
    // without retries.
    QVERIFY2(elapsed < 2000, qPrintable(QString::number(elapsed)));
    QVERIFY2(cpu < 0.5, qPrintable(QString::number(cpu)));
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors.at(0).at(0).toString().startsWith(QStringLiteral("[Serial info]:")));
    // The channel has closed the port after the device disappeared.
    QVERIFY(!channel.port->isOpen());

    // Nothing storms afterwards, and further use of the channel returns at once.
    QTest::qWait(200);
    QCOMPARE(errors.size(), 1);
    clock.restart();
    channel.sendHex(kRead);
    // With the port closed, waitReplyRetry gives an empty reply within 500 ms and raises no new
    // error.
    QCOMPARE(channel.waitReplyRetry(1000, 3), QString());
    QVERIFY(clock.elapsed() < 500);
    QCOMPARE(errors.size(), 1);
}

void TestSerialChannel::opensByPathOrSystemName_data()
{
    QTest::addColumn<bool>("systemName");
    QTest::newRow("full device path") << false;
    QTest::newRow("system name (pts/N)") << true;
}

void TestSerialChannel::opensByPathOrSystemName()
{
    QFETCH(bool, systemName);
    auto locator = startedLocator();
    QVERIFY(locator);
    QString name = locator->devicePath();
    if (systemName)
        name.remove(0, int(qstrlen("/dev/")));
    Serial channel;
    QVERIFY(openOn(channel, name));
    channel.sendHex(kVerifyCleared);
    QCOMPARE(channel.waitReply(1000), QStringLiteral("950120"));
}

void TestSerialChannel::heldPortFailsAtOnce()
{
    auto locator = startedLocator();
    QVERIFY(locator);
    QSerialPort holder(locator->devicePath());
    // holder keeps the port open, so the channel's open fails.
    QVERIFY(holder.open(QIODevice::ReadWrite));

    Serial channel;
    QSignalSpy errors(&channel, &Serial::serial_error_report_signal);
    QElapsedTimer clock;
    clock.start();
    // openOn fails at once, emits one error naming the port, and sends nothing.
    QVERIFY(!openOn(channel, locator->devicePath()));
    QVERIFY(clock.elapsed() < 500);
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.at(0).at(0).toString(),
             QStringLiteral("[Serial info]:串口 ") + locator->devicePath() + QStringLiteral(":打开失败!!!"));
    QVERIFY(locator->receivedBytes().isEmpty());
}

void TestSerialChannel::portObjectsAreReleased()
{
    auto locator = startedLocator();
    QVERIFY(locator);
    const QString path = locator->devicePath();

    {
        // A channel that never opened a port is destroyed without touching the device.
        Serial neverOpened;
    }
    QVERIFY(portIsFree(path));

    auto channel = std::make_unique<Serial>();
    QVERIFY(openOn(*channel, path));
    // QPointer turns null when the QSerialPort it watches is deleted, which the checks below rely
    // on.
    QPointer<QSerialPort> first = channel->port;
    QVERIFY(!portIsFree(path));
    // Closing the first object frees the port, so the second open can succeed.
    first->close();
    // A new open replaces the port object and deletes the old one.
    QVERIFY(openOn(*channel, path));
    // first is null: the reopen deleted the old port object.
    QVERIFY(first.isNull());
    QPointer<QSerialPort> second = channel->port;
    channel->sendHex(kVerifyCleared);
    QCOMPARE(channel->waitReply(1000), QStringLiteral("950120"));

    // Destroying the channel with its port open closes and deletes it.
    channel.reset();
    QVERIFY(second.isNull());
    // The channel's destructor closed the port, so it is free again.
    QVERIFY(portIsFree(path));
}

QTEST_GUILESS_MAIN(TestSerialChannel)
#include "tst_serial_channel.moc"
