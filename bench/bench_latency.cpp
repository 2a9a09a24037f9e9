// bench_latency: Read, Write and Set password through the real window's
// operations against a simulated locator on the first (and only) port,
// which answers as late as a 115200-baud line would. Each figure is the time
// from the button's click to the outcome's box being shown, median of
// several runs, next to the floor the protocol fixes (per exchange the wire
// time of request and reply plus the 100 ms of quiet after the reply) and
// next to the floor plus what every request must do besides: list the ports
// and open the one that answers, measured on their own in the same run.
//
// Then the breakdown of the tool's own time: each part measured on its own
// (median wall time and median CPU time of this thread over many
// repetitions, the CPU figure being the one that resists a loaded machine),
// and where it falls in the operations (before the first request, between
// two exchanges, after the last quiet period). Last, the CPU the window
// spends while a Read waits on a silent locator.
//
//   bench_latency [--runs N]     (default 15; the parts are repeated 10 N times)

#include "BenchSupport.h"

#include "Commands.h"
#include "MainWindow.h"
#include "PortSource.h"
#include "Serial.h"
#include "SimulatedLocator.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QLockFile>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

const QString kPassword = QStringLiteral("246810");

struct Operation
{
    const char *key; // for bench_all
    const char *name;
    const char *button;
    QString success; // the box of a successful run
    QList<int> exchangeBytes;
};

// Wall and CPU time of repeated runs of one thing.
struct Sample
{
    QList<double> wallMs;
    QList<double> cpuMs;
    double wall() const { return Bench::median(wallMs); }
    double cpu() const { return Bench::median(cpuMs); }
};

// Times `part` alone; `between` runs untimed after each repetition.
Sample measure(int repetitions, const std::function<void()> &part, const std::function<void()> &between = {})
{
    Sample s;
    QElapsedTimer wall;
    for (int i = 0; i < repetitions; ++i) {
        const double cpu0 = Bench::threadCpuSeconds();
        wall.start();
        part();
        s.wallMs.append(double(wall.nsecsElapsed()) / 1e6);
        s.cpuMs.append((Bench::threadCpuSeconds() - cpu0) * 1e3);
        if (between)
            between();
    }
    return s;
}

// Delivers everything pending, as the main loop does before a person's click
// reaches a button: the previous operation's last paints are not the next
// one's.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// The wire time the simulator waits before it replies, as it rounds it.
int simulatedDelayMs(int bytes) { return int(std::lround(bytes * Bench::kByteMs)); }

