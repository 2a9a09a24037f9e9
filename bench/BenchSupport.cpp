#include "BenchSupport.h"

#include <cstdio>

#include "PortSource.h"
#include "SimulatedLocator.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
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
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

double cpuSeconds()
{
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
            faults.replyDelayMs = int(std::lround((request.size() + replyBytes) * kByteMs));
            locator.setFaults(faults);
        },
        Qt::DirectConnection);
}

void listOnly(SimulatedLocator &locator)
{
    const QString path = locator.devicePath();
    SimulatedLocator *sim = &locator;
    setPortLister([sim, path] { return sim->isPlugged() ? QStringList{path} : QStringList(); });
}

BoxCloser::BoxCloser() { qApp->installEventFilter(this); }

BoxCloser::~BoxCloser() { qApp->removeEventFilter(this); }

bool BoxCloser::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show) {
        if (auto *box = qobject_cast<QMessageBox *>(watched)) {
            shownAtNs = clock.isValid() ? clock.nsecsElapsed() : -1;
            texts.append(box->text());
            // Pressed from the box's own event loop, as soon as it runs.
            QTimer::singleShot(0, box, [box] {
                if (!box->buttons().isEmpty())
                    box->buttons().first()->click();
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

void quietDebugOutput()
{
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtDebugMsg && type != QtInfoMsg && !message.contains(QLatin1String("propagateSizeHints")))
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
}

} // namespace Bench
