#include "LedgerWatch.h"

#ifdef _WIN32
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

static_assert(std::atomic<std::intptr_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "cancel() must not take a lock");

LedgerWatch::LedgerWatch() = default;

LedgerWatch::~LedgerWatch()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void LedgerWatch::setSocket(std::intptr_t socket)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_socket.store(socket);
    // Only a connection with a socket needs the thread; SQLite waits are
    // bounded by its own busy time-out.
    if (socket >= 0 && !m_thread.joinable())
        m_thread = std::thread([this] { run(); });
    if (m_cancelled)
        shutDown();
}

void LedgerWatch::arm(int ms)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_armed = true;
        m_expired = false;
        m_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    }
    m_changed.notify_all();
}

void LedgerWatch::disarm()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_armed = false;
}

bool LedgerWatch::expired() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_expired;
}

void LedgerWatch::cancel()
{
    // Atomics and shutdown() only: safe in a signal handler. The call in
    // progress fails at once; the next one sees the flag and never starts.
    m_cancelled.store(true);
    shutDown();
}

void LedgerWatch::shutDown()
{
    const std::intptr_t socket = m_socket.load();
    if (socket < 0)
        return;
#ifdef _WIN32
    ::shutdown(SOCKET(socket), SD_BOTH);
#else
    ::shutdown(int(socket), SHUT_RDWR);
#endif
}

void LedgerWatch::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_quit) {
        if (!m_armed) {
            m_changed.wait(lock);
            continue;
        }
        const auto deadline = m_deadline;
        if (m_changed.wait_until(lock, deadline) == std::cv_status::timeout && m_armed
            && m_deadline == deadline) {
            m_expired = true;
            m_armed = false;
            shutDown();
        }
    }
}
