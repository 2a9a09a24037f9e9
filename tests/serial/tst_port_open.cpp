// Why a port could not be opened: the reason taken from QSerialPort, the
// text and advice a user sees, and real failed opens on pseudo-terminals.

#include "SimPorts.h"

#include "PortOpenProblem.h"

#include <QFile>
#include <QtTest>

#include <unistd.h>

// Both enums become metatypes so they can be QTest data columns.
Q_DECLARE_METATYPE(QSerialPort::SerialPortError)
Q_DECLARE_METATYPE(PortOpenReason)

class TestPortOpen : public QObject
{
    Q_OBJECT

private slots:
    void classify_data();
    void classify();
    void advice_data();
    void advice();
    void reportNamesEveryPort();
    void realOpens();
    void permissionDenied();
};

void TestPortOpen::classify_data()
{
    QTest::addColumn<QSerialPort::SerialPortError>("error");
    QTest::addColumn<QString>("text");
    QTest::addColumn<PortOpenReason>("reason");

    QTest::newRow("opened") << QSerialPort::NoError << "No error" << PortOpenReason::Opened;
    // One QSerialPort error code, PermissionError, maps to different reasons by its text: a plain
    // denial here, a lock or a busy device in the next rows.
    QTest::newRow("not in dialout") << QSerialPort::PermissionError << "Permission denied"
                                    << PortOpenReason::PermissionDenied;
    QTest::newRow("lock file of another program")
        << QSerialPort::PermissionError << "Permission error while locking the device"
        << PortOpenReason::HeldByAnother;
    QTest::newRow("busy device") << QSerialPort::PermissionError << "Device or resource busy"
                                 << PortOpenReason::HeldByAnother;
    QTest::newRow("unplugged") << QSerialPort::DeviceNotFoundError << "No such file or directory"
                               << PortOpenReason::NoSuchDevice;
    // OpenError for an already open device counts as held, like a busy device.
    QTest::newRow("opened twice") << QSerialPort::OpenError << "Device is already open"
                                  << PortOpenReason::HeldByAnother;
    // Any error code not matched by the rows above falls to Other.
    QTest::newRow("anything else") << QSerialPort::UnsupportedOperationError << "Unsupported"
                                   << PortOpenReason::Other;
}

void TestPortOpen::classify()
{
    QFETCH(QSerialPort::SerialPortError, error);
    QFETCH(QString, text);
    QFETCH(PortOpenReason, reason);
    QCOMPARE(classifyOpenError(error, text), reason);
}

void TestPortOpen::advice_data()
{
    QTest::addColumn<PortOpenReason>("reason");
    QTest::addColumn<bool>("isLinux");
    QTest::addColumn<QStringList>("said");
    QTest::addColumn<QStringList>("notSaid");

    // On Linux the permission advice must name dialout, logging out, brltty and uucp, and must not
    // give the advice meant for a held port.
    QTest::newRow("permission on Linux")
        << PortOpenReason::PermissionDenied << true << QStringList{"dialout", "log out", "brltty", "uucp"}
        << QStringList{"Close the program"};
    // Off Linux none of the Linux-only words may appear; the advice points to an administrator
    // instead.
    QTest::newRow("permission elsewhere")
        << PortOpenReason::PermissionDenied << false << QStringList{"administrator"}
        << QStringList{"dialout", "brltty", "uucp"};
    QTest::newRow("held") << PortOpenReason::HeldByAnother << true
                          << QStringList{"Close the program that holds the port"} << QStringList{"dialout"};
    QTest::newRow("no such device") << PortOpenReason::NoSuchDevice << false << QStringList{"plugged in"}
                                    << QStringList{"dialout"};
}

void TestPortOpen::advice()
{
    QFETCH(PortOpenReason, reason);
    QFETCH(bool, isLinux);
    QFETCH(QStringList, said);
    QFETCH(QStringList, notSaid);

    // One problem for ttyUSB0 with an empty detail; isLinux is passed in, so both platforms'
    // advice is tested on one machine.
    const QString text = openProblemAdvice({{QStringLiteral("ttyUSB0"), reason, QString()}}, isLinux);
    for (const QString &s : said)
        QVERIFY2(text.contains(s), qPrintable(s + " missing from: " + text));
    for (const QString &s : notSaid)
        QVERIFY2(!text.contains(s), qPrintable(s + " in: " + text));
}

void TestPortOpen::reportNamesEveryPort()
{
    const QString report = openProblemsReport(
        {{QStringLiteral("ttyUSB0"), PortOpenReason::PermissionDenied, QStringLiteral("Permission denied")},
         {QStringLiteral("ttyUSB1"), PortOpenReason::HeldByAnother, QString()}});
    // Each port gets a line "name: reason text", with the detail in parentheses when one is given;
    // the held entry has an empty detail and is checked only up to its reason.
    QVERIFY2(report.contains("ttyUSB0: permission denied (Permission denied)"), qPrintable(report));
    QVERIFY2(report.contains("ttyUSB1: in use by another program"), qPrintable(report));
    // A held port in the list brings the close-the-program advice into the report.
    QVERIFY2(report.contains("Close the program"), qPrintable(report));
}

void TestPortOpen::realOpens()
{
    auto locator = startedLocator();
    QVERIFY(locator);
    QCOMPARE(tryOpenPort(locator->devicePath()).reason, PortOpenReason::Opened);

    QSerialPort holder;
    holder.setPortName(locator->devicePath());
    // holder keeps the port open, so the next open runs into it.
    QVERIFY(holder.open(QIODevice::ReadWrite));
    const PortOpenProblem held = tryOpenPort(locator->devicePath());
    QCOMPARE(held.reason, PortOpenReason::HeldByAnother);
    // A held port must come with non-empty detail text.
    QVERIFY(!held.detail.isEmpty());
    holder.close();

    // A path under /dev/pts that does not exist maps to NoSuchDevice.
    QCOMPARE(tryOpenPort(QStringLiteral("/dev/pts/no-such-port")).reason, PortOpenReason::NoSuchDevice);
}

void TestPortOpen::permissionDenied()
{
    // Root ignores file modes, so the open would succeed and the test would fail for a reason that
    // says nothing about the code.
    if (::geteuid() == 0)
        QSKIP("file modes do not stop root; the reason's mapping is shown by classify()");
    auto locator = startedLocator();
    QVERIFY(locator);
    // An empty Permissions set removes every mode bit from the device node, so the next open is
    // refused.
    QVERIFY(QFile::setPermissions(locator->devicePath(), QFileDevice::Permissions()));
    QCOMPARE(tryOpenPort(locator->devicePath()).reason, PortOpenReason::PermissionDenied);
}

QTEST_GUILESS_MAIN(TestPortOpen)
#include "tst_port_open.moc"
