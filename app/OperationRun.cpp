#include "OperationRun.h"

#include "PortSearch.h"
#include "Serial.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QProgressBar>
#include <QSerialPort>
#include <QTimer>

namespace {
constexpr quint8 kAttempts = 3;
// The window paints once the line has been idle this long in a wait: after
// the last bytes of a reply (which streams in a few milliseconds), well
// inside the 100 ms of quiet that end the exchange; or while a locator has
// not begun to answer.
constexpr int kPaintWhenIdleMs = 20;
// A paint held back longer than this is let go anyway: the run is waiting
// on something other than the channel (the ledger of production mode), and
// the window must not look frozen while it does.
constexpr int kPaintHeldAtMostMs = 100;
} // namespace

void showMessage(QWidget *window, const LanguageTexts::MessageText &message)
{
    QMessageBox::about(window, message.title, message.text);
}

void setProgressLater(QProgressBar &bar, int value)
{
    // Re-enabling updates asks for a paint instead of making one.
    bar.setUpdatesEnabled(false);
    bar.setValue(value);
    bar.setUpdatesEnabled(true);
}

OperationRun::OperationRun(QWidget *window, ControlsSwitch setControlsEnabled)
    : m_window(window)
    , m_setControlsEnabled(std::move(setControlsEnabled))
    , m_channel(std::make_unique<Serial>())
{
    // Installed on the application, the filter sees the window's close and
    // the application's quit event alike, and the window's update requests.
    qApp->installEventFilter(this);
    m_holdPaints = true;
    m_channel->setIdleWork([this] { letWindowPaint(); }, kPaintWhenIdleMs);
    m_setControlsEnabled(false);

    m_paintDeadline = new QTimer(this);
    m_paintDeadline->setSingleShot(true);
    m_paintDeadline->setInterval(kPaintHeldAtMostMs);
    connect(m_paintDeadline, &QTimer::timeout, this, &OperationRun::letWindowPaint);

    m_cutter = new QTimer(this);
    m_cutter->setInterval(0);
    connect(m_cutter, &QTimer::timeout, this, &OperationRun::cutWaitShort);
    noticeQuit();
}

OperationRun::~OperationRun() { finish(); }

QString OperationRun::query(const QString &command, const QString &expectedPrefix)
{
    if (isStopped() || !m_channel)
        return kNoDeviceReply;
    m_holdPaints = true; // nothing is painted between here and the request
    const QString reply = m_locatorPort.isEmpty()
        ? queryDevice(*m_channel, command, kAttempts, expectedPrefix, &m_locatorPort)
        : queryPort(*m_channel, m_locatorPort, command, kAttempts, expectedPrefix);
    m_holdPaints = true; // the wait may have let the window paint
    noticeQuit();        // the wait delivered events
    return reply;
}

void OperationRun::report(const LanguageTexts::MessageText &message)
{
    if (isStopped())
        return;
    m_reporting = true;
    letWindowPaint(); // painted once the box is up
    showMessage(m_window, message);
    m_reporting = false;
    m_holdPaints = true;
    noticeQuit(); // the box's loop delivered events
}

bool OperationRun::isStopped() const { return m_closeHeld || m_quitHeld || m_quitting || !m_window; }

void OperationRun::noticeQuit()
{
    // A quit event still in the queue reaches the filter now: entering the
    // probe's loop below would discard it.
    QCoreApplication::sendPostedEvents(qApp, QEvent::Quit);
    if (!m_quitting && !m_closeHeld && !m_quitHeld && applicationQuitting()) {
        m_quitting = true;
        stop();
    }
}

void OperationRun::releaseChannel()
{
    m_cutter->stop();
    // The channel's destructor closes and deletes its port.
    m_channel.reset();
}

void OperationRun::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    releaseChannel();
    qApp->removeEventFilter(this);
    if (m_window)
        m_setControlsEnabled(true);
    letWindowPaint();

    // What was held back happens once this operation's slot has returned.
    if (m_closeHeld && m_window && !m_quitting)
        QMetaObject::invokeMethod(m_window, "close", Qt::QueuedConnection);
    if (m_quitHeld && !m_quitting)
        QMetaObject::invokeMethod(qApp, "quit", Qt::QueuedConnection);
}

bool OperationRun::eventFilter(QObject *watched, QEvent *event)
{
    if (m_holdPaints && watched == m_window && event->type() == QEvent::UpdateRequest) {
        // Sent by a repaint() (the progress bar's) or posted by an update():
        // the dirty regions stay marked, and one request is posted again
        // when the window may paint.
        if (!m_paintPending)
            m_paintDeadline->start();
        m_paintPending = true;
        return true;
    }
    if (!m_finished) {
        if (watched == m_window && event->type() == QEvent::Close) {
            // Closing now would take the window down under the running wait.
            event->ignore();
            m_closeHeld = true;
            stop();
            return true;
        }
        if (watched == qApp && event->type() == QEvent::Quit) {
            m_quitHeld = true;
            stop();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void OperationRun::stop()
{
    cutWaitShort();
    m_cutter->start();
    // A box on screen is closed as if its button had been pressed.
    if (m_reporting) {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->close();
    }
}

void OperationRun::letWindowPaint()
{
    m_holdPaints = false;
    m_paintDeadline->stop();
    if (m_paintPending && m_window)
        QCoreApplication::postEvent(m_window, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
    m_paintPending = false;
}

void OperationRun::cutWaitShort()
{
    if (!m_channel)
        return;
    // A closed port ends the running wait with what it has and keeps the
    // channel from sending again; the timer slot ends the wait at once.
    if (m_channel->port && m_channel->port->isOpen())
        m_channel->port->close();
    m_channel->timerUpDate();
}

bool OperationRun::applicationQuitting()
{
    // After QCoreApplication::quit() every event loop entered returns -1 at
    // once until the main loop has returned; no other public call tells.
    QEventLoop probe;
    QTimer::singleShot(0, &probe, [&probe] { probe.exit(0); });
    return probe.exec() < 0;
}
