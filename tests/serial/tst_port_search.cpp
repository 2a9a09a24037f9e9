// scanPorts and queryDevice over simulated locators on pseudo-terminals,
// presented through the port-list seam.

#include "SimPorts.h"

#include "PortSearch.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Commands are kept as hex text because queryDevice and queryPort take hex strings.
const QString kVerifyCleared = QStringLiteral("59014206303030303030");
const QString kRead = QStringLiteral("5140");
// A path that does not exist, listed to show a port that cannot be opened.
const QString kMissingPort = QStringLiteral("/dev/pts/no-such-port");

// Global because a Qt message handler is a plain function pointer and cannot capture a list; each
// test clears it before capturing.
QStringList capturedLog;
void captureMessages(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedLog.append(message);
}

// One simulated port of a row: "good", "silent", "wrong" (wrong first
// byte), "late" (ignores the first request) or "missing" (not there at all).
SimFaults faultsFor(const QString &kind)
{
    // "good", "missing" and unknown kinds keep every fault off; the caller handles "missing"
    // before this is reached.
    SimFaults faults;
    faults.silent = kind == QLatin1String("silent");
    faults.wrongFirstByte = kind == QLatin1String("wrong");
    // A silentFirst of 1 leaves the first request unanswered, so a "late" locator answers only the
    // re-send.
    faults.silentFirst = kind == QLatin1String("late") ? 1 : 0;
    return faults;
}

QString readReply(const QString &code)
{
    // A freshly built locator is used only for its stored record, which the test expects every
    // started locator to hold as well.
    SimulatedLocator fresh;
    // The reply is the code, a second byte "40" and the record as hex, the shape parseReadReply
    // reads.
    return code + QStringLiteral("40") + hexOf(fresh.storedRecordBytes());
}
} // namespace

class TestPortSearch : public QObject
{
    Q_OBJECT
private slots:
    void scanReportsPortsInOrder_data();
    void scanReportsPortsInOrder();
    void findsFirstMatchingPort_data();
    void findsFirstMatchingPort();
    void noPortGivesFalseAtOnce();
    void heldPortIsSkippedWithoutDelay();
    void answeringPortIsNamedAndAskedAlone();
    void tracesNeverShowPassword();
    void tracesAreOffByDefault();
};

void TestPortSearch::scanReportsPortsInOrder_data()
{
    QTest::addColumn<QStringList>("ports");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("errors");

    QTest::newRow("two ports, in the lister's order")
        << QStringList{"ttyUSB1", "/dev/pts/7"}
        << QStringList{"[Serial info]:串口检测中...", "[Serial info]:找到可用串口：ttyUSB1",
                       "[Serial info]:找到可用串口：/dev/pts/7", "[Serial info]:串口检测完毕！"}
        << QStringList{};
    // With no port, the start event is still sent, the finished event is not, and one error
    // follows.
    QTest::newRow("no port") << QStringList{} << QStringList{"[Serial info]:串口检测中..."}
                             << QStringList{"[Serial info]:找不到可用的串口，请检查好串口连接！！！\n"};
}

void TestPortSearch::scanReportsPortsInOrder()
{
    QFETCH(QStringList, ports);
    QFETCH(QStringList, events);
    QFETCH(QStringList, errors);

    // PortListScope makes the port lister return these names for as long as the scope lives.
    PortListScope scope(ports);
    Serial channel;
    // Starting from a stale list shows that scanPorts replaces portNames rather than adding to it.
    channel.portNames = QStringList{"stale"};
    QSignalSpy eventSpy(&channel, &Serial::serial_event_report_signal);
    QSignalSpy errorSpy(&channel, &Serial::serial_error_report_signal);

    // scanPorts returns and stores the names in the lister's order, unsorted.
    QCOMPARE(scanPorts(channel), ports);
    QCOMPARE(channel.portNames, ports);
    QStringList seenEvents, seenErrors;
    for (const auto &args : eventSpy)
        seenEvents << args.at(0).toString();
    for (const auto &args : errorSpy)
        seenErrors << args.at(0).toString();
    QCOMPARE(seenEvents, events);
    QCOMPARE(seenErrors, errors);
}

