#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

// After Ctrl+C the ledger gets a grace to finish what it is doing; then
// every ledger connection of the process is cut, wherever the program waits
// for one: a line reserving an MMSI, or the run's closing summary. The
// grace runs on a thread of its own, so a main thread that waits for a
// frozen server is cut off too. Nothing is cut once the object is gone.
class StopGrace
{
public:
    explicit StopGrace(int graceMs);
    ~StopGrace();
    StopGrace(const StopGrace &) = delete;
    StopGrace &operator=(const StopGrace &) = delete;

    // Starts the grace; later calls change nothing.
    void start();

private:
    const int m_graceMs;
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_done = false;
    std::thread m_thread;
};