void printPart(const char *name, const Sample &s, const char *where)
{
    std::printf("  %-44s %8.3f %8.3f   %s\n", name, s.wall(), s.cpu(), where);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Bench::quietDebugOutput();

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("runs"), QStringLiteral("Runs of each operation (default 15)."),
                      QStringLiteral("n"), QStringLiteral("15")});
    parser.process(app);
    const int runs = qMax(1, parser.value(QStringLiteral("runs")).toInt());
    const int repetitions = 10 * runs;

    SimulatedLocator sim;
    if (!sim.start())
        return 1;
    sim.setPassword(kPassword);
    Bench::emulateWireTime(sim);
    Bench::listOnly(sim);

    MainWindow window;
    window.show();
    auto edit = [&window](const char *name) { return window.findChild<QLineEdit *>(QLatin1String(name)); };
    edit("lineEdit")->setText(QStringLiteral("412000001"));
    // Set password gives the locator the password it has: every run alike.
    for (const char *name : {"lineEdit_15", "lineEdit_12", "lineEdit_13", "lineEdit_14"})
        edit(name)->setText(kPassword);
    settle();

    Bench::BoxCloser closer;
    QList<qint64> requestNs; // when each request of a run reached the locator
    QObject::connect(&sim, &SimulatedLocator::requestReceived, &sim,
                     [&] { requestNs.append(closer.clock.nsecsElapsed()); });

    std::printf("bench_latency: click to box through the window, %d runs each; parts %d times each.\n"
                "Wall times are medians; CPU is this thread's CPU time (the window and the\n"
                "simulated locator), median, which a loaded machine does not inflate.\n",
                runs, repetitions);

    // ---- The parts, each on its own -------------------------------------
    const QString path = sim.devicePath();
    Serial channel;
    auto openSim = [&] {
        return channel.openPort(path, 115200, QSerialPort::Data8, QSerialPort::NoParity, QSerialPort::OneStop,
                                QSerialPort::NoFlowControl);
    };
    auto closeSim = [&] {
        if (channel.port && channel.port->isOpen())
            channel.port->close();
    };
    const Sample listing = measure(repetitions, [] { listPortNames(); });
    const Sample systemListing = measure(repetitions, [] {
        const auto ports = QSerialPortInfo::availablePorts();
        Q_UNUSED(ports);
    });
    const Sample opening = measure(repetitions, openSim, closeSim);
    openSim();
    // sendHex without bytes: the clearing and set-up that precede every write.
    const Sample setUp = measure(repetitions, [&] { channel.sendHex(QString()); });
    closeSim();
    const Sample closing = measure(repetitions, closeSim, openSim);
    closeSim();
    // Of opening and closing on POSIX: QSerialPort's lock file (a QLockFile
    // in the first writable lock directory, /var/lock here), which is
    // written and flushed to disk at every open and removed at every close.
    const QString lockPath
        = QStringLiteral("/var/lock/LCK..bench_latency_%1").arg(QCoreApplication::applicationPid());
    const Sample lockFile = measure(repetitions, [&] {
        QLockFile lock(lockPath);
        lock.tryLock(0);
        lock.unlock();
    });

    // The quiet timer: how long after the last reply bytes were read the
    // wait returns, beyond the 100 ms of quiet. And the simulated locator:
    // how long after the request reached it its reply is read, beyond the
    // wire time it waits (its own timer's lateness and the pseudo-terminal).
    QList<double> quietLate, locatorLate;
    {
        qint64 requestAtNs = -1, firstReadNs = -1, lastReadNs = -1;
        QElapsedTimer t;
        const QMetaObject::Connection atLocator = QObject::connect(
            &sim, &SimulatedLocator::requestReceived, &sim, [&] { requestAtNs = t.nsecsElapsed(); });
        for (int run = 0; run < runs; ++run) {
            if (!openSim())
                break;
            QObject::connect(channel.port, &QSerialPort::readyRead, &channel, [&] {
                lastReadNs = t.nsecsElapsed();
                if (firstReadNs < 0)
                    firstReadNs = lastReadNs;
            });
            t.start();
            requestAtNs = firstReadNs = lastReadNs = -1;
            channel.sendHex(verifyPasswordCommand(kPassword));
            const QString reply = channel.waitReply(1000);
            const qint64 endNs = t.nsecsElapsed();
            closeSim();
            if (reply.isEmpty() || lastReadNs < 0 || requestAtNs < 0)
                continue;
            quietLate.append(double(endNs - lastReadNs) / 1e6 - Bench::kQuietMs);
            locatorLate.append(double(firstReadNs - requestAtNs) / 1e6
                               - simulatedDelayMs(Bench::kVerifyBytes));
        }
        QObject::disconnect(atLocator);
    }

    const char *const controls[]
        = {"pushButton", "pushButton_2", "groupBox", "groupBox_2", "groupBox_3", "checkBox", "pushButton_3"};
    auto setControls = [&](bool enabled) {
        for (const char *name : controls)
            window.findChild<QWidget *>(QLatin1String(name))->setEnabled(enabled);
    };
    auto *progress = window.findChild<QProgressBar *>(QStringLiteral("progressBar"));
    // The seven controls locked, then the window painted (the paint alone is timed).
    const Sample lockPaint = measure(
        repetitions, [] { QCoreApplication::processEvents(QEventLoop::AllEvents); },
        [&] {
            setControls(true);
            settle();
            setControls(false);
        });
    setControls(true);
    settle();
    // QProgressBar::setValue repaints at once, outside any event loop.
    int value = 0;
    const Sample progressPaint = measure(repetitions, [&] { progress->setValue(value = 50 - value); });
    progress->setValue(0);
    settle();
    // The probe an operation makes for a pending quit: one turn of a nested loop.
    const Sample quitProbe = measure(repetitions, [] {
        QEventLoop probe;
        QTimer::singleShot(0, &probe, [&probe] { probe.exit(0); });
        probe.exec();
    });
    // The outcome's box, from the call to shown (its first showing loads
    // fonts and scales the icon, so one is shown before).
    QMessageBox::about(&window, QStringLiteral("Success"), QStringLiteral("Read the data successfully!"));
    Sample box;
    for (int i = 0; i < runs * 2; ++i) {
        const double cpu0 = Bench::threadCpuSeconds();
        closer.clock.start();
        QMessageBox::about(&window, QStringLiteral("Success"), QStringLiteral("Read the data successfully!"));
        box.wallMs.append(double(closer.shownAtNs) / 1e6);
        // The box's CPU until it was shown is not separable from its closing:
        // the whole call is counted.
        box.cpuMs.append((Bench::threadCpuSeconds() - cpu0) * 1e3);
    }
    settle();

    std::printf("\nParts of the tool's own time, each on its own:\n");
    std::printf("  %-44s %8s %8s   %s\n", "part", "wall ms", "CPU ms", "where it falls");
    printPart("list the ports (this run's source)", listing, "every search, before opening");
    printPart("list the ports (the system's: availablePorts)", systemListing,
              "the same on a machine's own ports");
    printPart("open and set up a port (openPort)", opening, "every request, before sending");
    printPart("clear and set up before a write (sendHex)", setUp, "every request and re-send");
    printPart("close the port", closing, "after every exchange");
    printPart("  of open and close: the lock file (/var/lock)", lockFile, "(Qt's, POSIX only)");
    printPart("paint the window: controls locked", lockPaint, "once per operation");
    printPart("paint the window: progress bar (setValue)", progressPaint, "0/50/100");
    printPart("probe for a pending quit (nested loop turn)", quitProbe,
              "at start, after each request and box");
    printPart("box: call to shown (CPU: the whole call)", box, "before the outcome is seen");
    std::printf("  %-44s %8.3f %8s   %s\n", "quiet timer: wait ends after 100 ms + this",
                Bench::median(quietLate), "-", "every exchange");
    std::printf("  %-44s %8.3f %8s   %s\n", "simulated locator: reply read after its delay +",
                Bench::median(locatorLate), "-", "every exchange (the bench's, not the tool's)");
    std::printf("= part_list_ms %.3f\n= part_list_system_ms %.3f\n= part_open_ms %.3f\n= part_setup_ms %.3f\n"
                "= part_close_ms %.3f\n= part_lock_file_ms %.3f\n= part_paint_lock_ms %.3f\n= "
                "part_paint_lock_cpu_ms %.3f\n"
                "= part_paint_progress_ms %.3f\n= part_quit_probe_ms %.3f\n= part_box_ms %.3f\n"
                "= part_quiet_late_ms %.3f\n= part_locator_late_ms %.3f\n",
                listing.wall(), systemListing.wall(), opening.wall(), setUp.wall(), closing.wall(),
                lockFile.wall(), lockPaint.wall(), lockPaint.cpu(), progressPaint.wall(), quitProbe.wall(),
                box.wall(), Bench::median(quietLate), Bench::median(locatorLate));
    std::fflush(stdout);

    // ---- The operations ---------------------------------------------------
    const Operation operations[] = {
        {"read",
         "Read",
         "pushButton",
         QStringLiteral("Read the data successfully!"),
         {Bench::kVerifyBytes, Bench::kReadBytes}},
        {"write",
         "Write",
         "pushButton_2",
         QStringLiteral("Write the data successfully!"),
         {Bench::kVerifyBytes, Bench::kFrameBytes}},
        {"set_password",
         "Set password",
         "pushButton_4",
         QStringLiteral("Set the password successfully!"),
         {Bench::kSetPasswordBytes}},
    };

    // What the requests must do besides the protocol: the first request of
    // an operation lists the ports (its later ones go to the port that
    // answered), and every request opens that port and closes it again.
    std::printf("\nOperations, click to box (ms); goal: within 3 %% of the protocol's floor plus the\n"
                "listing (once) and opening and closing (every exchange):\n");
    std::printf("(+ports: the floor, plus the listing (timed on its own above), plus opening and\n"
                "closing as timed inside the traced runs below, plus the simulated locator's rounding\n"
                "of wire time to whole milliseconds; over: the median beyond that, in %% of the floor)\n");
    std::printf("%-13s %8s %8s %8s %8s %8s %8s %8s | %9s %9s %9s %8s\n", "operation", "protocol", "+ports",
                "goal", "median", "min", "max", "over", "to 1st req", "between", "after last", "CPU");
    int failures = 0;
    QStringList steps;
    for (const Operation &op : operations) {
        double floorMs = 0;
        for (int bytes : op.exchangeBytes)
            floorMs += Bench::exchangeFloorMs(bytes);
        auto *button = window.findChild<QPushButton *>(QLatin1String(op.button));
        Sample whole;
        QList<double> toFirst, between, afterLast;
        // One run first: the first box loads fonts and scales the icon.
        for (int run = 0; run <= runs; ++run) {
            settle();
            closer.texts.clear();
            requestNs.clear();
            const double cpu0 = Bench::threadCpuSeconds();
            closer.clock.start();
            button->click();
            const double cpuMs = (Bench::threadCpuSeconds() - cpu0) * 1e3;
            if (closer.texts.size() != 1 || closer.texts.first() != op.success
                || requestNs.size() != op.exchangeBytes.size()) {
                std::printf("%s: run %d did not succeed (%s)\n", op.name, run,
                            qPrintable(closer.texts.join(QLatin1String(" | "))));
                ++failures;
                break;
            }
            if (run == 0)
                continue;
            whole.wallMs.append(double(closer.shownAtNs) / 1e6);
            whole.cpuMs.append(cpuMs);
            toFirst.append(double(requestNs.first()) / 1e6);
            // From the end of one exchange's quiet period (the request, the
            // simulated wire time, 100 ms) to the next request at the locator.
            for (int i = 1; i < requestNs.size(); ++i)
                between.append(double(requestNs[i] - requestNs[i - 1]) / 1e6
                               - simulatedDelayMs(op.exchangeBytes[i - 1]) - Bench::kQuietMs);
            afterLast.append(double(closer.shownAtNs - requestNs.last()) / 1e6
                             - simulatedDelayMs(op.exchangeBytes.last()) - Bench::kQuietMs);
        }
        if (whole.wallMs.isEmpty())
            continue;
        // The same operation traced: the steps of each request.
        QList<double> toListed, openingInRun, closingInRun, openedToLocator, waitOver, replyToOpened,
            replyToBox;
        {
            Bench::PortTrace trace(closer.clock);
            for (int run = 0; run < runs; ++run) {
                settle();
                trace.clear();
                requestNs.clear();
                closer.clock.start();
                button->click();
                const int n = op.exchangeBytes.size();
                if (trace.listed.size() != 1 || trace.opened.size() != n || trace.replied.size() != n
                    || trace.closed.size() != n || requestNs.size() != n)
                    continue;
                toListed.append(double(trace.listed.first()) / 1e6);
                for (int i = 0; i < n; ++i) {
                    // From the ports listed, or the previous port closed, to this one open.
                    openingInRun.append(
                        double(trace.opened[i] - (i ? trace.closed[i - 1] : trace.listed.first())) / 1e6);
                    closingInRun.append(double(trace.closed[i] - trace.replied[i]) / 1e6);
                    openedToLocator.append(double(requestNs[i] - trace.opened[i]) / 1e6);
                    waitOver.append(double(trace.replied[i] - requestNs[i]) / 1e6
                                    - simulatedDelayMs(op.exchangeBytes[i]) - Bench::kQuietMs);
                }
                for (int i = 1; i < n; ++i)
                    replyToOpened.append(double(trace.opened[i] - trace.replied[i - 1]) / 1e6);
                replyToBox.append(double(closer.shownAtNs - trace.replied.last()) / 1e6);
            }
        }
        steps.append(QString::asprintf(
            "%-13s %9.2f %9.2f %9.2f %9.2f %9.2f %9s %9.2f", op.name, Bench::median(toListed),
            Bench::median(openingInRun), Bench::median(closingInRun), Bench::median(openedToLocator),
            Bench::median(waitOver),
            replyToOpened.isEmpty() ? "-"
                                    : qPrintable(QString::asprintf("%.2f", Bench::median(replyToOpened))),
            Bench::median(replyToBox)));
        std::printf("= %s_step_to_listed_ms %.3f\n= %s_step_open_ms %.3f\n= %s_step_send_ms %.3f\n"
                    "= %s_step_wait_over_ms %.3f\n= %s_step_reply_to_box_ms %.3f\n",
                    op.key, Bench::median(toListed), op.key, Bench::median(openingInRun), op.key,
                    Bench::median(openedToLocator), op.key, Bench::median(waitOver), op.key,
                    Bench::median(replyToBox));
        if (!replyToOpened.isEmpty())
            std::printf("= %s_step_reply_to_open_ms %.3f\n", op.key, Bench::median(replyToOpened));

        // The simulated locator waits whole milliseconds of wire time.
        double rounding = 0;
        for (int bytes : op.exchangeBytes)
            rounding += simulatedDelayMs(bytes) - bytes * Bench::kByteMs;
        // Opening and closing as they happened inside the traced runs.
        const double portMs = Bench::median(openingInRun) + Bench::median(closingInRun);
        const double required = listing.wall() + portMs * op.exchangeBytes.size();
        const double unavoidable = floorMs + required + rounding;
        const double goal = 1.03 * floorMs + required + rounding;

        const double med = whole.wall();
        std::printf("%-13s %8.1f %8.1f %8.1f %8.1f %8.1f %8.1f %7.1f%% | %9.2f %9s %9.2f %8.2f\n", op.name,
                    floorMs, unavoidable, goal, med,
                    *std::min_element(whole.wallMs.begin(), whole.wallMs.end()),
                    *std::max_element(whole.wallMs.begin(), whole.wallMs.end()),
                    100.0 * (med - unavoidable) / floorMs, Bench::median(toFirst),
                    between.isEmpty() ? "-" : qPrintable(QString::asprintf("%.2f", Bench::median(between))),
                    Bench::median(afterLast), whole.cpu());
        std::printf("= %s_ms %.2f\n= %s_floor_ms %.2f\n= %s_unavoidable_ms %.2f\n= %s_cpu_ms %.3f\n"
                    "= %s_to_first_ms %.3f\n= %s_after_last_ms %.3f\n= %s_goal_ms %.2f\n= %s_port_ms %.3f\n",
                    op.key, med, op.key, floorMs, op.key, unavoidable, op.key, whole.cpu(), op.key,
                    Bench::median(toFirst), op.key, Bench::median(afterLast), op.key, goal, op.key, portMs);
        if (!between.isEmpty())
            std::printf("= %s_between_ms %.3f\n", op.key, Bench::median(between));
        std::fflush(stdout);
    }
    std::printf("\nThe same operations traced (ms, medians; the port search's traces time-stamped):\n"
                "%-13s %9s %9s %9s %9s %9s %9s %9s\n%s\n",
                "operation", "to listed", "open", "close", "at locator", "wait over", "to next op.", "to box",
                qPrintable(steps.join(QLatin1Char('\n'))));
    std::printf("(to listed: click to the ports listed (the slot, the controls locked, the probe);\n"
                "open: the ports listed or the previous port closed to this one open (openPort);\n"
                "close: the reply to the port closed; at locator: the request's set-up and write and the "
                "locator reading it;\n"
                "wait over: the wait's end beyond the simulated wire time and 100 ms of quiet (the\n"
                "simulator's and the quiet timer's lateness); to next open: the reply to the next port\n"
                "opened (close, progress, probe, open); to box: the last reply to the box shown)\n");
    std::printf("(to 1st req: click to the first request at the locator; between: end of one quiet\n"
                "period to the next request; after last: end of the last quiet period to the box;\n"
                "each includes the locator's reading of the request; CPU: the whole operation's)\n");

    // The window waiting on a silent locator: three waits of 1 s.
    SimFaults silent;
    silent.silent = true;
    sim.setFaults(silent);
    QObject::disconnect(&sim, &SimulatedLocator::requestReceived, nullptr, nullptr);
    settle();
    closer.texts.clear();
    closer.clock.start();
    const double cpuBefore = Bench::cpuSeconds();
    window.findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
    const double cpu = Bench::cpuSeconds() - cpuBefore;
    const double wall = double(closer.clock.nsecsElapsed()) / 1e9;
    std::printf("Read on a silent locator: %.3f s wall, %.4f s CPU, %.3f %% of a core (%s)\n", wall, cpu,
                100.0 * cpu / wall, qPrintable(closer.texts.value(0)));
    std::printf("= window_wait_cpu_percent %.4f\n", 100.0 * cpu / wall);
    return failures ? 1 : 0;
}
