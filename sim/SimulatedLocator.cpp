#include "SimulatedLocator.h"

#include "ConfigFrame.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <QtDebug>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/inotify.h>
#endif

namespace {
// A partial request older than this is noise from an earlier exchange.
constexpr int kStaleRequestMs = 1000;
// Time the program gets to read the first half before a vanishing locator
// closes its end (closing at once would discard what was sent).
constexpr int kVanishAfterMs = 30;
constexpr int kReadChunk = 4096;

bool isFrame(const QByteArray &request)
{
    return request.size() == WireSize::kFrame && request.at(0) == char(0x55);
}

bool isRead(const QByteArray &request) { return request.size() == 2 && request.at(0) == char(0x51); }
} // namespace

SimulatedLocator::SimulatedLocator(QObject *parent)
    : QObject(parent)
{
    m_model.setStoredRecordBytes(recordBytes(freshRecord(0)));
}

SimulatedLocator::~SimulatedLocator() { unplug(); }

bool SimulatedLocator::start()
{
    if (m_master >= 0)
        return true;
    m_master = posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) {
        qWarning("simulated locator: no pseudo-terminal: %s", std::strerror(errno));
        unplug();
        return false;
    }
    char name[128] = {};
    if (ptsname_r(m_master, name, sizeof name) != 0) {
        qWarning("simulated locator: ptsname: %s", std::strerror(errno));
        unplug();
        return false;
    }
    m_devicePath = QString::fromLocal8Bit(name);
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);

    // Our own handle of the device end: without it every close by the
    // program hangs the line up. Raw mode, or bytes echo back and line
    // endings are rewritten.
    m_device = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios tio{};
    if (m_device < 0 || tcgetattr(m_device, &tio) != 0) {
        qWarning("simulated locator: cannot open %s: %s", name, std::strerror(errno));
        unplug();
        return false;
    }
    cfmakeraw(&tio);
    cfsetispeed(&tio, B115200);
    cfsetospeed(&tio, B115200);
    tcsetattr(m_device, TCSANOW, &tio);

    m_readNotifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &SimulatedLocator::onReadable);
    m_writeNotifier = new QSocketNotifier(m_master, QSocketNotifier::Write, this);
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &SimulatedLocator::onWritable);
    m_sinceLastByte.start();
    watchCloses();
    return true;
}

void SimulatedLocator::watchCloses()
{
#ifdef __linux__
    // The kernel reports every close of the device, a killed program's too.
    m_closeWatch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_closeWatch < 0
        || inotify_add_watch(m_closeWatch, QFile::encodeName(m_devicePath).constData(),
                             IN_CLOSE_WRITE | IN_CLOSE_NOWRITE)
            < 0) {
        qWarning("simulated locator: cannot watch %s: %s", qPrintable(m_devicePath), std::strerror(errno));
        return;
    }
    m_closeNotifier = new QSocketNotifier(m_closeWatch, QSocketNotifier::Read, this);
    connect(m_closeNotifier, &QSocketNotifier::activated, this, &SimulatedLocator::onClosed);
#endif
}

void SimulatedLocator::onClosed()
{
    char events[4096];
    while (::read(m_closeWatch, events, sizeof events) > 0) { }
    // A program that held the port exclusively has let it go (or was
    // killed holding it): the next one may open it, as on an adapter whose
    // last handle closed. Only root could open it otherwise.
    if (m_device >= 0)
        ::ioctl(m_device, TIOCNXCL);
}

void SimulatedLocator::unplug()
{
    delete m_closeNotifier;
    m_closeNotifier = nullptr;
    if (m_closeWatch >= 0)
        ::close(m_closeWatch);
    m_closeWatch = -1;
    delete m_readNotifier;
    m_readNotifier = nullptr;
    delete m_writeNotifier;
    m_writeNotifier = nullptr;
    m_outbox.clear();
    if (m_master >= 0)
        ::close(m_master);
    if (m_device >= 0)
        ::close(m_device);
    m_master = -1;
    m_device = -1;
}

void SimulatedLocator::setPassword(const QString &digits)
{
    m_linePassword = digits;
    m_model.setPassword(digits);
}

void SimulatedLocator::setRecord(const ConfigRecord &record)
{
    m_model.setStoredRecordBytes(recordBytes(record));
}

ConfigRecord SimulatedLocator::record() const { return recordFromBytes(m_model.storedRecordBytes()); }

void SimulatedLocator::setStoredRecordBytes(const QByteArray &record)
{
    m_model.setStoredRecordBytes(record);
}

void SimulatedLocator::setFaults(const SimFaults &faults)
{
    m_faults = faults;
    m_model.setFaults(faults);
    m_requestsSeen = 0;
    m_vanishArmed = faults.vanishMidReply;
}

