#include "LedgerSchema.h"

#include "LedgerBusy.h"
#include "LedgerTransaction.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

LedgerResult cannotOpen(const QString &what, const QSqlError &error)
{
    return LedgerResult::failure(LedgerFault::CannotOpen,
                                 QStringLiteral("%1: %2").arg(what, error.text().trimmed()));
}

QStringList createStatements(bool postgres)
{
    const QString id
        = postgres ? QStringLiteral("BIGSERIAL PRIMARY KEY") : QStringLiteral("INTEGER PRIMARY KEY");
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS ledger_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS units ("
                       "id %1, time TEXT NOT NULL, settled TEXT, station TEXT NOT NULL, "
                       "port TEXT NOT NULL, mmsi BIGINT UNIQUE, name TEXT, battery_percent INTEGER, "
                       "status TEXT NOT NULL, fields TEXT, record_hex TEXT, note TEXT)")
            .arg(id),
        QStringLiteral("INSERT INTO ledger_meta (key, value) VALUES ('schema_version', '%1')")
            .arg(kLedgerSchemaVersion),
    };
}

} // namespace

LedgerResult prepareLedgerSchema(QSqlDatabase &db, bool postgres, bool forWriting)
{
    QSqlQuery query(db);
    if (!execWhileBusy(query, beginStatement(postgres, forWriting)))
        return cannotOpen(QStringLiteral("the ledger cannot be written"), query.lastError());
    auto fail = [&](const QString &what) {
        const LedgerResult result = query.lastError().isValid()
            ? cannotOpen(what, query.lastError())
            : LedgerResult::failure(LedgerFault::CannotOpen, what);
        rollBack(query, db);
        return result;
    };
    // First use is serialised: SQLite takes the write lock at once,
    // PostgreSQL the range's lock.
    if (postgres && !query.exec(rangeLockStatement()))
        return fail(QStringLiteral("the ledger cannot be locked"));

    // The table list hides SQLite's own error ("file is not a database").
    if (!postgres && !query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
        return fail(QStringLiteral("the ledger cannot be read"));
    const QStringList tables = db.tables();
    if (!tables.contains(QStringLiteral("ledger_meta"))) {
        if (tables.contains(QStringLiteral("units")) || !forWriting)
            return fail(QStringLiteral("this database is not a production ledger"));
        for (const QString &statement : createStatements(postgres)) {
            if (!query.exec(statement))
                return fail(QStringLiteral("the ledger's tables cannot be created"));
        }
    }
    if (!query.exec(QStringLiteral("SELECT value FROM ledger_meta WHERE key = 'schema_version'")))
        return fail(QStringLiteral("the ledger cannot be read"));
    const int version = query.next() ? query.value(0).toInt() : 0;
    if (version < 1)
        return fail(QStringLiteral("this database is not a production ledger (no schema version)"));
    if (version > kLedgerSchemaVersion) {
        rollBack(query, db);
        return LedgerResult::failure(
            LedgerFault::NewerSchema,
            QStringLiteral("the ledger was written by a later release (ledger version %1, this release "
                           "knows up to %2): use that release or a newer one")
                .arg(version)
                .arg(kLedgerSchemaVersion));
    }
    // A file on a read-only disk opens and reads: find out now, not when the
    // first unit is on the line.
    if (forWriting
        && !query.exec(QStringLiteral("UPDATE ledger_meta SET value = value WHERE key = 'schema_version'")))
        return fail(QStringLiteral("the ledger cannot be written"));
    query.finish();
    if (!query.exec(QStringLiteral("COMMIT")))
        return fail(QStringLiteral("the ledger cannot be written"));
    return LedgerResult::success();
}
