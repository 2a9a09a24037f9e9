#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class SimulatedLocator;

// Small pieces the benchmarks share: process figures from /proc, a box
// closer that costs no time, and a simulated locator that answers as late as
// a real one on a 115200-baud line would.
namespace Bench {

// Wire time of one byte at 115200 baud, 8N1: 10 bits.
constexpr double kByteMs = 10.0 / 115200.0 * 1000.0;
// The protocol's quiet period after the last byte of every reply.
constexpr double kQuietMs = 100.0;

// Request and reply sizes in bytes of the exchanges the window makes.
constexpr int kVerifyBytes = 10 + 3;
constexpr int kReadBytes = 2 + 44;
constexpr int kFrameBytes = 66 + 2;
constexpr int kSetPasswordBytes = 16 + 3;

// The least time one exchange can take: both directions on the wire, then
// the quiet period.
constexpr double exchangeFloorMs(int bytes) { return bytes * kByteMs + kQuietMs; }

// Open files, devices and pipes (/proc/self/fd without the toolkit's
// eventfd wake-ups, which come and go with its pooled threads).
int openFileDescriptors();
// A number from /proc/self/status: statusValue("VmRSS:") in KiB, "Threads:".
qint64 statusValue(const char *key);
double cpuSeconds();       // CPU time of this process
double threadCpuSeconds(); // CPU time of the calling thread
double median(QList<double> values);

// Sends every reply as late as the wire would deliver its last byte: the
// request's and the reply's bytes at 115200 baud, rounded to whole
// milliseconds (a pseudo-terminal itself has no baud rate).
void emulateWireTime(SimulatedLocator &locator);

// Only the simulator's port, and only while it is plugged in.
void listOnly(SimulatedLocator &locator);

// Keeps warnings on stderr but drops the operations' traces and the
// offscreen platform's note on every box, which would bury the figures.
void quietDebugOutput();

// The port search's own traces, time-stamped on a clock of the caller's:
// the steps of every request of an operation. Tracing costs a little, so it
// is switched on only while an instance lives.
class PortTrace
{
public:
    explicit PortTrace(const QElapsedTimer &clock);
    ~PortTrace();
    void clear();

    // Nanoseconds on the clock, one entry per request (the listing, once).
    QList<qint64> listed, opened, sent, replied, closed;

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message);
    QtMessageHandler m_previous;
};

// Closes each message box as soon as it is shown and remembers when that
// was and what it said; nothing polls, so nothing is added to a run.
class BoxCloser : public QObject
{
public:
    BoxCloser();
    ~BoxCloser() override;

    QStringList texts;     // every box's text, in order
    QElapsedTimer clock;   // started by the caller
    qint64 shownAtNs = -1; // clock reading when the last box was shown

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace Bench
