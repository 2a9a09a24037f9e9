#include "LedgerWatch.h"

#ifdef _WIN32
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

static_assert(std::atomic<std::intptr_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free
                  && std::atomic<unsigned>::is_always_lock_free,
              "cancel() and cancelAll() must not take a lock");

namespace {

// The sockets of the process's connections, for cancelAll(): a fixed table
// of atomics, since a signal handler may neither lock nor allocate. A slot
// holds socket + 1; 0 is free. More connections than slots are still
// bounded by their own watch, and cancel() reaches each.
constexpr int kSlots = 64;
std::atomic<std::intptr_t> g_sockets[kSlots];
std::atomic<unsigned> g_generation{0};

void shutDownSocket(std::intptr_t socket)
{
#ifdef _WIN32
    ::shutdown(SOCKET(socket), SD_BOTH);
#else
    ::shutdown(int(socket), SHUT_RDWR);
#endif
}

} // namespace

LedgerWatch::LedgerWatch()
    : m_generation(g_generation.load())
{ }

LedgerWatch::~LedgerWatch()
{
    setSocket(-1);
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
    // Out of the table before the connection closes and its number is reused.
    if (m_slot >= 0)
        g_sockets[m_slot].store(0);
    m_slot = -1;
    m_socket.store(socket);
    for (int i = 0; socket >= 0 && i < kSlots && m_slot < 0; ++i) {
        std::intptr_t free = 0;
        if (g_sockets[i].compare_exchange_strong(free, socket + 1))
            m_slot = i;
    }
    // Only a connection with a socket needs the thread; SQLite waits are
    // bounded by its own busy time-out.
    if (socket >= 0 && !m_thread.joinable())
        m_thread = std::thread([this] { run(); });
    if (cancelled())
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

void LedgerWatch::cancelAll()
{
    g_generation.fetch_add(1);
    for (std::atomic<std::intptr_t> &slot : g_sockets) {
        const std::intptr_t entry = slot.load();
        if (entry > 0)
            shutDownSocket(entry - 1);
    }
}

bool LedgerWatch::cancelled() const { return m_cancelled.load() || g_generation.load() != m_generation; }

void LedgerWatch::shutDown()
{
    const std::intptr_t socket = m_socket.load();
    if (socket >= 0)
        shutDownSocket(socket);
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
