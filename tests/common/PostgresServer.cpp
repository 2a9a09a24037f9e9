#include "PostgresServer.h"

#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>

#include <csignal>
#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// The newest server of the postgresql package.
QString serverBinaries()
{
    QDir versions(QStringLiteral("/usr/lib/postgresql"));
    QStringList names = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Sorts numerically, newest first: folders 9, 16 and 15 are tried as 16, 15, 9. A name that is
    // not a number counts as 0 and is tried last.
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
    for (const QString &name : names) {
        const QString bin = versions.filePath(name + QStringLiteral("/bin"));
        // The first version folder with initdb wins; an empty result makes create() report that no
        // server is installed.
        if (QFile::exists(bin + QStringLiteral("/initdb")))
            return bin;
    }
    return QString();
}

int freePort()
{
    QTcpServer probe;
    // Port 0 lets the system choose; a result of 0 means no port, which create() treats as
    // failure.
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

} // namespace

PostgresServer::PostgresServer() = default;

PostgresServer::~PostgresServer()
{
    // A fast shutdown, whose outcome is ignored here.
    if (m_running)
        (void)stop();
}

// Returns an empty string on success, otherwise a message that carries the tool's merged output.
QString PostgresServer::run(const QString &tool, const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    const QString program = m_bin + QLatin1Char('/') + tool;
    // PostgreSQL's tools refuse to run as root, so as root each tool is started through runuser as
    // the postgres user.
    if (m_asPostgresUser) {
        process.setProgram(QStringLiteral("runuser"));
        process.setArguments(
            QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), program}
            + arguments);
    } else {
        process.setProgram(program);
        process.setArguments(arguments);
    }
    process.start();
    if (!process.waitForFinished(timeoutMs)) {
        // Killed, then given up to five seconds to end, so its output can still be read into the
        // message.
        process.kill();
        process.waitForFinished(5000);
        return QStringLiteral("%1 did not finish: %2").arg(tool, QString::fromLocal8Bit(process.readAll()));
    }
    // A crash and a non-zero exit code both count as failure.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("%1 failed: %2").arg(tool, QString::fromLocal8Bit(process.readAll()));
    return QString();
}

QString PostgresServer::start()
{
    // The server is created on first use only; a later start reuses the same data folder and port.
    if (!m_dir) {
        const QString problem = create();
        if (!problem.isEmpty())
            return problem;
    }
    QString options
        = QStringLiteral("-c listen_addresses=127.0.0.1 -p %1 -k %2").arg(m_port).arg(m_dir->path());
    // Settings apply only from the next start; later ones are appended after earlier ones.
    for (const QString &setting : m_settings)
        options += QStringLiteral(" -c ") + setting;
    // -w waits until the server accepts connections, for up to 60 seconds; run's 90-second limit
    // is longer, so pg_ctl reports its own timeout first.
    const QString problem
        = run(QStringLiteral("pg_ctl"),
              {QStringLiteral("-D"), m_dir->filePath(QStringLiteral("data")), QStringLiteral("-l"),
               m_dir->filePath(QStringLiteral("server.log")), QStringLiteral("-o"), options,
               QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("start")},
              90000);
    // Marked running only when pg_ctl succeeded.
    m_running = problem.isEmpty();
    return problem;
}

