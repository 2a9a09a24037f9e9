// bench_startup: start-up to the first painted window and peak resident
// memory of the real window, next to a bare QMainWindow carrying the same
// form (the same widgets from the same generated form code, with the same
// icon) but none of the window's own work (validators, the 256 ship types,
// the texts). Each figure comes from a fresh process; both kinds alternate,
// offscreen and, when Xvfb is installed, under Xvfb with
// QT_XCB_GL_INTEGRATION=none.
//
// Start-up runs from just before the parent starts the child process (the
// clock is CLOCK_MONOTONIC, shared by both) to the end of the first paint of
// the window, so it includes loading the program and its libraries. Peak
// memory is the child's VmHWM at that moment.
//
//   bench_startup [--runs N]     (default 9)

#include "BenchSupport.h"

#include "FormResources.h"
#include "MainWindow.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QMainWindow>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <time.h>

namespace {

qint64 monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Reports once the window's first paint has been handled and flushed.
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(qint64 startNs)
        : m_startNs(startNs)
    { }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, [this] {
                std::printf("%.3f %lld\n", double(monotonicNs() - m_startNs) / 1e6,
                            static_cast<long long>(Bench::statusValue("VmHWM:")));
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    qint64 m_startNs;
    bool m_seen = false;
};

class BareWindow : public QMainWindow
{
public:
    BareWindow()
    {
        initFormResources();
        m_ui.setupUi(this);
    }

private:
    Ui::MainWindow m_ui;
};

int child(int argc, char *argv[], bool real)
{
    const qint64 startNs = qEnvironmentVariable("BENCH_START_NS").toLongLong();
    // As main() does, for both.
    QCoreApplication::addLibraryPath(QStringLiteral("./plugins"));
    QApplication app(argc, argv);
    std::unique_ptr<QMainWindow> window;
    if (real)
        window = std::make_unique<MainWindow>();
    else
        window = std::make_unique<BareWindow>();
    FirstPaint watch(startNs);
    window->installEventFilter(&watch);
    window->show();
    return app.exec();
}

struct Sample
{
    QList<double> ms;
    QList<double> peakMiB;
};

bool runChild(const QString &variant, const QProcessEnvironment &env, Sample &sample)
{
    QProcess process;
    QProcessEnvironment e = env;
    e.insert(QStringLiteral("BENCH_START_NS"), QString::number(monotonicNs()));
    process.setProcessEnvironment(e);
    process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), variant});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return false;
    const QList<QByteArray> fields = process.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 2)
        return false;
    sample.ms.append(fields[0].toDouble());
    sample.peakMiB.append(fields[1].toDouble() / 1024.0);
    return true;
}

// Starts Xvfb on a free display; the display name, or empty.
QString startXvfb(QProcess &xvfb)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty())
        return QString();
    xvfb.start(program,
               {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                QStringLiteral("tcp")});
    if (!xvfb.waitForStarted(5000))
        return QString();
    QByteArray display;
    while (!display.contains('\n') && xvfb.waitForReadyRead(10000))
        display += xvfb.readAllStandardOutput();
    display = display.trimmed();
    return display.isEmpty() ? QString() : QStringLiteral(":") + QString::fromLatin1(display);
}

int parent(int runs)
{
    std::printf("bench_startup: %d fresh processes of each, medians (first paint, peak resident)\n", runs);
    std::printf("%-10s %-17s %12s %14s\n", "platform", "window", "start-up ms", "peak MiB");

    QProcess xvfb;
    struct Platform
    {
        const char *key;
        QProcessEnvironment env;
    };
    QList<Platform> platforms;
    QProcessEnvironment offscreen = QProcessEnvironment::systemEnvironment();
    offscreen.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    platforms.append({"offscreen", offscreen});
    const QString display = startXvfb(xvfb);
    if (!display.isEmpty()) {
        QProcessEnvironment x = QProcessEnvironment::systemEnvironment();
        x.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        x.insert(QStringLiteral("DISPLAY"), display);
        x.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
        platforms.append({"xvfb", x});
    } else {
        std::printf("(Xvfb not available: offscreen only)\n");
    }

    int failures = 0;
    for (const Platform &platform : platforms) {
        Sample bare, real;
        // One of each first, unmeasured: the page cache holds the libraries.
        runChild(QStringLiteral("bare"), platform.env, bare);
        runChild(QStringLiteral("window"), platform.env, real);
        bare = Sample();
        real = Sample();
        for (int run = 0; run < runs; ++run) {
            if (!runChild(QStringLiteral("bare"), platform.env, bare)
                || !runChild(QStringLiteral("window"), platform.env, real))
                ++failures;
        }
        if (bare.ms.isEmpty() || real.ms.isEmpty())
            continue;
        const double bareMs = Bench::median(bare.ms), realMs = Bench::median(real.ms);
        const double bareMiB = Bench::median(bare.peakMiB), realMiB = Bench::median(real.peakMiB);
        std::printf("%-10s %-17s %12.1f %14.1f\n", platform.key, "bare QMainWindow", bareMs, bareMiB);
        std::printf("%-10s %-17s %12.1f %14.1f\n", platform.key, "the window", realMs, realMiB);
        std::printf("%-10s %-17s %11.2fx %13.2fx\n", platform.key, "ratio", realMs / bareMs,
                    realMiB / bareMiB);
        std::printf("= startup_%s_bare_ms %.2f\n= startup_%s_window_ms %.2f\n"
                    "= startup_%s_bare_mib %.2f\n= startup_%s_window_mib %.2f\n",
                    platform.key, bareMs, platform.key, realMs, platform.key, bareMiB, platform.key, realMiB);
        std::fflush(stdout);
    }
    if (xvfb.state() != QProcess::NotRunning) {
        xvfb.terminate();
        if (!xvfb.waitForFinished(5000))
            xvfb.kill();
        xvfb.waitForFinished(5000);
    }
    if (failures)
        std::printf("%d child runs failed\n", failures);
    return failures ? 1 : 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 3 && qstrcmp(argv[1], "--child") == 0)
        return child(argc, argv, qstrcmp(argv[2], "window") == 0);

    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("runs"), QStringLiteral("Processes of each kind (default 9)."),
                      QStringLiteral("n"), QStringLiteral("9")});
    parser.process(app);
    return parent(qMax(1, parser.value(QStringLiteral("runs")).toInt()));
}
