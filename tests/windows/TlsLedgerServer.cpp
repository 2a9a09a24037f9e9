/*
 * Sets up a throw-away PostgreSQL server that accepts TCP clients only over TLS. start() starts
 * the wrapped PostgresServer, uses openssl in a temporary folder to make two root certificates and
 * a server certificate, then rewrites pg_hba.conf and turns ssl on through ALTER SYSTEM and a
 * reload. All administration goes through asSuperuser, which logs in as postgres over the Unix
 * socket that socketFolder finds, so it still works once TCP is limited to hostssl with SCRAM.
 * Each step returns an empty string on success or a message, and start() stops at the first
 * message.
 */
#include "TlsLedgerServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include <pwd.h>
#include <unistd.h>

namespace {

// A self-signed root certificate (EC keys: made in milliseconds).
QString makeRoot(const QString &name, const QString &folder)
{
    // Writes <name>.key without a passphrase (-nodes) and <name>.crt into folder, valid for two
    // days. For example, "root" gives root.key and root.crt, which later sign the server
    // certificate.
    return runOpenssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                       "-keyout", name + ".key", "-out", name + ".crt", "-days", "2", "-subj",
                       "/CN=" + name + " ledger test root"},
                      folder);
}

// The server's socket folder: the temporary folder PostgresServer made
// that holds the socket of this port. Through it the superuser needs no
// password, whatever pg_hba.conf says about TCP.
QString socketFolder(int port)
{
    const QDir temporary(QDir::tempPath());
    // The first folder matching ledger-pg-* that holds this port's socket wins. For example, port
    // 54321 needs a file named .s.PGSQL.54321 in it.
    for (const QString &name : temporary.entryList({QStringLiteral("ledger-pg-*")}, QDir::Dirs)) {
        const QString folder = temporary.filePath(name);
        if (QFileInfo::exists(folder + QStringLiteral("/.s.PGSQL.%1").arg(port)))
            return folder;
    }
    // An empty result makes asSuperuser report the missing socket instead of connecting.
    return QString();
}

