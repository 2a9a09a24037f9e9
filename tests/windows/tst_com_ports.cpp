// The serial channel and the port search on Windows COM ports.
//
// scripts/test-windows.sh starts simulated locators on pseudo-terminals,
// links them into the Wine prefix as COM ports, lists them in the registry's
// serial device map and names them here:
//   LOCATOR_COM_GOOD    a locator that answers
//   LOCATOR_COM_SILENT  a locator that answers nothing
//   LOCATOR_COM_LATE    a locator that ignores the first request
//   LOCATOR_COM_WRONG   a locator whose replies start with an unexpected code
//   LOCATOR_COM_VANISH  a locator that sends half a reply, then is unplugged
//   LOCATOR_COM_STALL   a port that stalls the program using it (Wine's COM1
//                       here: /dev/ttyS0, a UART with nothing behind it, on
//                       which opening never returns)
// A row whose port is not named is skipped.

#include "PortListScope.h"
#include "PortOpenProblem.h"
#include "PortSearch.h"
#include "PortSource.h"
#include "Serial.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {
const QString kVerifyCleared = QStringLiteral("59014206303030303030");
const QString kRead = QStringLiteral("5140");
const QString kMissingPort = QStringLiteral("COM42");

QString envPort(const char *name) { return qEnvironmentVariable(name); }

bool openOn(Serial &channel, const QString &name)
{
    return channel.openPort(name, 115200, QSerialPort::Data8, QSerialPort::NoParity, QSerialPort::OneStop,
                            QSerialPort::NoFlowControl);
}

bool portIsFree(const QString &name)
{
    QSerialPort probe(name);
    const bool opened = probe.open(QIODevice::ReadWrite);
    probe.close();
    return opened;
}

// Watches a 50 ms timer while it lives: an event loop that keeps turning
// delivers a tick about every 50 ms, a blocked one delivers none.
class TickCounter
{
public:
    TickCounter()
    {
        timer.setInterval(50);
        QObject::connect(&timer, &QTimer::timeout, [this] { tick(); });
        timer.start();
        clock.start();
    }
    // The longest stretch, in ms, between two ticks (or since the start).
    qint64 longestGapMs() const { return qMax(longestGap, clock.elapsed() - lastTick); }
    void tick()
    {
        const qint64 now = clock.elapsed();
        longestGap = qMax(longestGap, now - lastTick);
        lastTick = now;
    }

private:
    QTimer timer;
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longestGap = 0;
};
} // namespace

class TestComPorts : public QObject
{
    Q_OBJECT
private slots:
    void systemListsRegisteredPorts();
    void channelReadsLocator();
    void searchPassesSilentPortAndFindsLocator();
    void missingPortFailsAtOnce();
    void lateLocatorAnswersResend();
    void searchPassesWrongLocator();
    void vanishingLocatorEndsWaitOnce();
    void stallingPortIsBoundedAndLoopTurns_data();
    void stallingPortIsBoundedAndLoopTurns();
    void openCheckOfStallingPortIsBounded();
};

void TestComPorts::systemListsRegisteredPorts()
{
    const QString good = envPort("LOCATOR_COM_GOOD");
    const QString silent = envPort("LOCATOR_COM_SILENT");
    if (good.isEmpty() || silent.isEmpty())
        QSKIP("LOCATOR_COM_GOOD and LOCATOR_COM_SILENT are not set");
    Serial channel;
    const QStringList names = scanPorts(channel);
    QVERIFY2(names.contains(good), qPrintable(names.join(',')));
    QVERIFY2(names.contains(silent), qPrintable(names.join(',')));
    QCOMPARE(channel.portNames, names);
}

void TestComPorts::channelReadsLocator()
{
    const QString good = envPort("LOCATOR_COM_GOOD");
    if (good.isEmpty())
        QSKIP("LOCATOR_COM_GOOD is not set");
    // (Wine lets a second handle open a COM port that is held, so whether
    // the channel holds the port cannot be seen here; only its release.)
    {
        Serial channel;
        QVERIFY(openOn(channel, good));
        QVERIFY(channel.isPortOpen());
        channel.sendHex(QStringLiteral("51 40"));
        QCOMPARE(channel.lastCommand, kRead);
        const QString reply = channel.waitReplyRetry(1000, 3);
        // "25 40", then the 42 stored record bytes: 44 bytes in all.
        QCOMPARE(reply.size(), 88);
        QVERIFY2(reply.startsWith(QStringLiteral("2540")), qPrintable(reply));
    }
    QVERIFY(portIsFree(good));
}

void TestComPorts::searchPassesSilentPortAndFindsLocator()
{
    const QString good = envPort("LOCATOR_COM_GOOD");
    const QString silent = envPort("LOCATOR_COM_SILENT");
    if (good.isEmpty() || silent.isEmpty())
        QSKIP("LOCATOR_COM_GOOD and LOCATOR_COM_SILENT are not set");
    PortListScope scope({silent, good});
    Serial channel;
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(queryDevice(channel, kVerifyCleared, 3, QStringLiteral("95")), QStringLiteral("950120"));
    // The silent port was asked three times, a second each, before the next.
    QVERIFY2(clock.elapsed() >= 2900, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(portIsFree(silent));
    QVERIFY(portIsFree(good));
}

void TestComPorts::missingPortFailsAtOnce()
{
    PortListScope scope({kMissingPort});
    Serial channel;
    QSignalSpy errors(&channel, &Serial::serial_error_report_signal);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(queryDevice(channel, kVerifyCleared, 3, QStringLiteral("95")), kNoDeviceReply);
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!errors.isEmpty());
    QVERIFY(errors.first().first().toString().contains(kMissingPort));
}

