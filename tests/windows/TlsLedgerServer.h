#pragma once

#include "PostgresServer.h"

#include <QString>
#include <QTemporaryDir>

// A throw-away PostgreSQL server set up as a factory's shared ledger should
// be: TLS with a certificate for 127.0.0.1 signed by a root certificate made
// here, and pg_hba.conf letting the stations in only over TLS with a SCRAM
// password (hostssl ... scram-sha-256). The postgres role stays reachable
// through its socket folder for the test's own set-up.
class TlsLedgerServer
{
public:
    // Empty on success, otherwise what went wrong.
    QString start();
    // Creates a login role (SCRAM password) and a database it owns.
    QString createDatabase(const QString &database, const QString &user, const QString &password);
    int port() const { return m_server.port(); }

    // The root certificate that signed the server's, and one that did not.
    QString rootCertificate() const { return m_certificates.filePath(QStringLiteral("root.crt")); }
    QString strangerCertificate() const { return m_certificates.filePath(QStringLiteral("stranger.crt")); }

private:
    QString makeCertificates();
    QString switchTlsOn();

    PostgresServer m_server;
    QTemporaryDir m_certificates;
};
