#include "Serial.h"

#include "HexText.h"
#include "PortName.h"
#include "PortOpenTrial.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstring>

namespace {
const QString kInfo = QStringLiteral("[Serial info]:");

// On Windows an open can hang for good inside the serial driver, so it is
// tried on a side thread first and a port that does not open in time counts
// as one that cannot be opened. POSIX opens do not block (QSerialPort opens
// the device non-blocking), so there the trial is skipped.
bool openWillReturn(const QString &portName)
{
#ifdef Q_OS_WIN
    return portOpensWithin(portName, Serial::kOpenTrialMs);
#else
    Q_UNUSED(portName);
    return true;
#endif
}
} // namespace

Serial::Serial(QObject *parent)
    : QObject(parent)
{
    // Precise timers: a coarse 100 ms timer fires as early as 95 ms, and a
    // reply chunk arriving 96 ms after the previous one would split the reply.
    replyTimer = new QTimer(this);
    replyTimer->setTimerType(Qt::PreciseTimer);
    connect(replyTimer, &QTimer::timeout, this, &Serial::timerUpDate);

    replyCapTimer = new QTimer(this);
    replyCapTimer->setTimerType(Qt::PreciseTimer);
    replyCapTimer->setSingleShot(true);
    connect(replyCapTimer, &QTimer::timeout, this, &Serial::timerUpDate);

    idleTimer = new QTimer(this);
    idleTimer->setTimerType(Qt::PreciseTimer);
    idleTimer->setSingleShot(true);
    connect(idleTimer, &QTimer::timeout, this, [this] {
        if (idleWork)
            idleWork();
    });
}

void Serial::setIdleWork(std::function<void()> work, int idleMs)
{
    idleWork = std::move(work);
    idleTimer->setInterval(qMax(idleMs, 0));
}

Serial::~Serial() { releasePort(); }

void Serial::releasePort()
{
    if (!port)
        return;
    disconnect(port, nullptr, this, nullptr);
    if (port->isOpen())
        port->close();
    delete port;
    port = nullptr;
}

void Serial::clearRx()
{
    std::memset(rxBuffer, 0, sizeof rxBuffer);
    rxCount = 0;
}

bool Serial::isPortOpen() const { return port && port->isOpen() && !portLost; }

bool Serial::openPort(const QString &portName, int baudRate, QSerialPort::DataBits dataBits,
                      QSerialPort::Parity parity, QSerialPort::StopBits stopBits,
                      QSerialPort::FlowControl flowControl)
{
    releasePort();
    portLost = false;
    port = new QSerialPort;
    // QSerialPort takes a system name ("ttyUSB0", "COM3") or a full device path.
    port->setPortName(systemPortName(portName));
    port->setBaudRate(baudRate, QSerialPort::AllDirections);
    port->setDataBits(dataBits);
    port->setParity(parity);
    port->setStopBits(stopBits);
    port->setFlowControl(flowControl);
    port->setReadBufferSize(kOpenReadBufferSize);

    if (!openWillReturn(portName) || !port->open(QIODevice::ReadWrite)) {
        emit serial_error_report_signal(kInfo + QStringLiteral("串口 ") + portName
                                        + QStringLiteral(":打开失败!!!"));
        return false;
    }

    // Request-to-send off, then on. Pseudo-terminals and some adapters refuse
    // the ioctl; the locator does not need it, so the result is ignored. The
    // error handler is connected only afterwards, or that refusal would count
    // as a failed port.
    port->setRequestToSend(false);
    port->setRequestToSend(true);
    port->flush();
    port->clearError();
    clearRx();

    connect(port, &QSerialPort::readyRead, this, &Serial::readMyCom, Qt::DirectConnection);
    QSerialPort *opened = port;
    connect(
        port, &QSerialPort::errorOccurred, this,
        [this, opened](QSerialPort::SerialPortError error) { onPortError(opened, error); },
        Qt::DirectConnection);

    // Deliver what is pending (returns at once when nothing is).
    QCoreApplication::processEvents(QEventLoop::AllEvents, kPumpSliceMs);
    return true;
}

