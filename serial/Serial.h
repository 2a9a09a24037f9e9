#pragma once

#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QStringList>

class QTimer;

// One serial channel to a locator: opens a port with the caller's line
// settings, sends a command given as hex text and collects the reply until
// the line has been quiet for 100 ms. Waiting keeps the event loop running,
// so the window repaints while a locator is asked.
class Serial : public QObject
{
    Q_OBJECT
public:
    static constexpr int kRxBufferSize = 30720;
    static constexpr int kOpenReadBufferSize = 1024;
    static constexpr int kMaxReadChunk = 1024;
    static constexpr int kQuietMs = 100;
    static constexpr int kWriteWaitMs = 5000;
    static constexpr int kPumpSliceMs = 100;

    explicit Serial(QObject *parent = nullptr);
    ~Serial() override;

    bool openPort(const QString &portName, int baudRate, QSerialPort::DataBits dataBits,
                  QSerialPort::Parity parity, QSerialPort::StopBits stopBits,
                  QSerialPort::FlowControl flowControl);
    void sendHex(QString hex);
    QString waitReply(int timeoutMs);
    QString waitReplyRetry(int timeoutMs, quint8 attempts);
    QString replyHex() const;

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
};
