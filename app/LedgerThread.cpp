#include "LedgerThread.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

#include <atomic>
#include <memory>

namespace {
constexpr int kTickMs = 20;
}

LedgerThread::LedgerThread()
    : m_context(new QObject)
    , m_answers(new QObject)
{
    m_thread.setObjectName(QStringLiteral("ledger"));
    m_context->moveToThread(&m_thread);
    m_thread.start();
    // The database drivers are loaded here, before any serial port is used:
    // under Wine, a driver's first load on this thread after the window had
    // used a serial port never returned.
    QMetaObject::invokeMethod(
        m_context, [] { Ledger::loadDrivers(); }, Qt::BlockingQueuedConnection);
}

LedgerThread::~LedgerThread()
{
    QMetaObject::invokeMethod(
        m_context, [this] { m_ledger.reset(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    delete m_context; // its thread has ended
    delete m_answers;
}

LedgerResult LedgerThread::run(const std::function<LedgerResult(std::unique_ptr<Ledger> &)> &work)
{
    // Shared with the ledger's thread, which may still hold it after this
    // call has returned; `loop` is touched on this thread only.
    struct PendingCall
    {
        LedgerResult result;
        std::atomic<bool> done{false};
        QEventLoop *loop = nullptr;
    };
    const auto call = std::make_shared<PendingCall>();
    QMetaObject::invokeMethod(
        m_context,
        [this, call, &work] {
            call->result = work(m_ledger);
            call->done = true; // from here on, work may be gone
            QMetaObject::invokeMethod(
                m_answers,
                [call] {
                    if (call->loop)
                        call->loop->quit();
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    // The posted answer ends the wait at once. A nested event loop inside
    // another one (a box inside an operation) may hold posted events back on
    // some platforms, so a timer looks for the answer too: the wait cannot
    // outlast the work by more than one tick.
    QEventLoop waiting;
    call->loop = &waiting;
    QTimer tick;
    tick.setInterval(kTickMs);
    QObject::connect(&tick, &QTimer::timeout, &waiting, [&] {
        if (call->done)
            waiting.quit();
    });
    tick.start();
    if (!call->done)
        waiting.exec(QEventLoop::ExcludeUserInputEvents);
    call->loop = nullptr;
    return call->result;
}

LedgerResult LedgerThread::open(const LedgerLocation &where, const QString &station)
{
    const LedgerResult result = run([&](std::unique_ptr<Ledger> &ledger) {
        ledger = std::make_unique<Ledger>(station);
        const LedgerResult opened = ledger->open(where);
        if (!opened.ok())
            ledger.reset();
        return opened;
    });
    m_open = result.ok();
    return result;
}

void LedgerThread::close()
{
    run([](std::unique_ptr<Ledger> &ledger) {
        ledger.reset();
        return LedgerResult::success();
    });
    m_open = false;
}

LedgerResult LedgerThread::call(const std::function<LedgerResult(Ledger &)> &work)
{
    return run([&](std::unique_ptr<Ledger> &ledger) {
        if (!ledger)
            return LedgerResult::failure(LedgerFault::CannotOpen, QStringLiteral("no ledger is open"));
        return work(*ledger);
    });
}