void Serial::onPortError(QSerialPort *source, QSerialPort::SerialPortError error)
{
    // A successful open reports NoError; TimeoutError only says a blocking
    // call ran out of time. Neither means the port is unusable.
    if (source != port || error == QSerialPort::NoError || error == QSerialPort::TimeoutError)
        return;
    if (portLost || !port->isOpen())
        return;
    // Close at the first error: a vanished device otherwise reports ReadError
    // hundreds of thousands of times a second while the port looks open.
    // portLost is set first because close() may report again from inside.
    portLost = true;
    const QString reason = port->errorString();
    port->close();
    emit serial_error_report_signal(kInfo + QStringLiteral("串口 ") + port->portName()
                                    + QStringLiteral(":通信中断，已关闭!!! (") + reason + QLatin1Char(')'));
    timerUpDate();
}

void Serial::sendHex(QString hex)
{
    clearRx();
    replyCapTimer->stop();
    hex.remove(QLatin1Char(' '));
    lastCommand = hex;
    const QByteArray bytes = hexTextToBytes(lastCommand);
    if (!isPortOpen())
        return;

    port->flush();
    port->clearError();
    port->clear(QSerialPort::AllDirections);
    port->setReadBufferSize(kRxBufferSize);
    // Neither result is examined: a failed write simply gets no reply.
    port->write(bytes);
    if (isPortOpen())
        port->waitForBytesWritten(kWriteWaitMs);
}

void Serial::readMyCom()
{
    if (!isPortOpen())
        return;
    const bool firstBytes = rxCount == 0;
    // Take everything the port holds, at most kMaxReadChunk bytes a read,
    // straight into rxBuffer: readyRead is not repeated for bytes left behind.
    while (port->bytesAvailable() > 0 && rxCount < kRxBufferSize) {
        const qint64 room = kRxBufferSize - rxCount;
        const qint64 got = port->read(rxBuffer + rxCount, qMin<qint64>(room, kMaxReadChunk));
        if (got <= 0)
            break;
        rxCount += qint32(got);
    }
    if (rxCount >= kRxBufferSize) {
        // Full: no reply of the locator comes near this size, so whatever
        // still arrives is dropped and the wait ends now rather than after
        // the line goes quiet. The next send clears the buffer.
        if (port->bytesAvailable() > 0)
            port->skip(port->bytesAvailable());
        timerUpDate();
        return;
    }
    replyTimer->start(kQuietMs);
    if (idleTimer->isActive())
        idleTimer->start(); // idle counts from the last bytes
    if (firstBytes && waitLoop && !replyCapTimer->isActive())
        replyCapTimer->start(kMaxReplyMs);
}

void Serial::timerUpDate()
{
    replyTimer->stop();
    replyCapTimer->stop();
    idleTimer->stop();
    replyDone = true;
    if (waitLoop)
        waitLoop->quit();
}

QString Serial::waitReply(int timeoutMs)
{
    replyDone = false;
    replyCapTimer->stop();
    if (!isPortOpen()) {
        // Nothing can arrive any more: hand over what came before.
        replyTimer->stop();
        replyDone = true;
        return replyHex();
    }
    if (rxCount > 0) {
        // The reply began before the wait did (bytes are delivered while the
        // command is written): only the quiet period is left to wait for.
        replyTimer->start(kQuietMs);
        replyCapTimer->start(kMaxReplyMs);
    } else {
        replyTimer->start(qMax(timeoutMs, 0));
    }
    if (idleWork)
        idleTimer->start();

    // A local loop sleeps until an event comes; port data, the timers and
    // the window's own events are delivered inside it. timerUpDate quits it.
    // A wait started from inside another (nothing does so today) ends the
    // outer one too, so that neither can be left waiting for a quit.
    QEventLoop loop;
    QEventLoop *outer = waitLoop;
    waitLoop = &loop;
    while (!replyDone) {
        if (loop.exec() < 0) {
            // The application is quitting: every loop now returns at once,
            // so waiting on would spin. End the wait with what has come.
            replyTimer->stop();
            replyCapTimer->stop();
            idleTimer->stop();
            replyDone = true;
        }
    }
    waitLoop = outer;
    if (outer)
        outer->quit();
    return replyHex();
}

QString Serial::waitReplyRetry(int timeoutMs, quint8 attempts)
{
    QString reply = waitReply(timeoutMs);
    int waits = 1;
    // Only a silent locator is asked again; a port that failed is not.
    while (reply.isEmpty() && waits < attempts && isPortOpen()) {
        sendHex(lastCommand);
        reply = waitReply(timeoutMs);
        ++waits;
    }
    return reply;
}

QString Serial::replyHex() const
{
    return QString::fromLatin1(QByteArray::fromRawData(rxBuffer, rxCount).toHex().toUpper());
}
