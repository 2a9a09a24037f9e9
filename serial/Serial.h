#pragma once

#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QStringList>

#include <functional>

class QEventLoop;
class QTimer;

// One serial channel to a locator: opens a port with the caller's line
// settings, sends a command given as hex text and collects the reply until
// the line has been quiet for 100 ms. Waiting keeps the event loop running,
// so the window repaints while a locator is asked.
//
// A wait sleeps in a local event loop until the quiet timer, the time-out or
// a port failure ends it: it costs no CPU while the line is silent.
// A port that fails (an unplugged adapter reports ReadError over and over
// while it still looks open) is closed at its first error, the failure is
// reported once through serial_error_report_signal, and the running wait
// ends with the bytes it has. Waits and sends on a closed port return at once.
// The channel owns its port objects: a new openPort deletes the previous one,
// the destructor closes and deletes the current one.
class Serial : public QObject
{
    Q_OBJECT
public:
    static constexpr int kRxBufferSize = 30720;
    static constexpr int kOpenReadBufferSize = 1024;
    static constexpr int kMaxReadChunk = 1024;
    static constexpr int kQuietMs = 100;
    // A command of at most 66 bytes takes under 6 ms on the wire; a write
    // that has not finished within one reply time-out never will, and the
    // wait blocks the event loop, so it is not allowed to last longer.
    static constexpr int kWriteWaitMs = 1000;
    // Windows only: how long an open may take before the port counts as one
    // that cannot be opened (a healthy open takes a few milliseconds).
    static constexpr int kOpenTrialMs = 1000;
    static constexpr int kPumpSliceMs = 100;
    // A reply may stream for at most this long from its first byte. The
    // longest reply of the protocol takes 4 ms on the wire and a full
    // rxBuffer 2.7 s at 115200 baud; a device that keeps talking beyond
    // that is not answering, and the wait ends with what it has.
    static constexpr int kMaxReplyMs = 3000;

    explicit Serial(QObject *parent = nullptr);
    ~Serial() override;

    // Opens the port with these line settings, releasing the previous one.
    // Returns true if successful; otherwise returns false and reports the
    // failure through serial_error_report_signal.
    bool openPort(const QString &portName, int baudRate, QSerialPort::DataBits dataBits,
                  QSerialPort::Parity parity, QSerialPort::StopBits stopBits,
                  QSerialPort::FlowControl flowControl);
    // Clears the reply and sends the bytes of `hex` (spaces dropped). Sends
    // nothing when the port is not open; a failed write gets no reply.
    void sendHex(QString hex);
    // The reply as upper-case hex digit pairs, once the line has been quiet
    // for 100 ms after its first byte; empty text when nothing came within
    // timeoutMs or the port is closed or fails before anything came.
    QString waitReply(int timeoutMs);
    // waitReply(), sending the last command again while nothing comes, for
    // up to `attempts` waits in all; empty text when none was answered.
    QString waitReplyRetry(int timeoutMs, quint8 attempts);
    // What has been received since the last send, as upper-case hex digit
    // pairs; empty text when nothing has.
    QString replyHex() const;

    // True while the current port is open and has reported no failure.
    bool isPortOpen() const;

    // Work the channel's user wants done while a wait has nothing else to
    // do: run at most once per wait, once the line has been idle for idleMs,
    // counted from the wait's start or from the last bytes received. A window
    // paints there, in the quiet period after a reply, so that painting never
    // delays a request or the reading of a reply. Nothing by default.
    void setIdleWork(std::function<void()> work, int idleMs);

    QSerialPort *port = nullptr;
    QTimer *replyTimer = nullptr;
    bool replyDone = false;
    QStringList portNames;
    QString lastCommand;
    char rxBuffer[kRxBufferSize] = {};
    qint32 rxCount = 0;

signals:
    void serial_error_report_signal(QString err);
    void serial_event_report_signal(QString event);

public slots:
    void readMyCom();
    void timerUpDate();

private:
    void releasePort();
    void clearRx();
    void onPortError(QSerialPort *source, QSerialPort::SerialPortError error);

    QTimer *replyCapTimer = nullptr; // ends a reply that streams beyond kMaxReplyMs
    QTimer *idleTimer = nullptr;     // runs idleWork once the line has been idle
    std::function<void()> idleWork;
    QEventLoop *waitLoop = nullptr; // the running wait's loop, quit when replyDone is set
    bool portLost = false;          // the current port failed and was closed: reported once
};