// Runs statements as the server's superuser; empty on success. The first
// value of the last result goes to *firstValue.
QString asSuperuser(int port, const QStringList &statements, QString *firstValue = nullptr)
{
    const QString connection = QStringLiteral("tls-ledger-admin");
    QString problem;
    {
        // A named connection leaves any default connection alone. The inner block destroys this
        // handle before removeDatabase runs.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        // A host that is a folder path makes the PostgreSQL client use the Unix socket in that
        // folder instead of TCP.
        db.setHostName(socketFolder(port));
        db.setPort(port);
        db.setUserName(QStringLiteral("postgres"));
        db.setDatabaseName(QStringLiteral("postgres"));
        if (db.hostName().isEmpty()) {
            problem = QStringLiteral("no socket of the server on port %1 under %2")
                          .arg(port)
                          .arg(QDir::tempPath());
        } else if (!db.open()) {
            problem = db.lastError().text();
        } else {
            QSqlQuery query(db);
            for (const QString &statement : statements) {
                // Stops at the first failing statement, so later statements never run, and the
                // message names the statement that failed.
                if (!query.exec(statement)) {
                    problem = statement + QStringLiteral(": ") + query.lastError().text();
                    break;
                }
                // Only statements that return a row overwrite *firstValue. CREATE or ALTER
                // statements leave the value from an earlier SELECT or SHOW in place.
                if (firstValue && query.next())
                    *firstValue = query.value(0).toString();
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return problem;
}

} // namespace

QString TlsLedgerServer::start()
{
    // Order matters. switchTlsOn points the server at server.crt and server.key, so the files must
    // exist before the reload reads them, and every step needs the running server.
    QString problem = m_server.start();
    if (problem.isEmpty())
        problem = makeCertificates();
    if (problem.isEmpty())
        problem = switchTlsOn();
    return problem;
}

QString TlsLedgerServer::createDatabase(const QString &database, const QString &user, const QString &password)
{
    // The role is created first because the database names it as owner. If the role fails, the
    // database is never created.
    return asSuperuser(port(),
                       {QStringLiteral("CREATE ROLE \"%1\" LOGIN PASSWORD '%2'").arg(user, password),
                        QStringLiteral("CREATE DATABASE \"%1\" OWNER \"%2\"").arg(database, user)});
}

QString TlsLedgerServer::makeCertificates()
{
    // QTemporaryDir is invalid when it could not create its folder.
    if (!m_certificates.isValid())
        return QStringLiteral("no temporary folder for the certificates");
    const QString folder = m_certificates.path();
    QFile extensions(m_certificates.filePath(QStringLiteral("server.ext")));
    if (!extensions.open(QIODevice::WriteOnly) || extensions.write("subjectAltName=IP:127.0.0.1\n") < 0)
        return QStringLiteral("cannot write %1").arg(extensions.fileName());
    extensions.close();
    // The braced list evaluates all four commands left to right before the loop checks anything.
    // So root exists before it signs server.csr, and the first non-empty message is returned. The
    // stranger root signs nothing.
    for (const QString &problem :
         {makeRoot(QStringLiteral("root"), folder), makeRoot(QStringLiteral("stranger"), folder),
          runOpenssl({"req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                      "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1"},
                     folder),
          runOpenssl({"x509", "-req", "-in", "server.csr", "-CA", "root.crt", "-CAkey", "root.key",
                      "-CAcreateserial", "-days", "2", "-extfile", "server.ext", "-out", "server.crt"},
                     folder)}) {
        if (!problem.isEmpty())
            return problem;
    }
    // The server reads its key only when no one else may: as root, the
    // server runs as postgres, which must own the key and reach the folder.
    if (::geteuid() == 0) {
        // A missing postgres account (null) counts as a failure, like a failing chown.
        const passwd *user = ::getpwnam("postgres");
        for (const QString &path :
             {folder, m_certificates.filePath("server.key"), m_certificates.filePath("server.crt")}) {
            if (!user || ::chown(QFile::encodeName(path).constData(), user->pw_uid, user->pw_gid) != 0)
                return QStringLiteral("cannot give %1 to the postgres user").arg(path);
        }
    }
    // Limits server.key to owner read and write.
    QFile::setPermissions(m_certificates.filePath(QStringLiteral("server.key")),
                          QFile::ReadOwner | QFile::WriteOwner);
    return QString();
}

QString TlsLedgerServer::switchTlsOn()
{
    QString hbaFile;
    // SHOW hba_file yields the path of the pg_hba.conf the running server reads.
    QString problem = asSuperuser(port(), {QStringLiteral("SHOW hba_file")}, &hbaFile);
    if (!problem.isEmpty())
        return problem;
    QFile hba(hbaFile);
    if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QStringLiteral("cannot write %1: %2").arg(hbaFile, hba.errorString());
    hba.write("local   all  all                 trust\n"
              "hostssl all  all  127.0.0.1/32  scram-sha-256\n");
    hba.close();
    // ALTER SYSTEM persists the settings, and pg_reload_conf makes the server reread them and
    // pg_hba.conf without a restart.
    problem = asSuperuser(
        port(),
        {QStringLiteral("ALTER SYSTEM SET ssl_cert_file = '%1'").arg(m_certificates.filePath("server.crt")),
         QStringLiteral("ALTER SYSTEM SET ssl_key_file = '%1'").arg(m_certificates.filePath("server.key")),
         QStringLiteral("ALTER SYSTEM SET ssl = on"), QStringLiteral("SELECT pg_reload_conf()")});
    if (!problem.isEmpty())
        return problem;
    // New sessions see the settings a moment after the reload.
    const QDeadlineTimer deadline(10000);
    QString ssl;
    // Each try opens a fresh connection, 100 ms apart for up to 10 s, so about 100 tries. If the
    // server answers but ssl never reads on, the final message ends with an empty problem.
    do {
        problem = asSuperuser(port(), {QStringLiteral("SHOW ssl")}, &ssl);
        if (problem.isEmpty() && ssl == QLatin1String("on"))
            return QString();
        QThread::msleep(100);
    } while (!deadline.hasExpired());
    return QStringLiteral("the server did not switch TLS on: %1").arg(problem);
}