void SimulatedLocator::clearLog()
{
    m_requests.clear();
    m_received.clear();
}

void SimulatedLocator::setLineMode(int absentMs)
{
    m_lineAbsentMs = absentMs;
    m_programmed = false;
    if (absentMs < 0)
        m_present = true;
}

ConfigRecord SimulatedLocator::freshRecord(int arrival)
{
    ConfigRecord record;
    record.txTimer = 4;
    record.vendorNum = quint32(100 - arrival % 50); // battery level in percent
    return record;
}

void SimulatedLocator::onReadable()
{
    char chunk[kReadChunk];
    QByteArray bytes;
    for (;;) {
        const ssize_t got = ::read(m_master, chunk, sizeof chunk);
        if (got > 0) {
            bytes.append(chunk, int(got));
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            // Should not happen while we hold the device end; do not spin on it.
            qWarning("simulated locator: read: %s", std::strerror(errno));
            m_readNotifier->setEnabled(false);
            QTimer::singleShot(100, this, [this] {
                if (m_readNotifier)
                    m_readNotifier->setEnabled(true);
            });
        }
        break;
    }
    if (bytes.isEmpty())
        return;
    if (m_sinceLastByte.restart() > kStaleRequestMs)
        m_framer.reset();
    m_received.append(bytes);
    const QList<QByteArray> requests = m_framer.feed(bytes);
    for (const QByteArray &request : requests) {
        if (m_master < 0)
            break;
        handle(request);
    }
}

void SimulatedLocator::handle(const QByteArray &request)
{
    m_requests.append(request);
    emit requestReceived(request);
    ++m_requestsSeen;
    if (!m_present || m_faults.silent || m_requestsSeen <= m_faults.silentFirst)
        return;
    if (m_programmed && isFrame(request)) {
        // Another write without a read-back in between is meant for the next
        // unit: this one has been taken off.
        leaveLine();
        if (!m_present)
            return;
    }
    const int writesBefore = m_model.writesStored();
    const QByteArray reply = m_model.reply(request);
    if (!reply.isEmpty())
        deliver(reply);
    if (m_lineAbsentMs < 0)
        return;
    if (isFrame(request) && m_model.writesStored() > writesBefore)
        m_programmed = true; // stays on the line for its read-back
    else if (m_programmed && isRead(request))
        leaveLine(); // read back: taken off once its answer is out
}

void SimulatedLocator::leaveLine()
{
    m_programmed = false;
    if (m_lineAbsentMs == 0) {
        // The next unit is on the line at once, in time for this request.
        arrive(true);
        return;
    }
    m_present = false;
    QTimer::singleShot(qMax(0, m_faults.replyDelayMs) + m_lineAbsentMs + qMax(0, m_faults.splitGapMs),
                       Qt::PreciseTimer, this, [this] { arrive(false); });
}

void SimulatedLocator::arrive(bool replacing)
{
    if (m_lineAbsentMs < 0 || (m_present && !replacing))
        return;
    ++m_arrivals;
    m_model.setStoredRecordBytes(recordBytes(freshRecord(m_arrivals)));
    m_model.setPassword(m_linePassword);
    m_present = true;
    emit locatorArrived();
}

void SimulatedLocator::deliver(const QByteArray &reply)
{
    const bool vanish = m_vanishArmed;
    m_vanishArmed = false;
    auto send = [this, reply, vanish] {
        if (vanish) {
            transmit(reply.left(qMax(1, reply.size() / 2)));
            QTimer::singleShot(kVanishAfterMs, Qt::PreciseTimer, this, &SimulatedLocator::unplug);
        } else if (m_faults.splitGapMs >= 0 && reply.size() > 1) {
            const int half = reply.size() / 2;
            transmit(reply.left(half));
            const QByteArray rest = reply.mid(half);
            QTimer::singleShot(m_faults.splitGapMs, Qt::PreciseTimer, this, [this, rest] { transmit(rest); });
        } else {
            transmit(reply);
        }
    };
    if (m_faults.replyDelayMs > 0)
        QTimer::singleShot(m_faults.replyDelayMs, Qt::PreciseTimer, this, send);
    else
        send();
}

void SimulatedLocator::transmit(const QByteArray &bytes)
{
    if (m_master < 0)
        return;
    m_outbox.append(bytes);
    onWritable();
}

void SimulatedLocator::onWritable()
{
    while (!m_outbox.isEmpty() && m_master >= 0) {
        const ssize_t put = ::write(m_master, m_outbox.constData(), size_t(m_outbox.size()));
        if (put > 0) {
            m_outbox.remove(0, int(put));
            continue;
        }
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            m_outbox.clear(); // nothing can take it
        break;
    }
    // Write the rest when the line has room again (a large reply fills the
    // pseudo-terminal's buffer until the program reads).
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(!m_outbox.isEmpty());
}
