#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

// A throw-away PostgreSQL server of the machine's postgresql package:
// initdb into a temporary folder, listening on 127.0.0.1 at a free port,
// stopped (and the folder removed) when the object goes. initdb and postgres
// refuse to run as root, so as root they run as the package's postgres user.
class PostgresServer
{
public:
    PostgresServer();
    ~PostgresServer();

    // Empty on success, otherwise what went wrong. The first start creates
    // the server's folder; a start after stop() keeps its databases.
    QString start();
    QString stop();
    bool isRunning() const { return m_running; }

    // Creates a login role and a database it owns; empty on success.
    QString createDatabase(const QString &database, const QString &user, const QString &password);

    int port() const { return m_port; }
    QString url(const QString &database, const QString &user, const QString &password) const;

private:
    QString create();
    QString run(const QString &tool, const QStringList &arguments, int timeoutMs);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_bin;
    int m_port = 0;
    bool m_running = false;
    bool m_asPostgresUser = false;
};
