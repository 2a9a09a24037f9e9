/*
 * A thread started once waits up to m_graceMs for m_done and calls Ledger::cancelAll() when the
 * time runs out first. The destructor sets m_done under the mutex, wakes the thread and joins it,
 * so no cancel happens once it returns.
 */
#include "StopGrace.h"

#include "Ledger.h"

#include <chrono>

StopGrace::StopGrace(int graceMs)
    : m_graceMs(graceMs)
{ }

StopGrace::~StopGrace()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_done = true;
    }
    m_ended.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void StopGrace::start()
{
    if (m_thread.joinable())
        return;
    m_thread = std::thread([this] {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate makes a spurious wakeup keep waiting; wait_for returns false only on a
        // timeout with m_done still false.
        if (!m_ended.wait_for(lock, std::chrono::milliseconds(m_graceMs), [this] { return m_done; }))
            Ledger::cancelAll();
    });
}
