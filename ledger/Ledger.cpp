/*
 * Keeps the MMSI ledger in SQLite or PostgreSQL through one Qt SQL connection per Ledger, each
 * under its own name. open() chooses the driver and session settings through connectTo(), and for
 * a read-only SQLite file that cannot be opened normally it falls back to openAsItLies(). Every
 * public call runs inside a LedgerCall, which arms the watch only for the outermost call and
 * refuses to start once the run is cancelled. Writers first take writeTurn() and then a database
 * transaction, so reserve() and reserveGiven() hand out each MMSI once before settle() records its
 * outcome. Every failure comes back as a LedgerResult whose message names the ledger.
 */
#include "Ledger.h"

#include "LedgerBusy.h"
#include "LedgerSchema.h"
#include "LedgerTransaction.h"
#include "LedgerWatch.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QFileInfo>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariant>

#ifdef LOCATOR_LEDGER_LIBPQ
#include <libpq-fe.h>
#endif

namespace {

// The lines of one station take turns at the SQLite write lock here rather
// than in SQLite's busy handler, which sleeps in steps of up to 100 ms.
QMutex &sqliteWrites()
{
    // A function-local static, so every Ledger in the process shares this one mutex whatever
    // station it serves.
    static QMutex mutex;
    return mutex;
}

QString newConnectionName()
{
    // Relaxed ordering is enough because only the uniqueness of the number matters: each Ledger
    // gets its own Qt connection name, and two Ledgers never share or remove each other's
    // connection.
    static QAtomicInt counter;
    return QStringLiteral("ledger-%1").arg(counter.fetchAndAddRelaxed(1));
}

QString now() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

// A null QString becomes a typed null, so the column gets SQL NULL; an empty but non-null string
// is stored as empty text.
QVariant nullable(const QString &text) { return text.isNull() ? QVariant(QVariant::String) : QVariant(text); }

// Any negative percent means unknown and is stored as NULL; unitFrom() turns that NULL back into
// -1.
QVariant battery(int percent) { return percent < 0 ? QVariant(QVariant::Int) : QVariant(percent); }

// Server settings of every PostgreSQL session, as fractions of the wait
// limit: the server's own time-outs end a lock wait or a slow statement
// with its own message before the watch cuts the connection, and a station
// frozen inside a transaction loses it (and its lock on the range) before
// the others give up waiting for it.
int lockTimeoutMs(int limitMs) { return limitMs * 3 / 4; }
// With a wait limit of 8000 ms, lock and statement time-outs are 6000 ms and the
// idle-in-transaction limit is 4000 ms, both below the limit at which the watch fires.
int idleInTransactionMs(int limitMs) { return limitMs / 2; }

// TCP keep-alives find a vanished server or network; the URL's own options,
// which come after these, win.
const QString kConnectDefaults = QStringLiteral(
    "connect_timeout=10 keepalives=1 keepalives_idle=10 keepalives_interval=5 keepalives_count=3 "
    "tcp_user_timeout=30000");

} // namespace

// One public call of a Ledger: the watch bounds the outermost one.
class LedgerCall
{
public:
    // m_callDepth counts nested calls: useRange() calls range(), and reserveGiven() calls range()
    // and find(). Only the outermost call arms the watch, so the inner calls neither restart its
    // time nor disarm it early.
    explicit LedgerCall(Ledger &ledger)
        : m_ledger(ledger)
    {
        if (m_ledger.m_callDepth++ == 0)
            m_ledger.m_watch->arm(m_ledger.m_waitLimitMs);
    }
    ~LedgerCall()
    {
        // Disarming happens only when the outermost call ends, whichever return path it takes.
        if (--m_ledger.m_callDepth == 0)
            m_ledger.m_watch->disarm();
    }
    LedgerCall(const LedgerCall &) = delete;
    LedgerCall &operator=(const LedgerCall &) = delete;

    // Cancelled before it began: nothing is sent.
    bool refused() const { return m_ledger.m_watch->cancelled(); }
    // Because the watch is cancelled, wentAway() reports that the run was stopped, whatever the
    // error text.
    LedgerResult refusal() const { return m_ledger.wentAway(QStringLiteral("was left"), QString()); }

private:
    Ledger &m_ledger;
};

// The connection itself is made later by open(); until then the database handle under m_connection
// does not exist.
Ledger::Ledger(const QString &station)
    : m_station(station)
    , m_connection(newConnectionName())
    , m_waitLimitMs(kBusyTimeoutMs)
    , m_watch(std::make_unique<LedgerWatch>())
{ }

