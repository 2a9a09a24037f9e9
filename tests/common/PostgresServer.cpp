#include "PostgresServer.h"

#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>

#include <pwd.h>
#include <unistd.h>

namespace {

// The newest server of the postgresql package.
QString serverBinaries()
{
    QDir versions(QStringLiteral("/usr/lib/postgresql"));
    QStringList names = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
    for (const QString &name : names) {
        const QString bin = versions.filePath(name + QStringLiteral("/bin"));
        if (QFile::exists(bin + QStringLiteral("/initdb")))
            return bin;
    }
    return QString();
}

int freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

} // namespace

PostgresServer::PostgresServer() = default;

PostgresServer::~PostgresServer()
{
    if (m_running)
        (void)stop();
}

QString PostgresServer::run(const QString &tool, const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    const QString program = m_bin + QLatin1Char('/') + tool;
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
        process.kill();
        process.waitForFinished(5000);
        return QStringLiteral("%1 did not finish: %2").arg(tool, QString::fromLocal8Bit(process.readAll()));
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("%1 failed: %2").arg(tool, QString::fromLocal8Bit(process.readAll()));
    return QString();
}

QString PostgresServer::start()
{
    if (!m_dir) {
        const QString problem = create();
        if (!problem.isEmpty())
            return problem;
    }
    const QString options
        = QStringLiteral("-c listen_addresses=127.0.0.1 -p %1 -k %2").arg(m_port).arg(m_dir->path());
    const QString problem
        = run(QStringLiteral("pg_ctl"),
              {QStringLiteral("-D"), m_dir->filePath(QStringLiteral("data")), QStringLiteral("-l"),
               m_dir->filePath(QStringLiteral("server.log")), QStringLiteral("-o"), options,
               QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("start")},
              90000);
    m_running = problem.isEmpty();
    return problem;
}

QString PostgresServer::create()
{
    m_bin = serverBinaries();
    if (m_bin.isEmpty())
        return QStringLiteral("no PostgreSQL server installed: run scripts/install-deps.sh");
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/ledger-pg-XXXXXX"));
    if (!m_dir->isValid())
        return QStringLiteral("no temporary folder");
    if (::geteuid() == 0) {
        const passwd *user = ::getpwnam("postgres");
        if (!user)
            return QStringLiteral("running as root, and there is no postgres user to run the server");
        if (::chown(QFile::encodeName(m_dir->path()).constData(), user->pw_uid, user->pw_gid) != 0)
            return QStringLiteral("cannot give the temporary folder to the postgres user");
        m_asPostgresUser = true;
    }
    m_port = freePort();
    if (m_port == 0)
        return QStringLiteral("no free TCP port on 127.0.0.1");
    return run(QStringLiteral("initdb"),
               {QStringLiteral("-D"), m_dir->filePath(QStringLiteral("data")), QStringLiteral("-U"),
                QStringLiteral("postgres"), QStringLiteral("-A"), QStringLiteral("trust"),
                QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--no-sync")},
               120000);
}

QString PostgresServer::stop()
{
    if (!m_running)
        return QString();
    const QString problem
        = run(QStringLiteral("pg_ctl"),
              {QStringLiteral("-D"), m_dir->filePath(QStringLiteral("data")), QStringLiteral("-m"),
               QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop")},
              60000);
    m_running = !problem.isEmpty();
    return problem;
}

QString PostgresServer::createDatabase(const QString &database, const QString &user, const QString &password)
{
    const QString connection = QStringLiteral("postgres-admin-%1").arg(database);
    QString problem;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(m_port);
        db.setUserName(QStringLiteral("postgres"));
        db.setDatabaseName(QStringLiteral("postgres"));
        if (!db.open()) {
            problem = db.lastError().text();
        } else {
            QSqlQuery query(db);
            const QStringList statements{
                QStringLiteral("CREATE ROLE \"%1\" LOGIN PASSWORD '%2'").arg(user, password),
                QStringLiteral("CREATE DATABASE \"%1\" OWNER \"%2\"").arg(database, user)};
            for (const QString &statement : statements) {
                if (problem.isEmpty() && !query.exec(statement))
                    problem = query.lastError().text();
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return problem;
}

QString PostgresServer::url(const QString &database, const QString &user, const QString &password) const
{
    return QStringLiteral("postgresql://%1:%2@127.0.0.1:%3/%4").arg(user, password).arg(m_port).arg(database);
}
