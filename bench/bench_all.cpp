// bench_all: runs the benchmarks beside it (bench_latency, bench_wait,
// bench_startup, bench_soak) one after the other, shows their output as it
// comes, and ends with one table of every figure next to its floor or
// baseline and its goal. It judges nothing itself: "met" only compares the
// figure with the goal. The exit status is non-zero only when a benchmark
// failed to run or the soak found a fault (skipped or repeated MMSIs,
// growing descriptors or memory).
//
//   bench_all [--soak-count N]     (default 200 locators; bench_soak alone runs 1000)

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>

#include <cstdio>

namespace {

using Figures = QMap<QString, double>;

// Runs one benchmark, echoing its output; collects its "= key value" lines.
bool run(const QString &name, const QStringList &arguments, Figures &figures, QStringList &lines)
{
    // Benchmarks are looked for beside this executable, not on the PATH.
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(name);
    std::printf("\n### %s %s\n", qPrintable(name), qPrintable(arguments.join(QLatin1Char(' '))));
    std::fflush(stdout);
    QProcess process;
    // The child's stderr goes straight to ours; only its stdout is read and parsed.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) {
        std::printf("cannot start %s\n", qPrintable(program));
        return false;
    }
    QByteArray pending;
    // pending keeps a partial line across reads until its newline comes; a last line without a
    // newline, left when the process ends, is never handled.
    auto take = [&] {
        pending += process.readAllStandardOutput();
        int end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromLocal8Bit(pending.left(end));
            pending.remove(0, end + 1);
            lines.append(line);
            const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // Exactly three tokens led by "=" make a figure line, which is kept rather than
            // echoed. A repeated key overwrites the earlier value, and text that is not a number
            // reads as 0.
            if (parts.size() == 3 && parts[0] == QLatin1String("=")) {
                figures.insert(parts[1], parts[2].toDouble());
                continue;
            }
            std::printf("%s\n", qPrintable(line));
        }
        std::fflush(stdout);
    };
    // Polling every 200 ms echoes the output as it comes rather than all at the end.
    while (!process.waitForFinished(200))
        take();
    take();
    // A crash or a non-zero exit code counts as a failure.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// bench_wait prints "<what>  ... <x> % of a core"; the figure of one line.
double percentOfCore(const QStringList &lines, const QString &what)
{
    // The first line that starts with what and matches gives the figure; with none it is -1, which
    // fails the goal's check below.
    static const QRegularExpression percent(QStringLiteral("([0-9.]+) % of a core"));
    for (const QString &line : lines) {
        if (line.startsWith(what)) {
            const QRegularExpressionMatch m = percent.match(line);
            if (m.hasMatch())
                return m.captured(1).toDouble();
        }
    }
    return -1;
}

void row(const char *figure, const QString &measured, const QString &against, const char *goal, bool met)
{
    // The widths match the heading below, whose dashes are each two wider to cover the spaces.
    std::printf("| %-44s | %-16s | %-30s | %-30s | %-4s |\n", figure, qPrintable(measured),
                qPrintable(against), goal, met ? "yes" : "NO");
}