void Ledger::cancel() { m_watch->cancel(); }

void Ledger::cancelAll() { LedgerWatch::cancelAll(); }

bool Ledger::cancelled() const { return m_watch->cancelled(); }

Ledger::~Ledger()
{
    // The watch drops the socket before the connection closes, so it never refers to a closed
    // descriptor.
    m_watch->setSocket(-1);
    {
        // The handle lives in its own scope so it is released before removeDatabase(), which
        // expects no QSqlDatabase copy of the connection to remain.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

LedgerResult Ledger::open(const LedgerLocation &where, Access access)
{
    LedgerCall call(*this);
    if (call.refused())
        return call.refusal();
    // Only the SQLite path is checked here; a PostgreSQL location goes straight to connectTo().
    if (where.kind == LedgerLocation::Kind::SqliteFile) {
        // Opening a pipe would wait for a writer for ever, a device may do
        // anything: only a file (or a name for a new one) is tried.
        const QFileInfo file(where.path);
        if (file.exists() && !file.isFile()) {
            return LedgerResult::failure(
                LedgerFault::CannotOpen,
                QStringLiteral("cannot open the ledger %1: it is not a file but %2; give the path of an "
                               "SQLite file (or of a new one)")
                    .arg(where.path,
                         file.isDir() ? QStringLiteral("a folder")
                                      : QStringLiteral("a pipe, socket or device")));
        }
    }
    LedgerResult result = connectTo(where, access, false);
    // m_postgres is set by connectTo(), so this branch applies only to SQLite locations.
    if (result.fault == LedgerFault::CannotOpen && !m_postgres) {
        // A read-only open of an existing file gets a second try through openAsItLies(). Its
        // result is returned when it worked, or when it took the copying path, whose own message
        // is more specific than the hint.
        if (access == Access::ReadOnly && QFileInfo(where.path).isFile()) {
            bool copied = false;
            const LedgerResult lying = openAsItLies(where, &copied);
            if (lying.ok() || copied)
                return lying;
        }
        // The hint begins with "; " and is appended to the driver's error text, for example
        // "cannot open the ledger X: ...; there is no such file".
        result.message += sqliteOpenHint(where.path, access == Access::Write, result.message);
    }
    return result;
}

QString Ledger::sqliteOpenHint(const QString &path, bool forWriting, const QString &error)
{
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    // Order matters: the error text is tested before the file system, so a locked or non-database
    // file is not blamed on permissions. Among the file-system checks the first match wins, moving
    // from the missing folder to the missing file, then to write permission on the file and
    // finally on the folder.
    if (error.contains(QLatin1String("not a production ledger")))
        return QString(); // says it all
    if (error.contains(QLatin1String("not a database")))
        return QStringLiteral("; it is not an SQLite database (or is damaged): check the --ledger path");
    if (error.contains(QLatin1String("locked")) || error.contains(QLatin1String("busy")))
        return QStringLiteral("; another program kept it locked for %1 s: let it finish, or stop it")
            .arg(kBusyTimeoutMs / 1000);
    if (!folder.exists())
        return QStringLiteral("; its folder %1 does not exist").arg(folder.filePath());
    if (!file.exists())
        return forWriting ? QStringLiteral("; this user may not create a file in %1").arg(folder.filePath())
                          : QStringLiteral("; there is no such file");
    if (forWriting && !file.isWritable())
        return QStringLiteral("; the file is read-only for this user (or on a read-only disk)");
    if (!folder.isWritable())
        return QStringLiteral("; its folder %1 is read-only for this user (or on a read-only disk), and "
                              "SQLite keeps its log beside the file: use a folder this user may write")
            .arg(folder.filePath());
    return QStringLiteral("; check that this user may read and write it and its folder");
}

LedgerResult Ledger::openAsItLies(const LedgerLocation &where, bool *copied)
{
    // Reading needs the write-ahead log's shared index (-shm) beside the
    // file; a folder nobody may write (a read-only disk, another user's)
    // has none after a killed run, and none can be made there.
    const QFileInfo log(where.path + QStringLiteral("-wal"));
    // A missing or empty -wal file means the main file is complete. It is opened with immutable=1,
    // which needs neither a lock nor an -shm file.
    if (!log.exists() || log.size() == 0) {
        // Every committed row is in the file itself: read it as it lies.
        return connectTo(where, Access::ReadOnly, true);
    }
    // The log holds committed rows the file does not. Without its index
    // SQLite would read the file alone and silently leave them out, so the
    // pair is read from a copy in a folder of our own, where the log is
    // replayed as on any open. Nobody writes a ledger that has no index.
    *copied = true;
    // The temporary folder is kept in m_copy so the copy lives as long as this Ledger; reset() on
    // failure removes it at once.
    m_copy = std::make_unique<QTemporaryDir>();
    const QString copy = m_copy->isValid() ? m_copy->filePath(QStringLiteral("ledger.sqlite")) : QString();
    // The file and its log are copied under the same base name, so SQLite finds the log beside the
    // copy and replays it when the copy is opened.
    if (copy.isEmpty() || !QFile::copy(where.path, copy)
        || !QFile::copy(log.filePath(), copy + QStringLiteral("-wal"))) {
        m_copy.reset();
        return LedgerResult::failure(
            LedgerFault::CannotOpen,
            QStringLiteral("cannot read the ledger %1: its write-ahead log %2 holds rows that are not yet "
                           "in the file, and neither can its index be made beside it nor a copy of both "
                           "in the temporary folder; copy %1 and %2 to a folder this user may write and "
                           "read them there")
                .arg(where.path, log.filePath()));
    }
    LedgerLocation fromCopy = where;
    fromCopy.path = copy;
    LedgerResult result = connectTo(fromCopy, Access::ReadOnly, false);
    // connectTo() set m_name from the copy's path; it is set back to the real ledger's name.
    m_name = where.displayName(); // messages name the ledger, not the copy
    if (!result.ok())
        result.message.replace(copy, where.path);
    return result;
}

LedgerResult Ledger::connectTo(const LedgerLocation &where, Access access, bool immutable)
{
    // Calling this again replaces any earlier connection of this Ledger. The socket is dropped and
    // the old connection closed and removed before a new one is added under the same name.
    m_watch->setSocket(-1);
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
    m_name = where.displayName();
    m_postgres = where.kind == LedgerLocation::Kind::Postgres;
    const QString driver = m_postgres ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE");
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        return LedgerResult::failure(
            LedgerFault::CannotOpen,
            QStringLiteral("cannot open the ledger %1: this build has no %2 database driver%3")
                .arg(m_name, m_postgres ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite"),
                     m_postgres ? QStringLiteral(" (its plug-in sqldrivers/qsqlpsql is missing: on Debian "
                                                 "install libqt5sql5-psql; on Windows keep the folder "
                                                 "sqldrivers beside the program)")
                                : QString()));
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(driver, m_connection);
    if (m_postgres) {
        // What the URL leaves out the client library finds its own way:
        // PGPASSWORD, the password file, the service file, PG* variables.
        db.setHostName(where.host);
        db.setPort(where.port);
        db.setUserName(where.user);
        db.setPassword(where.password);
        db.setDatabaseName(where.database);
        // The defaults come first and the URL's own options after them. trimmed() removes the
        // trailing space left when the URL has no options.
        db.setConnectOptions((kConnectDefaults + QLatin1Char(' ') + where.connectOptions()).trimmed());
    } else if (immutable) {
        // immutable=1 is an SQLite URI parameter, which Qt's driver passes on only with
        // QSQLITE_OPEN_URI. It tells SQLite the file cannot change, so it takes no locks and wants
        // no -shm.
        db.setDatabaseName(QUrl::fromLocalFile(where.path).toString() + QStringLiteral("?immutable=1"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY"));
    } else {
        db.setDatabaseName(where.path);
        // With a busy limit of kBusyTimeoutMs, ReadOnly adds ";QSQLITE_OPEN_READONLY" to the
        // options; Write leaves it out.
        db.setConnectOptions(
            QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1%2")
                .arg(kBusyTimeoutMs)
                .arg(access == Access::ReadOnly ? QStringLiteral(";QSQLITE_OPEN_READONLY") : QString()));
    }
    if (!db.open()) {
        return LedgerResult::failure(
            LedgerFault::CannotOpen,
            QStringLiteral("cannot open the ledger %1: %2").arg(m_name, db.lastError().text().trimmed()));
    }
    if (m_postgres) {
        // The socket is handed to the watch as soon as the connection exists, before any session
        // statement that could hang.
        watchSocket();
        const LedgerResult session = setUpPostgresSession(access);
        if (!session.ok())
            return session;
    }
    if (!m_postgres && access == Access::Write) {
        // Every commit reaches the disk before the frame is sent, and the
        // write-ahead log survives a power loss in the middle of one; it
        // needs one flush per commit where a rollback journal needs several.
        QSqlQuery pragma(db);
        // The journal-mode switch needs a write lock and so may meet a busy database, hence
        // execWhileBusy(); synchronous=FULL is a setting of this connection alone.
        if (!execWhileBusy(pragma, QStringLiteral("PRAGMA journal_mode=WAL"))
            || !pragma.exec(QStringLiteral("PRAGMA synchronous=FULL"))) {
            return LedgerResult::failure(LedgerFault::CannotOpen,
                                         QStringLiteral("cannot open the ledger %1: %2")
                                             .arg(m_name, pragma.lastError().text().trimmed()));
        }
    }
    // The schema is checked, and created when writing, only after the session is set up. A schema
    // error gets the ledger's name put in front of it.
    LedgerResult result = prepareLedgerSchema(db, m_postgres, access == Access::Write);
    if (!result.ok())
        result.message = QStringLiteral("ledger %1: %2").arg(m_name, result.message);
    return result;
}

void Ledger::watchSocket()
{
#ifdef LOCATOR_LEDGER_LIBPQ
    // The Qt driver's handle is a QVariant holding a PGconn pointer only for the PostgreSQL
    // driver. Its type name is checked before the cast, and a null pointer gives the watch no
    // socket.
    const QVariant handle = QSqlDatabase::database(m_connection, false).driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "PGconn*") == 0) {
        if (PGconn *connection = *static_cast<PGconn *const *>(handle.data()))
            m_watch->setSocket(PQsocket(connection));
    }
#endif
}

LedgerResult Ledger::setUpPostgresSession(Access access)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    auto refused = [&](const QString &why) {
        return LedgerResult::failure(LedgerFault::CannotOpen,
                                     QStringLiteral("cannot use the ledger %1: %2").arg(m_name, why));
    };
    auto failed = [&] { return refused(query.lastError().text().trimmed()); };
    // fsync is read on every open but refused only for Write, so a reader can still look at a
    // ledger on such a server.
    if (!query.exec(QStringLiteral("SHOW fsync")) || !query.next())
        return failed();
    if (access == Access::Write && query.value(0).toString() == QLatin1String("off")) {
        return refused(QStringLiteral("its server runs with fsync = off, so a crash of the server can "
                                      "lose MMSIs already on locators; turn fsync on"));
    }
    // A reservation must be on the server's disk before its frame is sent,
    // whatever the server's or the database's default: with synchronous
    // commits off, a server crash loses the last reservations and their
    // MMSIs are handed out again. remote_apply is stronger still and kept.
    if (!query.exec(QStringLiteral("SHOW synchronous_commit")) || !query.next())
        return failed();
    // synchronous_commit is set to on for every value except remote_apply, so weaker settings such
    // as off, local or remote_write are raised.
    if (query.value(0).toString() != QLatin1String("remote_apply")
        && !query.exec(QStringLiteral("SET synchronous_commit = on")))
        return failed();
    // All three bounds come from m_waitLimitMs; statement_timeout uses the same fraction as
    // lock_timeout.
    const QStringList bounds{
        QStringLiteral("SET lock_timeout = %1").arg(lockTimeoutMs(m_waitLimitMs)),
        QStringLiteral("SET statement_timeout = %1").arg(lockTimeoutMs(m_waitLimitMs)),
        QStringLiteral("SET idle_in_transaction_session_timeout = %1")
            .arg(idleInTransactionMs(m_waitLimitMs)),
    };
    for (const QString &statement : bounds) {
        if (!query.exec(statement))
            return failed();
    }
    return LedgerResult::success();
}

LedgerResult Ledger::wentAway(const QString &what, const QString &error) const
{
    // The database's own text is the default. A cancelled watch takes precedence over an expired
    // one, and either replaces that text.
    QString why = error.trimmed();
    // The database's own text says only that the connection broke.
    if (m_watch->cancelled())
        why = QStringLiteral("the run was stopped while it waited for the database");
    else if (m_watch->expired())
        why = QStringLiteral("no answer within %1 s (is the database server frozen, or the network down?)")
                  .arg(m_waitLimitMs / 1000.0);
    // Messages read "the ledger NAME WHAT: WHY", for example "the ledger X cannot be read: no
    // answer within 8 s ...".
    return LedgerResult::failure(LedgerFault::WentAway,
                                 QStringLiteral("the ledger %1 %2: %3").arg(m_name, what, why));
}

LedgerResult Ledger::execute(QSqlQuery &query, const QString &what) const
{
    // The query must already be prepared and bound; any failure is reported as a lost connection
    // through wentAway().
    if (query.exec())
        return LedgerResult::success();
    return wentAway(what, query.lastError().text());
}

LedgerResult Ledger::range(quint32 *first, quint32 *last, bool *known)
{
    LedgerCall call(*this);
    if (call.refused())
        return call.refusal();
    // Runs on the same connection, so inside useRange() or reserveGiven() it reads within their
    // open transaction.
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(
        QStringLiteral("SELECT key, value FROM ledger_meta WHERE key IN ('first_mmsi', 'last_mmsi')"));
    const LedgerResult result = execute(query, QStringLiteral("cannot be read"));
    if (!result.ok())
        return result;
    int seen = 0;
    // The WHERE clause admits only the two keys, so any row that is not first_mmsi is last_mmsi.
    // seen counts rows, and only when both are present is the range known; otherwise *first and
    // *last may be left unchanged.
    while (query.next()) {
        const quint32 value = query.value(1).toUInt();
        if (query.value(0).toString() == QLatin1String("first_mmsi"))
            *first = value;
        else
            *last = value;
        ++seen;
    }
    *known = seen == 2;
    return LedgerResult::success();
}

LedgerResult Ledger::useRange(quint32 first, quint32 last)
{
    LedgerCall call(*this);
    if (call.refused())
        return call.refusal();
    // The SQLite mutex is held until this method returns, covering both the transaction and its
    // rollback.
    const auto turn = writeTurn();
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery query(db);
    LedgerResult result = beginWrite(query);
    if (!result.ok())
        return result;
    if (m_postgres && !query.exec(rangeLockStatement()))
        return rolledBack(query, wentAway(QStringLiteral("cannot be locked"), query.lastError().text()));
    quint32 storedFirst = 0, storedLast = 0;
    bool known = false;
    result = range(&storedFirst, &storedLast, &known);
    if (!result.ok())
        return rolledBack(query, result);
    // A stored range that matches means nothing needs writing: the transaction is rolled back and
    // the call succeeds.
    if (known) {
        if (storedFirst != first || storedLast != last) {
            return rolledBack(
                query,
                LedgerResult::failure(
                    LedgerFault::RangeDiffers,
                    QStringLiteral("the ledger %1 holds the range %2 to %3, not %4 to %5: give its "
                                   "--first-mmsi %2 (and --last-mmsi %3) to go on with it, or start a "
                                   "new range with a new --ledger")
                        .arg(m_name)
                        .arg(storedFirst)
                        .arg(storedLast)
                        .arg(first)
                        .arg(last)));
        }
        return rolledBack(query, LedgerResult::success());
    }
    query.prepare(
        QStringLiteral("INSERT INTO ledger_meta (key, value) VALUES ('first_mmsi', ?), ('last_mmsi', ?)"));
    // Range bounds are stored as decimal text; range() and reserve() read them back as numbers.
    query.addBindValue(QString::number(first));
    query.addBindValue(QString::number(last));
    result = execute(query, QStringLiteral("cannot be written"));
    if (!result.ok())
        return rolledBack(query, result);
    if (!query.exec(QStringLiteral("COMMIT")))
        return rolledBack(query, wentAway(QStringLiteral("cannot be written"), query.lastError().text()));
    return LedgerResult::success();
}

std::unique_lock<QMutex> Ledger::writeTurn() const
{
    // For PostgreSQL an empty lock is returned, since the database's row locks order the writers;
    // for SQLite, every writer in the process waits on the shared mutex.
    return m_postgres ? std::unique_lock<QMutex>() : std::unique_lock<QMutex>(sqliteWrites());
}

LedgerResult Ledger::beginWrite(QSqlQuery &query) const
{
    // The second argument of beginStatement asks for a writing transaction, which SQLite takes as
    // BEGIN IMMEDIATE according to the comment in reserve().
    if (execWhileBusy(query, beginStatement(m_postgres, true)))
        return LedgerResult::success();
    return wentAway(QStringLiteral("cannot be written"), query.lastError().text());
}

LedgerResult Ledger::rolledBack(QSqlQuery &query, const LedgerResult &result) const
{
    // The original result is returned unchanged, so the caller sees the reason and not the
    // rollback's own outcome.
    rollBack(query, QSqlDatabase::database(m_connection, false));
    return result;
}

qint64 Ledger::highestMmsi(QSqlQuery &query, bool *ok) const
{
    *ok = query.exec(QStringLiteral("SELECT MAX(mmsi) FROM units"));
    // An empty units table gives a NULL MAX and so -1, which makes highest + 1 equal 0 in the
    // callers. That is also -1 when the query fails, but then *ok is false.
    if (!*ok || !query.next() || query.value(0).isNull())
        return -1;
    return query.value(0).toLongLong();
}

LedgerResult Ledger::reserve(const QString &port, int batteryPercent,
                             const std::function<UnitContent(quint32)> &content, quint32 *mmsi)
{
    LedgerCall call(*this);
    if (call.refused())
        return call.refusal();
    const auto turn = writeTurn();
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery query(db);
    // One reservation at a time across every process on the ledger: SQLite
    // takes its write lock at BEGIN IMMEDIATE, PostgreSQL locks the range row.
    LedgerResult result = beginWrite(query);
    if (!result.ok())
        return result;
    if (!query.exec(QStringLiteral("SELECT value FROM ledger_meta WHERE key = 'last_mmsi'")
                    + (m_postgres ? QStringLiteral(" FOR UPDATE") : QString()))
        || !query.next()) {
        return rolledBack(query, wentAway(QStringLiteral("cannot be read"), query.lastError().text()));
    }
    // In PostgreSQL, FOR UPDATE locks the last_mmsi row until COMMIT or rollback. reserveGiven()
    // locks the same row, so the two never choose MMSIs at once.
    const qint64 last = query.value(0).toLongLong();
    if (!query.exec(QStringLiteral("SELECT value FROM ledger_meta WHERE key = 'first_mmsi'"))
        || !query.next())
        return rolledBack(query, wentAway(QStringLiteral("cannot be read"), query.lastError().text()));
    const qint64 first = query.value(0).toLongLong();
    bool ok = false;
    // The highest MMSI counts every row, including ones given outside the sequence by
    // reserveGiven().
    const qint64 highest = highestMmsi(query, &ok);
    if (!ok)
        return rolledBack(query, wentAway(QStringLiteral("cannot be read"), query.lastError().text()));
    // With range 100 to 199: an empty table gives max(100, 0) = 100, a highest of 149 gives 150,
    // and a highest of 199 gives 200, which is past 199 and so is refused below.
    const qint64 next = qMax(first, highest + 1);
    if (next > last) {
        return rolledBack(
            query,
            LedgerResult::failure(
                LedgerFault::RangeUsedUp,
                QStringLiteral("the MMSI range of the ledger %1 is used up: %2 was its last MMSI; start a "
                               "new range with --first-mmsi and a new --ledger")
                    .arg(m_name)
                    .arg(last)));
    }
    // content() is called with the chosen MMSI while the transaction still holds the lock, so the
    // stored fields match the number reserved.
    result = insertReserved(query, quint32(next), port, batteryPercent, content(quint32(next)));
    if (!result.ok())
        return rolledBack(query, result);
    *mmsi = quint32(next);
    return LedgerResult::success();
}

LedgerResult Ledger::insertReserved(QSqlQuery &query, quint32 mmsi, const QString &port, int batteryPercent,
                                    const UnitContent &unit) const
{
    // The row is written with status kReserved and no settled time; settle() fills these in later.
    query.prepare(QStringLiteral("INSERT INTO units (time, station, port, mmsi, name, battery_percent, "
                                 "status, fields, record_hex) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    query.addBindValue(now());
    query.addBindValue(m_station);
    query.addBindValue(port);
    query.addBindValue(qint64(mmsi));
    query.addBindValue(nullable(unit.name));
    query.addBindValue(battery(batteryPercent));
    query.addBindValue(UnitStatus::kReserved);
    query.addBindValue(nullable(unit.fields));
    query.addBindValue(nullable(unit.recordHex));
    const LedgerResult result = execute(query, QStringLiteral("cannot be written"));
    if (!result.ok())
        return result;
    // The INSERT statement is ended before the same query object runs COMMIT. COMMIT here closes
    // the transaction that the caller began; on failure, the caller rolls back.
    query.finish();
    if (!query.exec(QStringLiteral("COMMIT")))
        return wentAway(QStringLiteral("cannot be written"), query.lastError().text());
    return LedgerResult::success();
}

LedgerResult Ledger::reserveGiven(quint32 mmsi, const QString &port, int batteryPercent,
                                  const UnitContent &content, LedgerUnit *taken)
{
    LedgerCall call(*this);
    if (call.refused())
        return call.refusal();
    const auto turn = writeTurn();
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    // The same one-at-a-time as reserve(): a line on the sequence and a
    // window choosing its MMSI never both take one.
    LedgerResult result = beginWrite(query);
    if (!result.ok())
        return result;
    // Locks the last_mmsi row, the same one reserve() locks with FOR UPDATE, together with the
    // schema_version row.
    if (m_postgres
        && !query.exec(QStringLiteral(
            "SELECT value FROM ledger_meta WHERE key IN ('schema_version', 'last_mmsi') FOR UPDATE")))
        return rolledBack(query, wentAway(QStringLiteral("cannot be locked"), query.lastError().text()));
    quint32 first = 0, last = 0;
    bool ranged = false;
    result = range(&first, &last, &ranged);
    if (!result.ok())
        return rolledBack(query, result);
    // A ledger without a known range accepts any MMSI; with range 100 to 199, 99 and 200 are both
    // refused.
    if (ranged && (mmsi < first || mmsi > last)) {
        return rolledBack(
            query,
            LedgerResult::failure(LedgerFault::RangeDiffers,
                                  QStringLiteral("MMSI %1 lies outside the range %2 to %3 of the "
                                                 "ledger %4")
                                      .arg(mmsi)
                                      .arg(first)
                                      .arg(last)
                                      .arg(m_name)));
    }
    bool found = false;
    // find() fills *taken, which the message below uses to name when and where the MMSI was given.
    result = find(mmsi, taken, &found);
    if (!result.ok())
        return rolledBack(query, result);
    if (found) {
        return rolledBack(query,
                          LedgerResult::failure(LedgerFault::MmsiTaken,
                                                QStringLiteral("MMSI %1 was given on %2 by station %3")
                                                    .arg(mmsi)
                                                    .arg(taken->time, taken->station)));
    }
    result = insertReserved(query, mmsi, port, batteryPercent, content);
    return result.ok() ? result : rolledBack(query, result);
}

LedgerResult Ledger::settle(quint32 mmsi, const QString &status, const QString &note)
{
    LedgerCall call(*this);
    if (call.refused())
        return call.refusal();
    const auto turn = writeTurn();
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    // This runs without a transaction or BEGIN; the SQLite write turn alone orders it against
    // other writers in this process.
    query.prepare(QStringLiteral("UPDATE units SET status = ?, settled = ?, note = ? WHERE mmsi = ?"));
    query.addBindValue(status);
    query.addBindValue(now());
    query.addBindValue(nullable(note));
    query.addBindValue(qint64(mmsi));
    const LedgerResult result = execute(query, QStringLiteral("cannot be written"));
    // A failed statement returns its own error. One updated row is success; any other count falls
    // through to the failure below.
    if (!result.ok() || query.numRowsAffected() == 1)
        return result;
    // Nothing was recorded: the row was deleted, or never made.
    return LedgerResult::failure(LedgerFault::WentAway,
                                 QStringLiteral("the ledger %1 has no row for MMSI %2, so its outcome (%3) "
                                                "cannot be recorded: was the row deleted?")
                                     .arg(m_name)
                                     .arg(mmsi)
                                     .arg(status));
}

LedgerResult Ledger::noteUnit(const QString &port, int batteryPercent, const QString &status,
                              const QString &note)
{
    LedgerCall call(*this);
    if (call.refused())
        return call.refusal();
    const auto turn = writeTurn();
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    // A row without an MMSI records a unit that got none. Its time and settled hold the same
    // instant, and it does not affect highestMmsi().
    query.prepare(
        QStringLiteral("INSERT INTO units (time, settled, station, port, battery_percent, status, note) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?)"));
    const QString time = now();
    query.addBindValue(time);
    query.addBindValue(time);
    query.addBindValue(m_station);
    query.addBindValue(port);
    query.addBindValue(battery(batteryPercent));
    query.addBindValue(status);
    query.addBindValue(nullable(note));
    return execute(query, QStringLiteral("cannot be written"));
}

namespace {

// unitFrom() reads these columns by position, so their order here and the indexes there must
// match.
const QString kUnitColumns = QStringLiteral(
    "time, settled, station, port, mmsi, name, battery_percent, status, fields, record_hex, note");

LedgerUnit unitFrom(const QSqlQuery &query)
{
    LedgerUnit unit;
    unit.time = query.value(0).toString();
    unit.settled = query.value(1).toString();
    unit.station = query.value(2).toString();
    unit.port = query.value(3).toString();
    // NULL MMSI and battery columns become -1, the same meaning battery() gives to a negative
    // percent on writing.
    unit.mmsi = query.value(4).isNull() ? -1 : query.value(4).toLongLong();
    unit.name = query.value(5).toString();
    unit.batteryPercent = query.value(6).isNull() ? -1 : query.value(6).toInt();
    unit.status = query.value(7).toString();
    unit.fields = query.value(8).toString();
    unit.recordHex = query.value(9).toString();
    unit.note = query.value(10).toString();
    return unit;
}

} // namespace

LedgerResult Ledger::find(quint32 mmsi, LedgerUnit *unit, bool *found)
{
    LedgerCall call(*this);
    if (call.refused())
        return call.refusal();
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("SELECT %1 FROM units WHERE mmsi = ?").arg(kUnitColumns));
    query.addBindValue(qint64(mmsi));
    const LedgerResult result = execute(query, QStringLiteral("cannot be read"));
    if (!result.ok())
        return result;
    *found = query.next();
    if (*found)
        *unit = unitFrom(query);
    return LedgerResult::success();
}

LedgerResult Ledger::units(QList<LedgerUnit> *rows)
{
    LedgerCall call(*this);
    if (call.refused())
        return call.refusal();
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    // Forward-only lets the driver stream the rows, since they are read once in id order.
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT %1 FROM units ORDER BY id").arg(kUnitColumns));
    const LedgerResult result = execute(query, QStringLiteral("cannot be read"));
    if (!result.ok())
        return result;
    // The list is cleared only after the query succeeded, so on failure *rows keeps its earlier
    // contents.
    rows->clear();
    while (query.next())
        rows->append(unitFrom(query));
    return LedgerResult::success();
}

LedgerResult Ledger::statusCounts(QMap<QString, int> *counts)
{
    LedgerCall call(*this);
    if (call.refused())
        return call.refusal();
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("SELECT status, COUNT(*) FROM units GROUP BY status"));
    const LedgerResult result = execute(query, QStringLiteral("cannot be read"));
    if (!result.ok())
        return result;
    // Each status present in the table gets one entry; a status with no rows is absent and not
    // zero.
    counts->clear();
    while (query.next())
        counts->insert(query.value(0).toString(), query.value(1).toInt());
    return LedgerResult::success();
}

LedgerResult Ledger::nextFree(qint64 *mmsi) { return nextMmsi(mmsi, false); }

LedgerResult Ledger::nextToOffer(qint64 *mmsi) { return nextMmsi(mmsi, true); }

// Only reads: nothing is reserved, so another station may take the offered MMSI first.
LedgerResult Ledger::nextMmsi(qint64 *mmsi, bool withoutRange)
{
    LedgerCall call(*this);
    if (call.refused())
        return call.refusal();
    quint32 first = 0, last = 0;
    bool known = false;
    LedgerResult result = range(&first, &last, &known);
    if (!result.ok())
        return result;
    *mmsi = -1;
    // nextFree() needs a known range and gives -1 without one; nextToOffer() goes on and proposes
    // the MMSI after the highest.
    if (!known && !withoutRange)
        return LedgerResult::success();
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    bool ok = false;
    const qint64 highest = highestMmsi(query, &ok);
    if (!ok)
        return wentAway(QStringLiteral("cannot be read"), query.lastError().text());
    if (known) {
        // With range 100 to 199 and a highest of 199, next is 200, past last, so -1 comes back.
        const qint64 next = qMax(qint64(first), highest + 1);
        *mmsi = next > qint64(last) ? -1 : next;
    } else {
        *mmsi = highest < 0 || highest >= 999999999 ? -1 : highest + 1;
    }
    return LedgerResult::success();
}

void Ledger::loadDrivers()
{
    // Adding a throwaway connection makes Qt create each driver now, rather than on the first
    // open; the connection is removed at once either way.
    for (const QString &driver : {QStringLiteral("QSQLITE"), QStringLiteral("QPSQL")}) {
        const QString name = QStringLiteral("load-") + driver;
        if (QSqlDatabase::isDriverAvailable(driver))
            QSqlDatabase::addDatabase(driver, name);
        QSqlDatabase::removeDatabase(name);
    }
}
