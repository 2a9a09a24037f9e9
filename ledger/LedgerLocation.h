#pragma once

#include <QString>

// Where a ledger lives, from the --ledger argument: a file path is an SQLite
// database; postgresql://user[:password]@host[:port]/db is a PostgreSQL one.
struct LedgerLocation
{
    enum class Kind { SqliteFile, Postgres };

    Kind kind = Kind::SqliteFile;
    QString path; // SQLite
    QString user; // PostgreSQL
    QString password;
    QString host;
    int port = 5432;
    QString database;

    // The location for messages: the password is never shown.
    QString displayName() const;
};

// False with a message in *problem for a postgresql:// URL that lacks a user,
// a host or a database name.
bool parseLedgerLocation(const QString &text, LedgerLocation *location, QString *problem);
