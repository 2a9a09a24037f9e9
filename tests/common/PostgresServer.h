#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A throw-away PostgreSQL server of the machine's postgresql package:
// initdb into a temporary folder, listening on 127.0.0.1 at a free port,
// stopped (and the folder removed) when the object goes. initdb and postgres
// refuse to run as root, so as root they run as the package's postgres user.
// Connections over TCP need a password (the roles createDatabase() makes
// have one); the administrator's own go through the server's socket folder.
class PostgresServer
{
public:
    PostgresServer();
    ~PostgresServer();

    // Empty on success, otherwise what went wrong. The first start creates
    // the server's folder; a start after stop() keeps its databases.
    QString start();
    QString stop();
    // pg_ctl stop -m immediate: the server dies as in a power cut of its own,
    // without writing out what it had not yet written.
    QString crash();
    // SIGSTOP / SIGCONT to every process of the server: it still accepts TCP
    // connections (the kernel does) but answers nothing.
    QString freeze();
    QString thaw();
    bool isRunning() const { return m_running; }

    // A server setting (postgresql.conf's key = value) from the next start on.
    void setSetting(const QString &key, const QString &value);
    // Makes a certificate authority and a certificate for 127.0.0.1 signed by
    // it, and serves TLS from the next start on; the authority's certificate
    // (for sslrootcert) goes to *rootCert. Empty on success.
    QString useTls(QString *rootCert);

    // Runs SQL as the administrator on a database; empty on success.
    QString execute(const QString &sql, const QString &database = QStringLiteral("postgres"));

    // Creates a login role and a database it owns; empty on success.
    QString createDatabase(const QString &database, const QString &user, const QString &password);

    int port() const { return m_port; }
    QString url(const QString &database, const QString &user, const QString &password) const;
    QString folder() const { return m_dir ? m_dir->path() : QString(); }

private:
    QString create();
    QString run(const QString &tool, const QStringList &arguments, int timeoutMs);
    QString signalAll(int signal);
    QString stopAs(const QString &mode);

    QStringList m_settings;

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_bin;
    int m_port = 0;
    bool m_running = false;
    bool m_asPostgresUser = false;
};

// Runs openssl with arguments in folder (the current folder when empty);
// empty on success, otherwise what it said. The tests make their TLS
// authorities, server and client certificates with it.
QString runOpenssl(const QStringList &arguments, const QString &folder = QString());
