#include "LedgerThread.h"

#include <QEventLoop>
#include <QMetaObject>

LedgerThread::LedgerThread()
    : m_context(new QObject)
{
    m_thread.setObjectName(QStringLiteral("ledger"));
    m_context->moveToThread(&m_thread);
    m_thread.start();
}

LedgerThread::~LedgerThread()
{
    QMetaObject::invokeMethod(
        m_context, [this] { m_ledger.reset(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    delete m_context; // its thread has ended
}

LedgerResult LedgerThread::run(const std::function<LedgerResult(std::unique_ptr<Ledger> &)> &work)
{
    LedgerResult result;
    QEventLoop waiting;
    QObject receiver; // lives here: the answer comes back to this thread
    QMetaObject::invokeMethod(
        m_context,
        [&] {
            result = work(m_ledger);
            QMetaObject::invokeMethod(
                &receiver, [&waiting] { waiting.quit(); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    waiting.exec(QEventLoop::ExcludeUserInputEvents);
    return result;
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
