#pragma once

#include "LedgerFault.h"
#include "LedgerLocation.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>

class LedgerWatch;

// Outcomes a unit's row can carry.
namespace UnitStatus {
// Committed before the frame is sent; the outcome is not known (yet). Such
// an MMSI may be on a locator and is never given again.
inline const QString kReserved = QStringLiteral("reserved");
inline const QString kOk = QStringLiteral("ok");                   // written and verified
inline const QString kMismatch = QStringLiteral("mismatch");       // written, read back different
inline const QString kUnverified = QStringLiteral("unverified");   // written, not read back
inline const QString kUnconfirmed = QStringLiteral("unconfirmed"); // sent, not confirmed
inline const QString kNotSent = QStringLiteral("not-sent");        // failed before sending
// Rows without an MMSI: the unit was sent nothing.
inline const QString kWrongPassword = QStringLiteral("wrong-password");
inline const QString kReadFailed = QStringLiteral("read-failed");
inline const QString kRefused = QStringLiteral("refused");
} // namespace UnitStatus

// One row of the ledger.
struct LedgerUnit
{
    QString time;    // when the MMSI was reserved (or the event seen), ISO 8601 UTC
    QString settled; // when the outcome was recorded; empty while reserved
    QString station;
    QString port;
    qint64 mmsi = -1; // -1: no MMSI was used
    QString name;
    int batteryPercent = -1;
    QString status;
    QString fields;    // the record written, as JSON
    QString recordHex; // the 42 record bytes written
    QString note;
};

// What a reservation writes besides the MMSI, made once the MMSI is known.
struct UnitContent
{
    QString name;
    QString fields;
    QString recordHex;
};

// The factory line's ledger: one sequence of MMSIs shared by every process
// and station that uses the same database. Each MMSI is reserved in a
// committed transaction before anything carrying it is sent; MMSIs are
// handed out in order and never twice, and every one has a row.
//
// One object is one database connection and must stay on the thread that
// opened it (cancel() excepted). Every function returns a failed
// LedgerResult, with a message naming the ledger and the database's error,
// when the database refuses.
//
// No call waits for ever: every call ends within the wait limit (30 s), a
// lock held elsewhere, a frozen or vanished server included, with WentAway.
class Ledger
{
public:
    explicit Ledger(const QString &station);
    ~Ledger();
    Ledger(const Ledger &) = delete;
    Ledger &operator=(const Ledger &) = delete;

    // How long one call may wait for the database, before open().
    void setWaitLimit(int ms) { m_waitLimitMs = ms; }
    int waitLimit() const { return m_waitLimitMs; }

    // Callable from any thread, and from a signal handler (it takes no
    // lock): the call this ledger is waiting in on PostgreSQL ends at once
    // with WentAway, and every later call fails so without starting (an
    // SQLite call in progress ends within its 30 s busy time-out). A transaction cut
    // short is rolled back whole; an MMSI whose reservation was cut off is
    // never handed out.
    void cancel();
    // cancel() for every ledger of this process that exists now (a ledger
    // opened later works): for Ctrl+C, which need not know the lines' ones.
    static void cancelAll();

    // Loads the SQLite and PostgreSQL drivers (each once per process), so
    // that a later open needs no library load.
    static void loadDrivers();
    bool cancelled() const;

    // Connects, creates the tables on first use and checks their version.
    // For writing, it also proves that the ledger can be written; a
    // read-only ledger can still be opened for export.
    enum class Access { Write, ReadOnly };
    LedgerResult open(const LedgerLocation &where, Access access = Access::Write);

    // A new ledger takes the range; an existing one must already have it.
    LedgerResult useRange(quint32 first, quint32 last);
    // known is false for a ledger that has no range yet.
    LedgerResult range(quint32 *first, quint32 *last, bool *known);

    // Commits the next free MMSI of the range with status "reserved".
    // RangeUsedUp when none is left.
    LedgerResult reserve(const QString &port, int batteryPercent,
                         const std::function<UnitContent(quint32 mmsi)> &content, quint32 *mmsi);

    // Commits this MMSI with status "reserved", for a line that chooses its
    // MMSIs itself (the window's production mode). MmsiTaken, with its row
    // in *taken, when the ledger has given it before; RangeDiffers when the
    // ledger has a range and the MMSI lies outside it.
    LedgerResult reserveGiven(quint32 mmsi, const QString &port, int batteryPercent,
                              const UnitContent &content, LedgerUnit *taken);

    // Records the outcome of a reserved MMSI.
    LedgerResult settle(quint32 mmsi, const QString &status, const QString &note = QString());

    // Records a unit that was sent nothing and used no MMSI.
    LedgerResult noteUnit(const QString &port, int batteryPercent, const QString &status,
                          const QString &note);

    // The row of an MMSI; found is false when the ledger never gave it.
    LedgerResult find(quint32 mmsi, LedgerUnit *unit, bool *found);

    LedgerResult units(QList<LedgerUnit> *rows);
    LedgerResult statusCounts(QMap<QString, int> *counts);
    // The MMSI the next reservation would take; -1 when the range is used up
    // (or the ledger has no range yet).
    LedgerResult nextFree(qint64 *mmsi);

    // The MMSI a line that hands out MMSIs itself should take next: the
    // next free one of the range, or without a range the one after the
    // highest given; -1 when the range is used up or nothing was given yet.
    LedgerResult nextToOffer(qint64 *mmsi);

    QString station() const { return m_station; }

private:
    friend class LedgerCall;
    // A read-only SQLite file that cannot be opened the usual way.
    LedgerResult openAsItLies(const LedgerLocation &where, bool *copied);
    // What to do about an SQLite file that cannot be opened.
    static QString sqliteOpenHint(const QString &path, bool forWriting, const QString &error);
    LedgerResult connectTo(const LedgerLocation &where, Access access, bool immutable);
    LedgerResult wentAway(const QString &what, const QString &error) const;
    LedgerResult execute(class QSqlQuery &query, const QString &what) const;
    qint64 highestMmsi(class QSqlQuery &query, bool *ok) const;
    // nextFree(), or with withoutRange nextToOffer().
    LedgerResult nextMmsi(qint64 *mmsi, bool withoutRange);
    LedgerResult insertReserved(class QSqlQuery &query, quint32 mmsi, const QString &port, int batteryPercent,
                                const UnitContent &content) const;
    // The station's lines take turns at an SQLite ledger's write lock here;
    // on PostgreSQL the server does it (the lock is empty).
    std::unique_lock<QMutex> writeTurn() const;
    // The write transaction every change of the sequence runs in.
    LedgerResult beginWrite(class QSqlQuery &query) const;
    // Rolls the open transaction back and hands on the result.
    LedgerResult rolledBack(class QSqlQuery &query, const LedgerResult &result) const;
    // The session settings every PostgreSQL connection gets, whatever the server's defaults.
    LedgerResult setUpPostgresSession(Access access);
    void watchSocket();

    QString m_station;
    QString m_connection;
    QString m_name; // for messages
    bool m_postgres = false;
    int m_waitLimitMs;
    int m_callDepth = 0;
    std::unique_ptr<LedgerWatch> m_watch;
    std::unique_ptr<class QTemporaryDir> m_copy; // a read-only ledger's file and log, read here
};