void TestComPorts::lateLocatorAnswersResend()
{
    const QString late = envPort("LOCATOR_COM_LATE");
    if (late.isEmpty())
        QSKIP("LOCATOR_COM_LATE is not set");
    Serial channel;
    QVERIFY(openOn(channel, late));
    QElapsedTimer clock;
    clock.start();
    channel.sendHex(kVerifyCleared);
    QCOMPARE(channel.waitReplyRetry(1000, 3), QStringLiteral("950120"));
    // The first wait stayed silent for its whole second.
    QVERIFY2(clock.elapsed() >= 950, qPrintable(QString::number(clock.elapsed())));
}

void TestComPorts::searchPassesWrongLocator()
{
    const QString wrong = envPort("LOCATOR_COM_WRONG");
    const QString good = envPort("LOCATOR_COM_GOOD");
    if (wrong.isEmpty() || good.isEmpty())
        QSKIP("LOCATOR_COM_WRONG and LOCATOR_COM_GOOD are not set");
    PortListScope scope({wrong, good});
    Serial channel;
    QCOMPARE(queryDevice(channel, kVerifyCleared, 3, QStringLiteral("95")), QStringLiteral("950120"));
}

void TestComPorts::vanishingLocatorEndsWaitOnce()
{
    const QString vanish = envPort("LOCATOR_COM_VANISH");
    if (vanish.isEmpty())
        QSKIP("LOCATOR_COM_VANISH is not set");
    Serial channel;
    QSignalSpy errors(&channel, &Serial::serial_error_report_signal);
    QVERIFY(openOn(channel, vanish));
    QElapsedTimer clock;
    clock.start();
    channel.sendHex(kRead);
    const QString reply = channel.waitReplyRetry(1000, 3);
    const qint64 elapsed = clock.elapsed();
    qInfo("vanishing locator: %lld hex digits after %lld ms, %lld error reports, port open: %d",
          qint64(reply.size()), elapsed, qint64(errors.size()), int(channel.isPortOpen()));
    // The first half of the read reply came before the device went. (Wine
    // reports no error when the pseudo-terminal behind a COM port goes, so
    // the report itself is proven by the Linux suite only.)
    QCOMPARE(reply.size(), 44);
    QVERIFY(reply.startsWith(QStringLiteral("2540")));
    // At most the three waits of a silent port, and never a storm of reports.
    QVERIFY2(elapsed < 3 * 1000 + 500, qPrintable(QString::number(elapsed)));
    QVERIFY(errors.size() <= 1);
}

void TestComPorts::stallingPortIsBoundedAndLoopTurns_data()
{
    QTest::addColumn<QString>("variable");
    QTest::newRow("silent locator") << QStringLiteral("LOCATOR_COM_SILENT");
    QTest::newRow("stalling port") << QStringLiteral("LOCATOR_COM_STALL");
}

void TestComPorts::stallingPortIsBoundedAndLoopTurns()
{
    QFETCH(QString, variable);
    const QString name = qEnvironmentVariable(variable.toLatin1().constData());
    if (name.isEmpty())
        QSKIP(qPrintable(variable + QStringLiteral(" is not set")));
    PortListScope scope({name});
    Serial channel;
    TickCounter ticks;
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(queryDevice(channel, kRead, 3, QStringLiteral("25")), kNoDeviceReply);
    const qint64 elapsed = clock.elapsed();
    qInfo("%s: %s answered nothing after %lld ms; longest pause of the event loop %lld ms",
          qPrintable(variable), qPrintable(name), elapsed, ticks.longestGapMs());
    // Three waits of a second each, plus the opening and closing: a port
    // that stalls costs no more than a silent one.
    QVERIFY2(elapsed < 3 * 1000 + 1500, qPrintable(QString::number(elapsed)));
    // The window stays responsive: no call blocked the event loop for long.
    QVERIFY2(ticks.longestGapMs() < 500, qPrintable(QString::number(ticks.longestGapMs())));
    QVERIFY(channel.port == nullptr || !channel.port->isOpen());
}

void TestComPorts::openCheckOfStallingPortIsBounded()
{
    const QString stall = envPort("LOCATOR_COM_STALL");
    const QString good = envPort("LOCATOR_COM_GOOD");
    if (stall.isEmpty() || good.isEmpty())
        QSKIP("LOCATOR_COM_STALL and LOCATOR_COM_GOOD are not set");
    QCOMPARE(tryOpenPort(good).reason, PortOpenReason::Opened);
    QCOMPARE(tryOpenPort(kMissingPort).reason, PortOpenReason::NoSuchDevice);

    QElapsedTimer clock;
    clock.start();
    const PortOpenProblem problem = tryOpenPort(stall);
    const qint64 elapsed = clock.elapsed();
    qInfo("open check of %s: %s after %lld ms", qPrintable(stall), qPrintable(openProblemText(problem)),
          elapsed);
    // Where the stalling port does open (a machine whose /dev/ttyS0 has no
    // UART fails at once), the check still has to be quick.
    QVERIFY2(elapsed < Serial::kOpenTrialMs + 500, qPrintable(QString::number(elapsed)));
}

QTEST_GUILESS_MAIN(TestComPorts)
#include "tst_com_ports.moc"