QString PostgresServer::create()
{
    m_bin = serverBinaries();
    if (m_bin.isEmpty())
        return QStringLiteral("no PostgreSQL server installed: run scripts/install-deps.sh");
    // QTemporaryDir replaces the XXXXXX with a unique suffix and removes the folder when the
    // object goes.
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/ledger-pg-XXXXXX"));
    if (!m_dir->isValid())
        return QStringLiteral("no temporary folder");
    // As root, the folder is handed to the postgres user so the server can write there, and every
    // later run() goes through runuser.
    if (::geteuid() == 0) {
        const passwd *user = ::getpwnam("postgres");
        if (!user)
            return QStringLiteral("running as root, and there is no postgres user to run the server");
        if (::chown(QFile::encodeName(m_dir->path()).constData(), user->pw_uid, user->pw_gid) != 0)
            return QStringLiteral("cannot give the temporary folder to the postgres user");
        m_asPostgresUser = true;
    }
    // Chosen once here and kept, so every restart uses the same port and url() stays valid.
    m_port = freePort();
    if (m_port == 0)
        return QStringLiteral("no free TCP port on 127.0.0.1");
    // Socket connections are trusted, so execute() needs no password; TCP connections must pass
    // SCRAM, so the password in url() is checked. --no-sync skips disk flushes.
    return run(QStringLiteral("initdb"),
               {QStringLiteral("-D"), m_dir->filePath(QStringLiteral("data")), QStringLiteral("-U"),
                QStringLiteral("postgres"), QStringLiteral("--auth-local=trust"),
                QStringLiteral("--auth-host=scram-sha-256"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                QStringLiteral("--no-sync")},
               120000);
}

QString PostgresServer::stop() { return stopAs(QStringLiteral("fast")); }

// Immediate mode ends the server without a clean shutdown, so the next start must recover, much as
// after a crash.
QString PostgresServer::crash() { return stopAs(QStringLiteral("immediate")); }

QString PostgresServer::stopAs(const QString &mode)
{
    // Stopping a server that is not running succeeds and does nothing.
    if (!m_running)
        return QString();
    const QString problem = run(QStringLiteral("pg_ctl"),
                                {QStringLiteral("-D"), m_dir->filePath(QStringLiteral("data")),
                                 QStringLiteral("-m"), mode, QStringLiteral("-w"), QStringLiteral("stop")},
                                60000);
    // After a failed stop the server still counts as running, so the destructor tries again.
    m_running = !problem.isEmpty();
    return problem;
}

// SIGSTOP keeps the processes alive but unresponsive, so clients hang rather than see a closed
// connection, until thaw() sends SIGCONT.
QString PostgresServer::freeze() { return signalAll(SIGSTOP); }

QString PostgresServer::thaw() { return signalAll(SIGCONT); }

QString PostgresServer::signalAll(int signal)
{
    QFile pidFile(m_dir->filePath(QStringLiteral("data/postmaster.pid")));
    if (!pidFile.open(QIODevice::ReadOnly))
        return QStringLiteral("no postmaster.pid: is the server running?");
    // The first line of postmaster.pid is the postmaster's pid; junk reads as 0 and is refused.
    const pid_t postmaster = pid_t(pidFile.readLine().trimmed().toInt());
    if (postmaster <= 0)
        return QStringLiteral("postmaster.pid holds no pid");
    // The postmaster and its children, the backends serving connections.
    QList<pid_t> pids{postmaster};
    // Only direct children of the postmaster are found. Entries such as "self" read as 0 and are
    // skipped.
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (entry.toInt() <= 0 || !stat.open(QIODevice::ReadOnly))
            continue;
        // pid (name) state ppid ...: the name may hold spaces, so read after ')'.
        const QByteArray text = stat.readAll();
        // Skipping ") " leaves the state as field 0 and the parent pid as field 1: "123 (postgres:
        // x) S 100 ..." gives "S" and "100".
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toInt() == postmaster)
            pids << pid_t(entry.toInt());
    }
    for (pid_t pid : pids) {
        // The first failure ends the loop; processes already signalled stay stopped or continued.
        if (::kill(pid, signal) != 0)
            return QStringLiteral("cannot signal the server's process %1").arg(pid);
    }
    return QString();
}

void PostgresServer::setSetting(const QString &key, const QString &value)
{
    // Stored as key=value and passed to the server as a -c option by start().
    m_settings << QStringLiteral("%1=%2").arg(key, value);
}

