#pragma once

#include "Ledger.h"

#include <QThread>

#include <functional>
#include <memory>

// The window's ledger connection, on a thread of its own: a database that is
// slow to answer (a shared server far away, a busy disk) never freezes the
// window. The connection is made, used and closed on that thread; each call
// waits for its result in a local event loop, so the window repaints.
class LedgerThread
{
public:
    LedgerThread();
    ~LedgerThread(); // closes the connection on its thread, then ends the thread

    LedgerThread(const LedgerThread &) = delete;
    LedgerThread &operator=(const LedgerThread &) = delete;

    // Opens (or opens again) the ledger for writing; the previous connection
    // is closed first. A failed open leaves no connection.
    LedgerResult open(const LedgerLocation &where, const QString &station);
    bool isOpen() const { return m_open; }
    void close();

    // Runs work on the ledger's thread with the open connection and returns
    // what it returns; CannotOpen when no ledger is open.
    LedgerResult call(const std::function<LedgerResult(Ledger &)> &work);

private:
    LedgerResult run(const std::function<LedgerResult(std::unique_ptr<Ledger> &)> &work);

    QThread m_thread;
    QObject *m_context = nullptr;     // lives on m_thread
    QObject *m_answers = nullptr;     // lives here: the answers from that thread come to it
    std::unique_ptr<Ledger> m_ledger; // touched only on m_thread
    bool m_open = false;
};
