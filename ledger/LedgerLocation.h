#pragma once

#include <QList>
#include <QPair>
#include <QString>

// Where a ledger lives, from the --ledger argument: a file path is an SQLite
// database; postgresql://user[:password]@host[:port]/db[?option=value&...] is
// a PostgreSQL one. The options are the connection options of the PostgreSQL
// client library (sslmode, sslrootcert, connect_timeout, service, ...); a
// password left out of the URL is found the library's way: PGPASSWORD, the
// password file, a service file.
struct LedgerLocation
{
    enum class Kind { SqliteFile, Postgres };

    Kind kind = Kind::SqliteFile;
    QString path; // SQLite
    QString user; // PostgreSQL
    QString password;
    QString host;
    int port = -1; // -1: the client library's default (5432, or the service's)
    QString database;
    QList<QPair<QString, QString>> options; // as given in the URL, in order

    // The location for messages: the password is never shown.
    QString displayName() const;
    // The options as the client library's "key='value' ..." text.
    QString connectOptions() const;
};

// False with a message in *problem for a postgresql:// URL that lacks a user,
// a host or a database name (unless a service names them), or that carries
// an option the client library does not know.
bool parseLedgerLocation(const QString &text, LedgerLocation *location, QString *problem);
