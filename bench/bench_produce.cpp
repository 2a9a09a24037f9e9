// bench_produce: the factory line's throughput with 1, 2, 4 and 8 simulated
// lines on one station (one locator-cli produce with a --port per line),
// next to one line's figure times N, on an SQLite ledger and on a
// throw-away PostgreSQL server; and what the ledger costs per unit next to
// the protocol's floor for one unit. Every simulated locator answers as late
// as the wire would at 115200 baud; a programmed unit is taken off and the
// next one is put on 300 ms later.
//
//   bench_produce [--units-per-line K] [--no-postgres]
//
// Prints "= key value" lines for bench_all; asserts nothing.

#include "BenchSupport.h"
#include "Ledger.h"
#include "PostgresServer.h"
#include "SimulatedLocator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kAbsentMs = 300;
const QString kPassword = QStringLiteral("123456");

// Units per minute of one produce run with `lines` ports, each
// programming unitsPerLine units.
double unitsPerMinute(int lines, int unitsPerLine, const QString &ledger, int *failures)
{
    std::vector<std::unique_ptr<SimulatedLocator>> sims;
    QStringList arguments{"produce",   "--password", kPassword,
                          "--ledger",  ledger,       "--first-mmsi",
                          "412000001", "--count",    QString::number(lines * unitsPerLine)};
    for (int i = 0; i < lines; ++i) {
        sims.push_back(std::make_unique<SimulatedLocator>());
        if (!sims.back()->start())
            return 0;
        sims.back()->setPassword(kPassword);
        sims.back()->setLineMode(kAbsentMs);
        Bench::emulateWireTime(*sims.back());
        arguments << "--port" << sims.back()->devicePath();
    }
    QProcess cli;
    QEventLoop ended;
    QObject::connect(&cli, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), &ended,
                     &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    cli.start(QStringLiteral(LOCATOR_CLI_PATH), arguments);
    ended.exec();
    const double minutes = clock.elapsed() / 60000.0;
    if (cli.exitStatus() != QProcess::NormalExit || cli.exitCode() != 0) {
        ++*failures;
        std::printf("produce failed: %s\n", cli.readAllStandardError().constData());
    }
    return lines * unitsPerLine / minutes;
}

// One line's pace: its run's time per unit, against the protocol's floor
// for a unit plus the time the line stands empty between two units (there
// is one such gap fewer than units), which no line can beat.
void throughput(const QString &kind, const std::function<QString(int)> &freshLedger, int unitsPerLine,
                double floorMs, int *failures)
{
    const double goalMs = floorMs + kAbsentMs * (unitsPerLine - 1.0) / unitsPerLine;
    std::printf("\n%s ledger, %d units per line; floor + absence %.0f ms a unit\n", qPrintable(kind),
                unitsPerLine, goalMs);
    std::printf("  lines  units/min  1 line x N  ratio to 1 line  ms/unit/line  above floor+absence\n");
    double one = 0;
    for (int lines : {1, 2, 4, 8}) {
        const double rate = unitsPerMinute(lines, unitsPerLine, freshLedger(lines), failures);
        if (lines == 1)
            one = rate;
        const double paceMs = 60000.0 * lines / rate;
        std::printf("  %5d  %9.1f  %10.1f  %15.2f  %12.0f  %+18.1f %%\n", lines, rate, one * lines,
                    rate / one, paceMs, 100 * (paceMs - goalMs) / goalMs);
        std::printf("= %s_lines_%d_units_per_min %.1f\n", qPrintable(kind), lines, rate);
        std::printf("= %s_lines_%d_ratio %.2f\n", qPrintable(kind), lines, rate / one);
        std::printf("= %s_lines_%d_pace_ms %.0f\n", qPrintable(kind), lines, paceMs);
    }
}

// The ledger's own work for one unit: the reservation (one committed
// transaction) and the outcome (one more), as the line does them.
double ledgerMsPerUnit(const LedgerLocation &where, int units)
{
    Ledger ledger(QStringLiteral("bench"));
    if (!ledger.open(where).ok() || !ledger.useRange(100000000, 999999999).ok())
        return -1;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < units; ++i) {
        quint32 mmsi = 0;
        const auto content = [](quint32 m) {
            return UnitContent{QString::number(m), QStringLiteral("{\"callSign\":\"NET\"}"),
                               QString(84, '0')};
        };
        if (!ledger.reserve(QStringLiteral("ttyUSB0"), 87, content, &mmsi).ok()
            || !ledger.settle(mmsi, UnitStatus::kOk).ok())
            return -1;
    }
    return clock.nsecsElapsed() / 1e6 / units;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Bench::quietDebugOutput();
    QCommandLineParser parser;
    parser.addOptions(
        {{QStringLiteral("units-per-line"), QStringLiteral("Units each line programs (default 4)."),
          QStringLiteral("K"), QStringLiteral("4")},
         {QStringLiteral("no-postgres"), QStringLiteral("Leave out the PostgreSQL figures.")}});
    parser.addHelpOption();
    parser.process(app);
    const int unitsPerLine = qMax(1, parser.value(QStringLiteral("units-per-line")).toInt());
    const bool postgres = !parser.isSet(QStringLiteral("no-postgres"));

    // A unit: presence check, password, read, frame, password, read-back.
    const double floorMs = 3 * Bench::exchangeFloorMs(Bench::kVerifyBytes)
        + 2 * Bench::exchangeFloorMs(Bench::kReadBytes) + Bench::exchangeFloorMs(Bench::kFrameBytes);
    std::printf("protocol floor of one unit: %.1f ms\n= unit_floor_ms %.1f\n", floorMs, floorMs);

    int failures = 0;
    QTemporaryDir dir;
    LedgerLocation file;
    file.path = dir.filePath(QStringLiteral("cost.sqlite"));
    const double sqliteMs = ledgerMsPerUnit(file, 200);
    std::printf("SQLite ledger per unit: %.2f ms (%.2f %% of the floor)\n= sqlite_ledger_ms_per_unit %.2f\n",
                sqliteMs, 100 * sqliteMs / floorMs, sqliteMs);
    int run = 0;
    throughput(
        QStringLiteral("sqlite"),
        [&](int) { return dir.filePath(QStringLiteral("line-%1.sqlite").arg(++run)); }, unitsPerLine, floorMs,
        &failures);

    if (postgres) {
        PostgresServer server;
        QString problem = server.start();
        for (int i = 0; i < 5 && problem.isEmpty(); ++i)
            problem = server.createDatabase(QStringLiteral("bench%1").arg(i),
                                            QStringLiteral("bench%1").arg(i), QStringLiteral("pw"));
        if (!problem.isEmpty()) {
            std::printf("no PostgreSQL figures: %s\n", qPrintable(problem));
            return 1;
        }
        auto url = [&](int i) {
            return server.url(QStringLiteral("bench%1").arg(i), QStringLiteral("bench%1").arg(i),
                              QStringLiteral("pw"));
        };
        LedgerLocation where;
        parseLedgerLocation(url(0), &where, &problem);
        const double pgMs = ledgerMsPerUnit(where, 200);
        std::printf("PostgreSQL ledger per unit: %.2f ms (%.2f %% of the floor)\n= "
                    "postgres_ledger_ms_per_unit %.2f\n",
                    pgMs, 100 * pgMs / floorMs, pgMs);
        int database = 0;
        throughput(
            QStringLiteral("postgres"), [&](int) { return url(++database); }, unitsPerLine, floorMs,
            &failures);
    }
    return failures == 0 ? 0 : 1;
}