void TestPortSearch::findsFirstMatchingPort_data()
{
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QList<int>>("requestsPerPort");

    // kinds builds one simulated port per entry, in list order; requestsPerPort is how many
    // requests each received. The silent port is asked three times, once per attempt, before the
    // search moves on.
    QTest::newRow("only the second port holds the locator")
        << QStringList{"silent", "good"} << kVerifyCleared << "95"
        << "950120" << QList<int>{3, 1};
    // Once a port answers with the prefix, later ports get no request at all.
    QTest::newRow("the first matching port wins, the next is not asked")
        << QStringList{"good", "good"} << kRead << "25" << readReply("25") << QList<int>{1, 0};
    // The late port answers the second send, so it counts two requests.
    QTest::newRow("the answer to the re-send is found") << QStringList{"late"} << kVerifyCleared << "95"
                                                        << "950120" << QList<int>{2};
    // A reply whose first byte differs from the prefix is not accepted, and with no other port the
    // result is "FALSE".
    QTest::newRow("a wrong first byte gives FALSE") << QStringList{"wrong"} << kVerifyCleared << "95"
                                                    << "FALSE" << QList<int>{1};
    // The wrong-byte port costs a single request before the search goes on to the good one.
    QTest::newRow("a wrong first byte is passed over for a later port")
        << QStringList{"wrong", "good"} << kVerifyCleared << "95"
        << "950120" << QList<int>{1, 1};
    // For the read command the wrong-byte locator's reply starts with "A5", which the upper-case
    // prefix matches.
    QTest::newRow("the prefix matches upper-case hex whole")
        << QStringList{"wrong"} << kRead << "A5" << readReply("A5") << QList<int>{1};
    // The reply text is compared as upper-case hex, so a lower-case prefix matches nothing.
    QTest::newRow("a lower-case prefix never matches") << QStringList{"wrong"} << kRead << "a5"
                                                       << "FALSE" << QList<int>{1};
    // The missing port has no locator and no request is counted for it; the good port after it
    // still answers.
    QTest::newRow("a port that is not there costs nothing")
        << QStringList{"missing", "good"} << kVerifyCleared << "95"
        << "950120" << QList<int>{0, 1};
}

void TestPortSearch::findsFirstMatchingPort()
{
    QFETCH(QStringList, kinds);
    QFETCH(QString, command);
    QFETCH(QString, prefix);
    QFETCH(QString, answer);
    QFETCH(QList<int>, requestsPerPort);

    std::vector<std::unique_ptr<SimulatedLocator>> locators;
    QStringList names;
    for (const QString &kind : kinds) {
        if (kind == QLatin1String("missing")) {
            // A null entry keeps indexes aligned with names and requestsPerPort; the check loop
            // skips it.
            locators.push_back(nullptr);
            names << kMissingPort;
            continue;
        }
        locators.push_back(startedLocator(faultsFor(kind)));
        QVERIFY(locators.back());
        names << locators.back()->devicePath();
    }
    PortListScope scope(names);

    Serial channel;
    // Three attempts per port, matching the request counts in the rows.
    QCOMPARE(queryDevice(channel, command, 3, prefix), answer);
    // queryDevice scans first, so portNames ends up holding exactly the listed names.
    QCOMPARE(channel.portNames, names);
    for (size_t i = 0; i < locators.size(); ++i) {
        if (!locators[i])
            continue;
        QCOMPARE(locators[i]->requests().size(), requestsPerPort.at(int(i)));
        // No port is left open behind the search.
        QVERIFY2(portIsFree(names.at(int(i))), qPrintable(names.at(int(i))));
    }
}

void TestPortSearch::noPortGivesFalseAtOnce()
{
    PortListScope scope(QStringList{});
    Serial channel;
    QSignalSpy errors(&channel, &Serial::serial_error_report_signal);
    QElapsedTimer clock;
    clock.start();
    // No port means one error signal and kNoDeviceReply at once, without waiting on any reply.
    QCOMPARE(queryDevice(channel, kVerifyCleared, 3, QStringLiteral("95")), kNoDeviceReply);
    QVERIFY(clock.elapsed() < 500);
    QCOMPARE(errors.size(), 1);
    // port stays null, so no QSerialPort was ever created.
    QVERIFY(channel.port == nullptr); // nothing was opened, nothing sent
}

void TestPortSearch::heldPortIsSkippedWithoutDelay()
{
    auto held = startedLocator();
    auto free = startedLocator();
    QVERIFY(held && free);
    // holder keeps the first port open for the whole test.
    QSerialPort holder(held->devicePath());
    QVERIFY(holder.open(QIODevice::ReadWrite));
    PortListScope scope({held->devicePath(), free->devicePath()});

    Serial channel;
    QElapsedTimer clock;
    clock.start();
    // The held port fails to open and the search goes straight on to the free one.
    QCOMPARE(queryDevice(channel, kVerifyCleared, 3, QStringLiteral("95")), QStringLiteral("950120"));
    // A silent port would cost three seconds; a held one costs nothing.
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    // Nothing at all reached the held port.
    QVERIFY(held->receivedBytes().isEmpty());
    QCOMPARE(free->requests().size(), 1);
    // The search leaves the other program's handle open.
    QVERIFY(holder.isOpen());
}