QString ms(double v) { return QString::asprintf("%.1f ms", v); }

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("soak-count"), QStringLiteral("Locators for the soak (default 200)."),
                      QStringLiteral("n"), QStringLiteral("200")});
    parser.process(app);

    Figures f;
    QStringList waitLines, ignored;
    bool ok = true;
    // &= does not short-circuit, so every benchmark runs even after one fails.
    ok &= run(QStringLiteral("bench_latency"), {}, f, ignored);
    ok &= run(QStringLiteral("bench_wait"), {}, f, waitLines);
    ok &= run(QStringLiteral("bench_startup"), {}, f, ignored);
    ok &= run(QStringLiteral("bench_soak"),
              {QStringLiteral("--count"), parser.value(QStringLiteral("soak-count"))}, f, ignored);

    std::printf("\n| %-44s | %-16s | %-30s | %-30s | %-4s |\n", "figure", "measured", "floor or baseline",
                "goal", "met");
    std::printf("|%s|%s|%s|%s|%s|\n", qPrintable(QString(46, QLatin1Char('-'))),
                qPrintable(QString(18, QLatin1Char('-'))), qPrintable(QString(32, QLatin1Char('-'))),
                qPrintable(QString(32, QLatin1Char('-'))), qPrintable(QString(6, QLatin1Char('-'))));
    const struct
    {
        const char *key;
        const char *name;
    } latencies[] = {
        {"read", "Read latency, click to box (median)"},
        {"write", "Write latency, click to box (median)"},
        {"set_password", "Set password latency, click to box (median)"},
    };
    for (const auto &l : latencies) {
        const QString key = QString::fromLatin1(l.key);
        // A key not reported reads as 0, so a missing measurement fails through measured > 0.
        const double measured = f.value(key + QStringLiteral("_ms"));
        const double floor = f.value(key + QStringLiteral("_floor_ms"));
        const double withPorts = f.value(key + QStringLiteral("_unavoidable_ms"));
        const double goal = f.value(key + QStringLiteral("_goal_ms"));
        // Over as a share of the floor: measured 520, with ports 510 and floor 500 give 2.0%; met
        // compares with bench_latency's own goal.
        row(l.name, ms(measured), QString::asprintf("%.1f ms (+ports %.1f ms)", floor, withPorts),
            qPrintable(QString::asprintf("<= 3%% over +ports: %.1f%%", 100 * (measured - withPorts) / floor)),
            measured > 0 && measured <= goal);
    }
    const double channelCpu = percentOfCore(waitLines, QStringLiteral("queryDevice, one silent port"));
    row("CPU, queryDevice on a silent port (3 s)", QString::asprintf("%.2f %% of a core", channelCpu),
        QStringLiteral("-"), "<= 1% of one core", channelCpu >= 0 && channelCpu <= 1.0);
    // The default of -1 makes a missing figure fail.
    const double windowCpu = f.value(QStringLiteral("window_wait_cpu_percent"), -1);
    row("CPU, the window's Read on a silent port", QString::asprintf("%.2f %% of a core", windowCpu),
        QStringLiteral("-"), "<= 1% of one core", windowCpu >= 0 && windowCpu <= 1.0);
    for (const char *platform : {"offscreen", "xvfb"}) {
        const QString p = QStringLiteral("startup_") + QLatin1String(platform);
        // Only the platforms bench_startup reported get rows: t = 330 and tb = 300 print 1.10x,
        // which is met.
        if (!f.contains(p + QStringLiteral("_window_ms")))
            continue;
        const double t = f.value(p + QStringLiteral("_window_ms")),
                     tb = f.value(p + QStringLiteral("_bare_ms"));
        const double m = f.value(p + QStringLiteral("_window_mib")),
                     mb = f.value(p + QStringLiteral("_bare_mib"));
        row(qPrintable(QStringLiteral("Start-up to first paint, ") + QLatin1String(platform)), ms(t),
            QStringLiteral("bare: ") + ms(tb), qPrintable(QString::asprintf("<= 1.2x bare: %.2fx", t / tb)),
            t <= 1.2 * tb);
        row(qPrintable(QStringLiteral("Peak resident memory, ") + QLatin1String(platform)),
            QString::asprintf("%.1f MiB", m), QString::asprintf("bare: %.1f MiB", mb),
            qPrintable(QString::asprintf("<= 1.2x bare: %.2fx", m / mb)), m <= 1.2 * mb);
    }
    const double perMinute = f.value(QStringLiteral("soak_per_minute"));
    const double floorPerMinute = f.value(QStringLiteral("soak_floor_per_minute"));
    // For example, a floor of 60 and 58.5 measured print 2.5% below; 58.5 ≥ 58.2, so it is met.
    row("Production throughput, locators a minute", QString::asprintf("%.1f", perMinute),
        QString::asprintf("floor %.1f", floorPerMinute),
        qPrintable(QString::asprintf("within 3%% of floor: %.1f%% below",
                                     100 * (floorPerMinute - perMinute) / floorPerMinute)),
        perMinute >= 0.97 * floorPerMinute);
    // Only soak_ok equal to 1 meets this row; the soak's fault also shows in ok through its exit
    // code.
    row("Soak: consecutive MMSIs, flat fds and memory",
        QString::asprintf("%d units", int(f.value(QStringLiteral("soak_units")))),
        QString::asprintf("fds %d->%d, RSS %.1f->%.1f MiB", int(f.value(QStringLiteral("soak_fds_start"))),
                          int(f.value(QStringLiteral("soak_fds_end"))),
                          f.value(QStringLiteral("soak_rss_start_kib")) / 1024,
                          f.value(QStringLiteral("soak_rss_end_kib")) / 1024),
        "none skipped or repeated; flat", f.value(QStringLiteral("soak_ok")) == 1);
    // ok comes from the exit statuses alone; a row showing NO does not change the program's
    // status.
    if (!ok)
        std::printf("\nA benchmark failed to run or found a fault: see its output above.\n");
    return ok ? 0 : 1;
}
