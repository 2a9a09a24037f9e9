// bench_latency: Read, Write and Set password through the real window's
// operations against a simulated locator on the first (and only) port,
// which answers as late as a 115200-baud line would. Each figure is the time
// from the button's click to the outcome's box being shown, median of
// several runs, next to the floor the protocol fixes: per exchange the wire
// time of request and reply plus the 100 ms of quiet after the reply (the
// events pumped after opening a port are only those already pending, so
// their floor is nil). Also the CPU the window spends while a Read waits on
// a silent locator.
//
//   bench_latency [--runs N]     (default 15)

#include "BenchSupport.h"

#include "MainWindow.h"
#include "SimulatedLocator.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>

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

struct Figures
{
    QList<double> boxMs;          // click to box shown
    QList<double> firstRequestMs; // click to the first request at the locator
    QList<double> lastExchangeMs; // the last request at the locator to the box
};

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

    Bench::BoxCloser closer;
    qint64 firstRequestNs = -1;
    qint64 lastRequestNs = -1;
    QObject::connect(&sim, &SimulatedLocator::requestReceived, &sim, [&] {
        lastRequestNs = closer.clock.nsecsElapsed();
        if (firstRequestNs < 0)
            firstRequestNs = lastRequestNs;
    });

    std::printf("bench_latency: click to box through the window, %d runs each (median, min, max);\n"
                "floor: wire time and 100 ms of quiet per exchange (protocol), plus the events\n"
                "pumped after the first port opens (+pump)\n",
                runs);

    // The events pumped after a port opens: at the first exchange the repaint
    // of the seven controls just locked, later that of the progress bar.
    // Measured here the same way, apart from the operations; with the box's
    // own cost from call to shown.
    QList<double> lockPump;
    double pumpMs = 0;
    {
        const char *const controls[] = {"pushButton", "pushButton_2", "groupBox",    "groupBox_2",
                                        "groupBox_3", "checkBox",     "pushButton_3"};
        auto *progress = window.findChild<QWidget *>(QStringLiteral("progressBar"));
        QList<double> progressPump, box;
        QElapsedTimer t;
        for (int run = 0; run < runs; ++run) {
            for (const char *name : controls)
                window.findChild<QWidget *>(QLatin1String(name))->setEnabled(false);
            t.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
            lockPump.append(double(t.nsecsElapsed()) / 1e6);
            progress->setProperty("value", run % 2 ? 50 : 0);
            t.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
            progressPump.append(double(t.nsecsElapsed()) / 1e6);
            for (const char *name : controls)
                window.findChild<QWidget *>(QLatin1String(name))->setEnabled(true);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
            closer.clock.start();
            QMessageBox::about(&window, QStringLiteral("Success"),
                               QStringLiteral("Read the data successfully!"));
            box.append(double(closer.shownAtNs) / 1e6);
        }
        pumpMs = Bench::median(lockPump);
        std::printf("pump after locking the controls %.2f ms, after a progress change %.2f ms; "
                    "box from call to shown %.2f ms (medians)\n",
                    Bench::median(lockPump), Bench::median(progressPump), Bench::median(box));
        std::printf("= pump_lock_ms %.3f\n= pump_progress_ms %.3f\n= box_ms %.3f\n", Bench::median(lockPump),
                    Bench::median(progressPump), Bench::median(box));
    }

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

    std::printf("%-13s %9s %9s %9s %9s %9s %9s %14s %14s\n", "operation", "protocol", "+pump", "median",
                "min", "max", "over", "to 1st request", "last req. to box");
    int failures = 0;
    for (const Operation &op : operations) {
        double floorMs = 0;
        for (int bytes : op.exchangeBytes)
            floorMs += Bench::exchangeFloorMs(bytes);
        auto *button = window.findChild<QPushButton *>(QLatin1String(op.button));
        Figures figures;
        // One run first: the first box loads fonts and scales the icon.
        for (int run = 0; run <= runs; ++run) {
            closer.texts.clear();
            firstRequestNs = lastRequestNs = -1;
            closer.clock.start();
            button->click();
            if (closer.texts.size() != 1 || closer.texts.first() != op.success) {
                std::printf("%s: run %d did not succeed (%s)\n", op.name, run,
                            qPrintable(closer.texts.join(QLatin1String(" | "))));
                ++failures;
                break;
            }
            if (run == 0)
                continue;
            figures.boxMs.append(double(closer.shownAtNs) / 1e6);
            figures.firstRequestMs.append(double(firstRequestNs) / 1e6);
            figures.lastExchangeMs.append(double(closer.shownAtNs - lastRequestNs) / 1e6);
        }
        if (figures.boxMs.isEmpty())
            continue;
        const double med = Bench::median(figures.boxMs);
        const double withPump = floorMs + pumpMs;
        std::printf("%-13s %9.1f %9.1f %9.1f %9.1f %9.1f %8.1f%% %11.2f ms %11.2f ms\n", op.name, floorMs,
                    withPump, med, *std::min_element(figures.boxMs.begin(), figures.boxMs.end()),
                    *std::max_element(figures.boxMs.begin(), figures.boxMs.end()),
                    100.0 * (med - withPump) / withPump, Bench::median(figures.firstRequestMs),
                    Bench::median(figures.lastExchangeMs));
        std::printf("= %s_ms %.2f\n= %s_floor_ms %.2f\n= %s_floor_pump_ms %.2f\n", op.key, med, op.key,
                    floorMs, op.key, withPump);
        std::fflush(stdout);
    }

    // The window waiting on a silent locator: three waits of 1 s.
    SimFaults silent;
    silent.silent = true;
    sim.setFaults(silent);
    QObject::disconnect(&sim, &SimulatedLocator::requestReceived, nullptr, nullptr);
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
