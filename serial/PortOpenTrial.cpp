#include "PortOpenTrial.h"

#include "PortName.h"

#include <QEventLoop>
#include <QMutex>
#include <QMutexLocker>
#include <QSerialPort>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {
// Shared by the waiting caller and the trial thread, which may outlive it.
struct TrialState
{
    QMutex mutex;
    OpenTrial result;
    QEventLoop *waiter = nullptr; // cleared by the caller when it stops waiting
};
} // namespace

bool portOpensWithin(const QString &portName, int timeoutMs)
{
    const OpenTrial trial = tryOpenWithin(portName, timeoutMs);
    return trial.finished && trial.opened;
}

OpenTrial tryOpenWithin(const QString &portName, int timeoutMs)
{
    auto state = std::make_shared<TrialState>();
    QEventLoop loop;
    state->waiter = &loop;

    QThread *trial = QThread::create([state, portName] {
        QSerialPort port(systemPortName(portName));
        OpenTrial result;
        result.finished = true;
        result.opened = port.open(QIODevice::ReadWrite);
        result.error = port.error();
        result.errorString = port.errorString();
        if (result.opened)
            port.close();
        QMutexLocker lock(&state->mutex);
        state->result = result;
        if (state->waiter)
            QMetaObject::invokeMethod(state->waiter, "quit", Qt::QueuedConnection);
    });
    // A stuck trial is never waited for or destroyed while it runs; it
    // deletes itself if it ever ends.
    QObject::connect(trial, &QThread::finished, trial, &QObject::deleteLater);

    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(timeoutMs);
    trial->start();

    for (;;) {
        {
            QMutexLocker lock(&state->mutex);
            if (state->result.finished || !deadline.isActive()) {
                state->waiter = nullptr;
                return state->result;
            }
        }
        if (loop.exec() < 0) { // the application is quitting
            QMutexLocker lock(&state->mutex);
            state->waiter = nullptr;
            return state->result;
        }
    }
}