QString PostgresServer::useTls(QString *rootCert)
{
    if (!m_dir) {
        const QString problem = create();
        if (!problem.isEmpty())
            return problem;
    }
    const QString folder = m_dir->path();
    // Every certificate file lives in the server's temporary folder.
    auto file = [&](const char *name) { return folder + QLatin1Char('/') + QLatin1String(name); };
    QFile extensions(file("server.ext"));
    // The subjectAltName lets a client verify the server by the address 127.0.0.1.
    if (!extensions.open(QIODevice::WriteOnly) || extensions.write("subjectAltName=IP:127.0.0.1\n") < 0)
        return QStringLiteral("cannot write server.ext");
    extensions.close();
    // A P-256 key; -nodes leaves it unencrypted, so the server starts without a passphrase.
    const QStringList key{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                          QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    // The steps run in order because each needs files from the one before: a self-signed
    // authority, then a server key and request, then the request signed by that authority.
    const QList<QStringList> steps{
        QStringList{QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-days"),
                    QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=ledger test authority"),
                    QStringLiteral("-keyout"), file("ca.key"), QStringLiteral("-out"), file("ca.crt")}
            + key,
        QStringList{QStringLiteral("req"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                    QStringLiteral("-keyout"), file("server.key"), QStringLiteral("-out"), file("server.csr")}
            + key,
        QStringList{QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), file("server.csr"),
                    QStringLiteral("-CA"), file("ca.crt"), QStringLiteral("-CAkey"), file("ca.key"),
                    QStringLiteral("-CAcreateserial"), QStringLiteral("-days"), QStringLiteral("2"),
                    QStringLiteral("-extfile"), file("server.ext"), QStringLiteral("-out"),
                    file("server.crt")},
    };
    for (const QStringList &arguments : steps) {
        const QString problem = runOpenssl(arguments);
        if (!problem.isEmpty())
            return problem;
    }
    // The server reads its key only when no one else may.
    QFile::setPermissions(file("server.key"), QFile::ReadOwner | QFile::WriteOwner);
    // The files were made by root; the server running as postgres must own them to read its key.
    if (m_asPostgresUser) {
        const passwd *user = ::getpwnam("postgres");
        for (const char *name : {"server.key", "server.crt"}) {
            if (!user || ::chown(QFile::encodeName(file(name)).constData(), user->pw_uid, user->pw_gid) != 0)
                return QStringLiteral("cannot give %1 to the postgres user").arg(QLatin1String(name));
        }
    }
    setSetting(QStringLiteral("ssl"), QStringLiteral("on"));
    setSetting(QStringLiteral("ssl_cert_file"), file("server.crt"));
    setSetting(QStringLiteral("ssl_key_file"), file("server.key"));
    *rootCert = file("ca.crt");
    return QString();
}

QString PostgresServer::execute(const QString &sql, const QString &database)
{
    const QString connection = QStringLiteral("postgres-admin-execute");
    QString problem;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        // A folder path as host name means the Unix socket, which initdb set to trust.
        db.setHostName(m_dir->path()); // the socket folder: no password
        db.setPort(m_port);
        db.setUserName(QStringLiteral("postgres"));
        db.setDatabaseName(database);
        if (!db.open()) {
            problem = db.lastError().text();
        } else {
            QSqlQuery query(db);
            // An empty return means the statement succeeded; otherwise it is the server's error
            // text.
            if (!query.exec(sql))
                problem = query.lastError().text();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return problem;
}

QString PostgresServer::createDatabase(const QString &database, const QString &user, const QString &password)
{
    // The role comes first because the database names it as owner; a failure stops before the
    // database is made.
    QString problem = execute(QStringLiteral("CREATE ROLE \"%1\" LOGIN PASSWORD '%2'").arg(user, password));
    if (problem.isEmpty())
        problem = execute(QStringLiteral("CREATE DATABASE \"%1\" OWNER \"%2\"").arg(database, user));
    return problem;
}

QString PostgresServer::url(const QString &database, const QString &user, const QString &password) const
{
    return QStringLiteral("postgresql://%1:%2@127.0.0.1:%3/%4").arg(user, password).arg(m_port).arg(database);
}

QString runOpenssl(const QStringList &arguments, const QString &folder)
{
    QProcess process;
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("openssl"), arguments);
    // Failure covers not finishing within 60 seconds, a crash and a non-zero exit code; the
    // message names the openssl subcommand.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        return QStringLiteral("openssl %1 failed: %2 %3")
            .arg(arguments.value(0), process.errorString(), QString::fromLocal8Bit(process.readAll()));
    }
    return QString();
}
