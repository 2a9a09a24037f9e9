// bench_soak: a factory line of 1,000 locators through the real window in
// production mode on a ledger of its own, against a simulated locator that is
// replaced by a fresh one after every write and its read-back and answers as
// late as a 115200-baud line would.
// Every box is closed as soon as it shows. It prints the open file
// descriptors and resident memory at the start, every 100 units and at the
// end, and the throughput next to the protocol's floor.
//
// Exits non-zero when a write fails, when the MMSIs in the frames the
// simulator received are not consecutive (one skipped or repeated), or when
// descriptors or memory grow after the first unit.
//
//   bench_soak [--count N]     (default 1000)

#include "BenchSupport.h"

#include "ConfigFrame.h"
#include "MainWindow.h"
#include "SimulatedLocator.h"

#include <QApplication>
#include <QCheckBox>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

namespace {

constexpr quint32 kFirstMmsi = 412000001;
constexpr int kCheckEvery = 100;
constexpr int kTracedUnits = 30;
// Memory may settle a little after the first unit (allocator arenas); a
// leak of one kilobyte a unit shows above this over a full run.
constexpr qint64 kRssSlackKiB = 1024;

const QString kWriteSucceeded = QStringLiteral("Write the data successfully!");

// MMSIs of the configuration frames in the simulator's request log.
QList<quint32> framedMmsis(const QList<QByteArray> &requests)
{
    QList<quint32> mmsis;
    for (const QByteArray &request : requests) {
        if (request.size() == WireSize::kFrame && request.at(0) == char(0x55))
            mmsis.append(recordFromBytes(request.mid(WireSize::kRecordOffset, WireSize::kRecord)).mmsi);
    }
    return mmsis;
}

struct Checkpoint
{
    int units;
    int fds;
    qint64 rssKiB;
};

Checkpoint checkpoint(int units)
{
    const Checkpoint c{units, Bench::openFileDescriptors(), Bench::statusValue("VmRSS:")};
    std::printf("%6d units  %3d open descriptors  %7lld KiB resident  %2lld threads\n", c.units, c.fds,
                static_cast<long long>(c.rssKiB), static_cast<long long>(Bench::statusValue("Threads:")));
    std::fflush(stdout);
    return c;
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
    parser.addOption({QStringLiteral("count"), QStringLiteral("Locators to program (default 1000)."),
                      QStringLiteral("n"), QStringLiteral("1000")});
    parser.process(app);
    bool countOk = false;
    const int count = parser.value(QStringLiteral("count")).toInt(&countOk);
    if (!countOk || count < 1) {
        std::fprintf(stderr, "bench_soak: --count takes a positive number\n");
        return 2;
    }

    SimulatedLocator sim;
    if (!sim.start())
        return 1;
    sim.setLineMode(0); // every write after the first meets a fresh locator
    Bench::emulateWireTime(sim);
    Bench::listOnly(sim);

    QTemporaryDir ledgerDir;
    MainWindow window;
    window.useLedger(ProductionLedgerChoice::fromText(ledgerDir.filePath(QStringLiteral("soak.sqlite")),
                                                      QStringLiteral("soak")));
    window.show();
    auto *mmsiField = window.findChild<QLineEdit *>(QStringLiteral("lineEdit"));
    auto *writeButton = window.findChild<QPushButton *>(QStringLiteral("pushButton_2"));
    mmsiField->setText(QString::number(kFirstMmsi));
    window.findChild<QCheckBox *>(QStringLiteral("checkBox"))->setChecked(true);

    Bench::BoxCloser closer;
    std::printf("bench_soak: %d locators in production mode through the window\n", count);
    const Checkpoint start = checkpoint(0);
    Checkpoint settled = start;
    Checkpoint last = start;
    QList<quint32> written;
    int failures = 0;

    QElapsedTimer clock;
    clock.start();
    for (int unit = 1; unit <= count; ++unit) {
        writeButton->click();
        if (closer.texts.size() != unit || closer.texts.last() != kWriteSucceeded) {
            std::printf("unit %d: the write did not succeed (%s)\n", unit,
                        qPrintable(closer.texts.value(unit - 1, QStringLiteral("no box"))));
            ++failures;
            break;
        }
        if (unit == 1)
            settled = last = checkpoint(unit);
        if (unit % kCheckEvery == 0 || unit == count) {
            written += framedMmsis(sim.requests());
            sim.clearLog();
            last = checkpoint(unit);
        }
    }
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    if (failures == 0)
        written += framedMmsis(sim.requests());

    // Consecutive MMSIs, none skipped or repeated, one per unit.
    int faults = failures;
    if (written.size() != count) {
        std::printf("FAIL: %d frames for %d units\n", written.size(), count);
        ++faults;
    }
    for (int i = 0; i < written.size(); ++i) {
        if (written[i] != kFirstMmsi + quint32(i)) {
            std::printf("FAIL: frame %d carries MMSI %u, expected %u\n", i + 1, written[i],
                        kFirstMmsi + quint32(i));
            ++faults;
            break;
        }
    }
    // Every unit is taken off once it is read back and a fresh one put on:
    // after the last, the next is already waiting.
    if (failures == 0 && sim.arrivals() != count) {
        std::printf("FAIL: %d fresh locators arrived for %d units\n", sim.arrivals(), count);
        ++faults;
    }
    // Flat after the first unit: the first operation loads what the toolkit
    // keeps (the box's fonts, the scaled icon, pooled threads); nothing
    // after it may accumulate.
    if (last.fds > settled.fds) {
        std::printf("FAIL: open descriptors grew from %d to %d\n", settled.fds, last.fds);
        ++faults;
    }
    if (last.rssKiB - settled.rssKiB > kRssSlackKiB) {
        std::printf("FAIL: resident memory grew by %lld KiB after unit %d\n",
                    static_cast<long long>(last.rssKiB - settled.rssKiB), settled.units);
        ++faults;
    }

    const int units = written.size();
    const double perMinute = seconds > 0 ? units * 60.0 / seconds : 0;
    // A unit in production mode: password, read, frame, then password and read back.
    const double floorMs = 2 * Bench::exchangeFloorMs(Bench::kVerifyBytes)
        + 2 * Bench::exchangeFloorMs(Bench::kReadBytes) + Bench::exchangeFloorMs(Bench::kFrameBytes);
    std::printf("%d units in %.1f s: %.1f locators a minute (floor %.1f: %.1f ms a unit, "
                "measured %.1f ms)\n",
                units, seconds, perMinute, 60000.0 / floorMs, floorMs,
                units ? 1000.0 * seconds / units : 0.0);
    std::printf("MMSIs %s: %u to %u\n", faults ? "NOT consecutive or incomplete" : "consecutive",
                written.isEmpty() ? 0 : written.first(), written.isEmpty() ? 0 : written.last());
    // Machine-readable lines for bench_all.
    std::printf("= soak_units %d\n= soak_per_minute %.2f\n= soak_floor_per_minute %.2f\n"
                "= soak_fds_start %d\n= soak_fds_end %d\n= soak_rss_start_kib %lld\n"
                "= soak_rss_end_kib %lld\n= soak_ok %d\n",
                units, perMinute, 60000.0 / floorMs, start.fds, last.fds,
                static_cast<long long>(start.rssKiB), static_cast<long long>(last.rssKiB), faults ? 0 : 1);

    // Where a unit's time goes: more units, each traced step by step (the
    // port search's traces and the locator's arrivals), after the figures
    // above were taken. Medians in ms.
    if (failures == 0) {
        QElapsedTimer unitClock;
        QList<qint64> atLocator;
        QObject::connect(&sim, &SimulatedLocator::requestReceived, &sim,
                         [&] { atLocator.append(unitClock.nsecsElapsed()); });
        QList<double> total, toListed, open, close, locator, waitOver, between, toBox, afterBox;
        const int simDelays[] = {int(std::lround(Bench::kVerifyBytes * Bench::kByteMs)),
                                 int(std::lround(Bench::kFrameBytes * Bench::kByteMs))};
        Bench::PortTrace trace(unitClock);
        for (int unit = 0; unit < kTracedUnits; ++unit) {
            trace.clear();
            atLocator.clear();
            closer.clock.start();
            unitClock.start();
            writeButton->click();
            const qint64 endNs = unitClock.nsecsElapsed();
            const qint64 boxNs = closer.shownAtNs;
            if (trace.listed.size() != 1 || trace.opened.size() != 2 || trace.replied.size() != 2
                || trace.closed.size() != 2 || atLocator.size() != 2)
                continue;
            total.append(double(endNs) / 1e6);
            toListed.append(double(trace.listed[0]) / 1e6);
            for (int i = 0; i < 2; ++i) {
                open.append(double(trace.opened[i] - (i ? trace.closed[0] : trace.listed[0])) / 1e6);
                close.append(double(trace.closed[i] - trace.replied[i]) / 1e6);
                locator.append(double(atLocator[i] - trace.opened[i]) / 1e6);
                waitOver.append(double(trace.replied[i] - atLocator[i]) / 1e6 - simDelays[i]
                                - Bench::kQuietMs);
            }
            between.append(double(trace.opened[1] - trace.closed[0]) / 1e6);
            toBox.append(double(boxNs - trace.closed[1]) / 1e6);
            afterBox.append(double(endNs - boxNs) / 1e6);
        }
        using Bench::median;
        const double simFloor = 2 * Bench::kQuietMs + simDelays[0] + simDelays[1];
        std::printf("\nOne unit, step by step (%d more units traced; medians, ms):\n", int(total.size()));
        std::printf("  %-62s %7.2f\n", "click to the ports listed (form taken, frame built, controls locked)",
                    median(toListed));
        std::printf("  %-62s %7.2f x 2\n", "open the port (lock file included)", median(open));
        std::printf("  %-62s %7.2f x 2\n", "request written and read by the locator", median(locator));
        std::printf("  %-62s %7.2f x 2\n", "wait beyond wire time and 100 ms (timers' lateness)",
                    median(waitOver));
        std::printf("  %-62s %7.2f x 2\n", "close the port (lock file included)", median(close));
        std::printf("  %-62s %7.2f\n", "last port closed to the box shown (progress, box)", median(toBox));
        std::printf("  %-62s %7.2f\n", "box shown to the next click (box painted, closed; MMSI advanced)",
                    median(afterBox));
        std::printf("  %-62s %7.2f\n", "the simulated locator's wire time and quiet", simFloor);
        std::printf("  %-62s %7.2f (the parts add up to %.2f)\n", "a unit, click to click", median(total),
                    simFloor + median(toListed)
                        + 2 * (median(open) + median(locator) + median(waitOver) + median(close))
                        + median(toBox) + median(afterBox));
        std::printf(
            "= soak_step_to_listed_ms %.3f\n= soak_step_open_ms %.3f\n= soak_step_close_ms %.3f\n"
            "= soak_step_wait_over_ms %.3f\n= soak_step_to_box_ms %.3f\n= soak_step_after_box_ms %.3f\n",
            median(toListed), median(open), median(close), median(waitOver), median(toBox), median(afterBox));
    }
    return faults ? 1 : 0;
}
