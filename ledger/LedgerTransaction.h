#pragma once

#include <QString>

class QSqlDatabase;
class QSqlQuery;

// How the ledger's transactions start and end on either database.

// SQLite takes its write lock at BEGIN IMMEDIATE, so two writers never both
// read first and then collide; PostgreSQL locks rows (or the range) inside.
QString beginStatement(bool postgres, bool forWriting);

// The lock of a transaction's own that serialises the first use of a
// PostgreSQL ledger and the setting of its range.
QString rangeLockStatement();

// Ends the open transaction after a failure. A connection cut short is
// already gone, and its server rolled back by itself.
void rollBack(QSqlQuery &query, const QSqlDatabase &db);
