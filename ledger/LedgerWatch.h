#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

// Bounds a ledger's waits from outside the database connection. A server
// that is frozen (stopped, swapped out, a hung disk) still answers TCP, so
// neither its own time-outs nor keep-alives end a wait for it. While a
// database call is armed, a thread of the watch shuts the connection's socket
// down once the bound has passed: the call fails at once, and the server
// rolls back whatever transaction was open. cancel() does the same from any
// thread, at any time, and keeps every later call from starting; it takes
// no lock, so a signal handler (SIGINT) may call it too. cancelAll() does it
// for every watch of the process that exists at that moment.
class LedgerWatch
{
public:
    LedgerWatch();
    ~LedgerWatch();
    LedgerWatch(const LedgerWatch &) = delete;
    LedgerWatch &operator=(const LedgerWatch &) = delete;

    // The connection's socket; -1 when there is none (SQLite, closed).
    void setSocket(std::intptr_t socket);

    // Shuts the socket down if no disarm() comes within ms.
    void arm(int ms);
    void disarm();
    // True when the last armed bound passed (and the socket was shut down).
    bool expired() const;

    // Thread-safe and async-signal-safe.
    void cancel();
    static void cancelAll();
    bool cancelled() const;

private:
    void run();
    void shutDown();

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::thread m_thread;
    std::atomic<std::intptr_t> m_socket{-1};
    std::atomic<bool> m_cancelled{false};
    unsigned m_generation; // of cancelAll() when this watch was made
    int m_slot = -1;       // where cancelAll() finds the socket
    bool m_armed = false;
    bool m_expired = false;
    bool m_quit = false;
    std::chrono::steady_clock::time_point m_deadline;
};