void TestPortSearch::answeringPortIsNamedAndAskedAlone()
{
    auto silent = startedLocator(faultsFor(QStringLiteral("silent")));
    auto first = startedLocator();
    auto second = startedLocator();
    QVERIFY(silent && first && second);
    PortListScope scope({silent->devicePath(), first->devicePath(), second->devicePath()});

    Serial channel;
    QString answered = QStringLiteral("stale");
    // One attempt keeps the silent first port's cost to a single wait; answered is set to the path
    // of the port that gave the answer.
    QCOMPARE(queryDevice(channel, kVerifyCleared, 1, QStringLiteral("95"), &answered),
             QStringLiteral("950120"));
    QCOMPARE(answered, first->devicePath());
    // No port answers this command with "25", so the result is kNoDeviceReply and answered is
    // cleared, not left at the earlier path.
    QCOMPARE(queryDevice(channel, kVerifyCleared, 1, QStringLiteral("25"), &answered), kNoDeviceReply);
    QCOMPARE(answered, QString());

    // The named port alone, even where an earlier one would answer.
    first->clearLog();
    second->clearLog();
    // queryPort asks only the named port, skipping first even though it would answer.
    QCOMPARE(queryPort(channel, second->devicePath(), kRead, 3, QStringLiteral("25")),
             readReply(QStringLiteral("25")));
    QVERIFY(first->requests().isEmpty());
    QCOMPARE(second->requests().size(), 1);
    QVERIFY(portIsFree(second->devicePath()));
    // A port that no longer answers as expected gives "FALSE", without trying others.
    QCOMPARE(queryPort(channel, second->devicePath(), kRead, 1, QStringLiteral("95")), kNoDeviceReply);
    // A missing named port gives kNoDeviceReply and still does not fall back to first.
    QCOMPARE(queryPort(channel, kMissingPort, kRead, 3, QStringLiteral("25")), kNoDeviceReply);
    QVERIFY(first->requests().isEmpty());
}

void TestPortSearch::tracesAreOffByDefault()
{
    auto locator = startedLocator(SimFaults(), QString());
    QVERIFY(locator);
    PortListScope scope({locator->devicePath()});

    Serial channel;
    capturedLog.clear();
    // The handler is swapped in only around the query and put back at once, so no other test's
    // output is captured.
    const QtMessageHandler previous = qInstallMessageHandler(captureMessages);
    const QString reply = queryDevice(channel, QStringLiteral("5140"), 3, QStringLiteral("25"));
    qInstallMessageHandler(previous);

    QVERIFY(reply.startsWith(QLatin1String("2540")));
    // No filter rules are set here, so the command hex must not show up in any message. This slot
    // runs after tracesNeverShowPassword and depends on it having cleared the rules it set.
    QVERIFY2(!capturedLog.join(QLatin1Char('\n')).contains(QLatin1String("5140")),
             qPrintable(capturedLog.join(QLatin1Char('\n'))));
}

void TestPortSearch::tracesNeverShowPassword()
{
    SimFaults faults;
    faults.silentFirst = 1; // the re-send must not be traced in clear either
    auto locator = startedLocator(faults, QStringLiteral("123456"));
    QVERIFY(locator);
    PortListScope scope({locator->devicePath()});

    Serial channel;
    capturedLog.clear();
    // Debug output for the category is turned on, so the checks below cannot pass merely because
    // tracing was off.
    QLoggingCategory::setFilterRules(QStringLiteral("locator.serial.debug=true"));
    const QtMessageHandler previous = qInstallMessageHandler(captureMessages);
    const QString verify
        = queryDevice(channel, QStringLiteral("59014206313233343536"), 3, QStringLiteral("95"));
    // The set command carries spaces, which sendHex drops before sending.
    const QString set
        = queryDevice(channel, QStringLiteral("59034206 313233343536 393837363534"), 3, QStringLiteral("95"));
    qInstallMessageHandler(previous);
    // Clearing the rules keeps debug tracing from spilling into later slots.
    QLoggingCategory::setFilterRules(QString());

    QCOMPARE(verify, QStringLiteral("950120"));
    QCOMPARE(set, QStringLiteral("950320"));
    // The set command really reached and changed the locator.
    QCOMPARE(locator->password(), QStringLiteral("987654"));
    const QString log = capturedLog.join(QLatin1Char('\n'));
    // The command's leading group and a connection message appear, so the log was active while
    // both commands ran.
    QVERIFY(log.contains(QStringLiteral("59014206")));
    QVERIFY(log.contains(QStringLiteral("连接设备端口")));
    QVERIFY2(!log.contains(QStringLiteral("313233343536")), qPrintable(log));
    QVERIFY2(!log.contains(QStringLiteral("393837363534")), qPrintable(log));
    // The three-byte check also rules out a partly shown group.
    QVERIFY2(!log.contains(QStringLiteral("393837")), qPrintable(log));
}

QTEST_GUILESS_MAIN(TestPortSearch)
#include "tst_port_search.moc"
