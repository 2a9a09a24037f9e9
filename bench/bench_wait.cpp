// bench_wait: what waiting for a locator costs in CPU time. Prints wall time
// and process CPU time of
//   - a 3-second wait on a silent locator,
//   - a whole queryDevice search over one silent port (3 waits of 1 s),
//   - a wait on a device that vanishes 100 ms into it,
// next to the naive alternatives: a processEvents(AllEvents, 100) loop for
// 3 s, and a port left open for 1 s after its device vanished.
// All locators are simulated on pseudo-terminals.

#include "PortSearch.h"
#include "PortSource.h"
#include "Serial.h"
#include "SimulatedLocator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSerialPort>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <time.h>

namespace {
// Measures the CPU time used by all threads of the process, in seconds. Time spent asleep in a
// blocking wait does not count toward it.
double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Runs one scenario and prints its wall time, its CPU time and their ratio as a share of one core.
// The CPU clock is read just before the wall timer starts and just after run returns, so both
// spans cover the same work. The note the scenario returns ends the line, which is how a failed
// setup shows up.
void measure(const char *what, const std::function<QString()> &run)
{
    QElapsedTimer wall;
    const double cpuBefore = cpuSeconds();
    wall.start();
    const QString note = run();
    const double cpu = cpuSeconds() - cpuBefore;
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    // A zero wall time prints a share of 0 rather than dividing by zero. For example, 0.03 s of
    // CPU over 3.0 s wall prints 1.00 %.
    std::printf("%-44s %8.3f s wall %9.4f s CPU %7.2f %% of a core  %s\n", what, seconds, cpu,
                seconds > 0 ? 100.0 * cpu / seconds : 0.0, qPrintable(note));
    std::fflush(stdout);
}

bool openOn(Serial &channel, const QString &path)
{
    // Every scenario that uses a Serial channel opens it at 115200 baud, 8 data bits, no parity,
    // one stop bit and no flow control.
    return channel.openPort(path, 115200, QSerialPort::Data8, QSerialPort::NoParity, QSerialPort::OneStop,
                            QSerialPort::NoFlowControl);
}

// This request is sent in every scenario that goes through a Serial channel; with a silent
// locator, each wait runs until its timeout.
const QString kVerify = QStringLiteral("59014206303030303030");

// The search's traces would interleave with the figures.
void dropDebug(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Only debug messages are dropped; warnings and worse still reach stderr, one per line.
    if (type != QtDebugMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The handler is installed before any scenario runs, so no debug trace lands among the
    // figures.
    qInstallMessageHandler(dropDebug);
    // One fault set is shared by the three silent scenarios, and each hands it to its own locator.
    SimFaults silent;
    silent.silent = true;

    // Times one 3000 ms wait on the channel; the note shows whatever reply came back.
    measure("silent wait, 3000 ms (channel)", [&] {
        SimulatedLocator locator;
        locator.setFaults(silent);
        if (!locator.start())
            return QStringLiteral("no pseudo-terminal");
        Serial channel;
        if (!openOn(channel, locator.devicePath()))
            return QStringLiteral("open failed");
        channel.sendHex(kVerify);
        const QString reply = channel.waitReply(3000);
        return QStringLiteral("reply \"%1\"").arg(reply);
    });

    measure("queryDevice, one silent port, 3 attempts", [&] {
        SimulatedLocator locator;
        locator.setFaults(silent);
        if (!locator.start())
            return QStringLiteral("no pseudo-terminal");
        const QString path = locator.devicePath();
        // The port lister is pointed at the one simulated device so that queryDevice tries only
        // that port. It is handed an empty function once the search returns. The note gives the
        // answer and how many requests the locator logged.
        setPortLister([path] { return QStringList{path}; });
        Serial channel;
        const QString answer = queryDevice(channel, kVerify, 3, QStringLiteral("95"));
        setPortLister({});
        return QStringLiteral("%1, %2 requests sent").arg(answer).arg(locator.requests().size());
    });

    measure("wait on a device vanishing after 100 ms", [&] {
        SimulatedLocator locator;
        locator.setFaults(silent);
        if (!locator.start())
            return QStringLiteral("no pseudo-terminal");
        Serial channel;
        int errors = 0;
        // The handler is connected before the port is opened, so error reports raised while
        // opening are counted too.
        QObject::connect(&channel, &Serial::serial_error_report_signal, [&errors] { ++errors; });
        if (!openOn(channel, locator.devicePath()))
            return QStringLiteral("open failed");
        channel.sendHex(kVerify);
        // The timer uses the locator as its context, so it fires only while that locator still
        // exists.
        QTimer::singleShot(100, &locator, &SimulatedLocator::unplug);
        channel.waitReplyRetry(3000, 3);
        return QStringLiteral("%1 error report(s)").arg(errors);
    });

    measure("naive processEvents(AllEvents, 100), 3 s", [&] {
        QElapsedTimer clock;
        clock.start();
        qint64 calls = 0;
        while (clock.elapsed() < 3000) {
            // With a 100 ms limit, processEvents still returns as soon as nothing is pending, so
            // this loop keeps calling it; the call count shows how often.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
            ++calls;
        }
        return QStringLiteral("%1 calls").arg(calls);
    });

    measure("naive: port kept open 1 s after vanishing", [&] {
        SimulatedLocator locator;
        if (!locator.start())
            return QStringLiteral("no pseudo-terminal");
        // This baseline uses a plain QSerialPort with the locator's default faults. It unplugs the
        // device at once and keeps the port open for 1 s in a local event loop.
        QSerialPort port(locator.devicePath());
        if (!port.open(QIODevice::ReadWrite))
            return QStringLiteral("open failed");
        qint64 errors = 0;
        QObject::connect(&port, &QSerialPort::errorOccurred, [&errors](QSerialPort::SerialPortError e) {
            // Only signals carrying a real error are counted; NoError reports are ignored.
            if (e != QSerialPort::NoError)
                ++errors;
        });
        locator.unplug();
        QEventLoop loop;
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        loop.exec();
        port.close();
        return QStringLiteral("%1 error signals").arg(errors);
    });
    return 0;
}
