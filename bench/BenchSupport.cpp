/*
 * Linux-only helpers for the benchmarks: figures from /proc and POSIX clocks, hooks on the
 * simulated locator and the port lister, and two instruments that work through Qt's process-wide
 * hooks. PortTrace installs a global message handler that reaches its instance through file-scope
 * pointers. A second instance would take those pointers over, and destroying either clears them.
 * BoxCloser filters every event of the application for the whole of its life.
 */
#include "BenchSupport.h"

#include <cstdio>

#include "PortSource.h"
#include "SimulatedLocator.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <time.h>

namespace Bench {

int openFileDescriptors()
{
    int count = 0;
    const QFileInfoList fds = QDir(QStringLiteral("/proc/self/fd"))
                                  .entryInfoList(QDir::NoDotAndDotDot | QDir::System | QDir::Hidden);
    for (const QFileInfo &fd : fds) {
        // Counts entries whose link target lacks "anon_inode:"; any other descriptor counts.
        if (!fd.symLinkTarget().contains(QLatin1String("anon_inode:")))
            ++count;
    }
    return count;
}

qint64 statusValue(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix(key);
    // The first line starting with key gives the first space-separated token after it: "VmRSS:
    // 12345 kB" gives 12345. A missing file or key gives -1.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

double cpuSeconds()
{
    // The result of clock_gettime is not checked; the zeroed timespec makes a failed call read as
    // 0 seconds.
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double median(QList<double> values)
{
    // The list is taken by value, so sorting leaves the caller's untouched; for example, {3, 1, 2,
    // 5} sorts to 1 2 3 5 and gives (2 + 3) / 2 = 2.5.
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const int n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void emulateWireTime(SimulatedLocator &locator)
{
    QObject::connect(
        &locator, &SimulatedLocator::requestReceived, &locator,
        [&locator](const QByteArray &request) {
            // Reply sizes: 25 40 + record for a read, 75 40 for a frame, three
            // bytes for the password requests.
            const int replyBytes = request.size() == 2 ? 44 : request.size() == 66 ? 2 : 3;
            SimFaults faults = locator.faults();
            // For a read: (2 + 44) bytes × about 0.0868 ms = 3.99 ms, rounded to 4 ms. The direct
            // connection runs this inside the emit, in the emitting thread.
            faults.replyDelayMs = int(std::lround((request.size() + replyBytes) * kByteMs));
            locator.setFaults(faults);
        },
        Qt::DirectConnection);
}

void listOnly(SimulatedLocator &locator)
{
    const QString path = locator.devicePath();
    SimulatedLocator *sim = &locator;
    // The pointer and path are captured by value; the locator must outlive the installed lister,
    // which nothing here removes.
    setPortLister([sim, path] { return sim->isPlugged() ? QStringList{path} : QStringList(); });
}

namespace {
PortTrace *g_trace = nullptr;
const QElapsedTimer *g_traceClock = nullptr;
} // namespace

PortTrace::PortTrace(const QElapsedTimer &clock)
{
    g_trace = this;
    g_traceClock = &clock;
    // setFilterRules replaces every rule; the destructor resets them to none, dropping any rules
    // set meanwhile.
    QLoggingCategory::setFilterRules(QStringLiteral("locator.serial.debug=true"));
    m_previous = qInstallMessageHandler(&PortTrace::handle);
}

PortTrace::~PortTrace()
{
    qInstallMessageHandler(m_previous);
    QLoggingCategory::setFilterRules(QString());
    g_trace = nullptr;
    g_traceClock = nullptr;
}

void PortTrace::clear() { listed.clear(), opened.clear(), sent.clear(), replied.clear(), closed.clear(); }

void PortTrace::handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Debug messages of this category are turned into time stamps, and all other messages are
    // dropped here too: none is passed on to m_previous.
    if (type != QtDebugMsg || qstrcmp(context.category, "locator.serial") != 0 || !g_trace)
        return;
    const qint64 ns = g_traceClock->nsecsElapsed();
    // Each kind of entry is sorted by the prefix of its message; any text not matched counts as a
    // port opened.
    if (message.startsWith(QLatin1Char('(')))
        g_trace->listed.append(ns); // the list of names
    else if (message.startsWith(QLatin1String("send")))
        g_trace->sent.append(ns);
    else if (message.startsWith(QLatin1String("reply")))
        g_trace->replied.append(ns);
    else if (message.startsWith(QLatin1String("closed")))
        g_trace->closed.append(ns);
    else
        g_trace->opened.append(ns); // the port opened
}

BoxCloser::BoxCloser() { qApp->installEventFilter(this); }

BoxCloser::~BoxCloser() { qApp->removeEventFilter(this); }

bool BoxCloser::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show) {
        if (auto *box = qobject_cast<QMessageBox *>(watched)) {
            // -1 when the caller has not started the clock.
            shownAtNs = clock.isValid() ? clock.nsecsElapsed() : -1;
            texts.append(box->text());
            // Pressed from the box's own event loop, as soon as it runs.
            QTimer::singleShot(0, box, [box] {
                if (!box->buttons().isEmpty())
                    box->buttons().first()->click();
            });
        }
    }
    // The event is passed on, never consumed: the box still shows.
    return QObject::eventFilter(watched, event);
}

void quietDebugOutput()
{
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        // Debug and info messages, and any text naming propagateSizeHints, are dropped; the
        // handler it replaces is not kept.
        if (type != QtDebugMsg && type != QtInfoMsg && !message.contains(QLatin1String("propagateSizeHints")))
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
}

} // namespace Bench
