#include "LedgerTransaction.h"

#include <QSqlDatabase>
#include <QSqlQuery>

QString beginStatement(bool postgres, bool forWriting)
{
    return postgres || !forWriting ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE");
}

QString rangeLockStatement()
{
    // Any number will do, as long as nothing else on the server uses it.
    return QStringLiteral("SELECT pg_advisory_xact_lock(20813)");
}

void rollBack(QSqlQuery &query, const QSqlDatabase &db)
{
    query.finish();
    if (db.isOpen())
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
}
