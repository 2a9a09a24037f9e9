// The ledger on PostgreSQL servers of this test's own: durable reservations
// whatever the server's defaults, bounded waits (a lock held elsewhere, a
// frozen server), cancelling a wait from another thread, the connection
// options of the URL (TLS with a certificate made here) and the passwords
// the client library finds by itself.
#include "Ledger.h"
#include "PostgresServer.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <thread>

#include <sys/time.h>

namespace {

// First MMSI of the range that every test passes to useRange. A ledger with nothing reserved
// reports it from nextFree, and after one reservation nextFree reports kFirst + 1.
constexpr quint32 kFirst = 412000001;

// Content builder handed to reserve. Its first field is the MMSI as decimal text, so 412000001
// gives "412000001"; the other two fields are fixed strings.
UnitContent named(quint32 mmsi)
{
    return {QString::number(mmsi), QStringLiteral("{}"), QStringLiteral("00")};
}

// Turns a URL into a LedgerLocation. A URL that parseLedgerLocation rejects ends the whole run
// through qFatal, with the URL and the reason, rather than failing one test.
LedgerLocation locationOf(const QString &url)
{
    LedgerLocation where;
    QString problem;
    if (!parseLedgerLocation(url, &where, &problem))
        qFatal("%s: %s", qPrintable(url), qPrintable(problem));
    return where;
}

// A connection of another station, outside the Ledger class.
class RawConnection
{
public:
    // Opens a QPSQL connection named after the database, such as "raw-held", so it can exist
    // beside the Ledger's own connection. The constructor never throws or fails the test; callers
    // read isOpen.
    RawConnection(const PostgresServer &server, const QString &database, const QString &user,
                  const QString &password)
        : m_name(QStringLiteral("raw-%1").arg(database))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        // Always connects over TCP to the loopback address, on the port of the server passed in.
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(server.port());
        db.setUserName(user);
        db.setPassword(password);
        db.setDatabaseName(database);
        m_open = db.open();
    }
    // The handle fetched with open set to false is a temporary that is gone by the end of its
    // statement. So when removeDatabase runs, no copy of the connection is still held.
    ~RawConnection()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    bool isOpen() const { return m_open; }
    // Runs one statement and reports only success, dropping the error text. Because the connection
    // stays open between calls, a BEGIN followed by SELECT ... FOR UPDATE keeps its row lock until
    // a later ROLLBACK on the same object.
    bool exec(const QString &sql)
    {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        return query.exec(sql);
    }

private:
    QString m_name;
    bool m_open = false;
};

// C-linkage handler that the signal row of the cancel test installs for SIGALRM. It does nothing
// but call Ledger::cancelAll.
extern "C" void cancelOnAlarm(int) { Ledger::cancelAll(); }

} // namespace

// Most tests run on m_server, started once in initTestCase. The TLS test and the fsync test start
// servers of their own.
class TestLedgerPostgres : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void reservationsSurviveServerCrashes();
    void lockHeldElsewhereEndsTheWait();
    void frozenServerEndsTheWait();
    void cancelEndsTheWaitAndRecordsNothing_data();
    void cancelEndsTheWaitAndRecordsNothing();
    void urlOptions_data();
    void urlOptions();
    void tlsWithCertificate();
    void serverWithoutFsyncIsRefused();
    void passwordFromTheClientLibrary_data();
    void passwordFromTheClientLibrary();

private:
    // Creates a database and a role, both called name, with password name + "-pw", and returns the
    // URL for them. If createDatabase reports any problem, it returns an empty string instead.
    QString freshDatabase(const QString &name)
    {
        const QString problem = m_server.createDatabase(name, name, name + QStringLiteral("-pw"));
        return problem.isEmpty() ? m_server.url(name, name, name + QStringLiteral("-pw")) : QString();
    }

    // Each test that uses this server works in a database of its own name, so the tests share no
    // ledger rows.
    PostgresServer m_server; // no TLS
};

void TestLedgerPostgres::initTestCase()
{
    // The walwriter writes asynchronous commits out only every 10 s: a
    // connection that leaves synchronous_commit off loses what it committed
    // in the last seconds when the server crashes.
    m_server.setSetting(QStringLiteral("wal_writer_delay"), QStringLiteral("10s"));
    // Settings take effect only if given before start. Start returns an empty string on success,
    // otherwise the problem as text.
    const QString problem = m_server.start();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// The test fails if stopping the shared server reports a problem.
void TestLedgerPostgres::cleanupTestCase() { QVERIFY(m_server.stop().isEmpty()); }

// A common tuning: the database's default is synchronous_commit = off. Every
// MMSI whose reservation returned (its frame would go out now) is still in
// the ledger after a crash of the server, so it is never handed out twice.
void TestLedgerPostgres::reservationsSurviveServerCrashes()
{
    const QString url = freshDatabase(QStringLiteral("crashes"));
    QVERIFY(!url.isEmpty());
    // The setting is placed on the database, not on the server. So every new session, the Ledger's
    // included, begins with synchronous_commit off unless the Ledger changes it for itself.
    QVERIFY(
        m_server.execute(QStringLiteral("ALTER DATABASE crashes SET synchronous_commit = off")).isEmpty());
    QList<quint32> handedOut;
    constexpr int kCrashes = 5;
    // Five rounds of three reservations make 15 MMSIs. Each one is checked against all earlier
    // ones, so a reuse after any crash fails at once.
    for (int crash = 0; crash < kCrashes; ++crash) {
        {
            // The Ledger lives only inside this block, so it is destroyed after the crash and
            // before the restart. Each round therefore opens a fresh connection to the restarted
            // server.
            Ledger ledger(QStringLiteral("east"));
            const LedgerResult opened = ledger.open(locationOf(url));
            QVERIFY2(opened.ok(), qPrintable(opened.message));
            QVERIFY(ledger.useRange(kFirst, 999999999).ok());
            for (int i = 0; i < 3; ++i) {
                quint32 mmsi = 0;
                // When reserve returns, the unit's frame could go out, so this reservation must
                // already survive the crash that follows.
                const LedgerResult reserved = ledger.reserve(QStringLiteral("ttyUSB0"), 90, named, &mmsi);
                QVERIFY2(reserved.ok(), qPrintable(reserved.message));
                QVERIFY2(!handedOut.contains(mmsi),
                         qPrintable(QStringLiteral("%1 handed out twice").arg(mmsi)));
                handedOut << mmsi;
            }
            // The crash comes right after the round's commits, well inside the 10 s walwriter
            // delay set in initTestCase.
            QVERIFY(m_server.crash().isEmpty());
        }
        QVERIFY(m_server.start().isEmpty());
    }
    // A new Ledger opened after the last restart looks up every handed-out MMSI. A found flag of
    // false means that commit was lost.
    Ledger after(QStringLiteral("check"));
    QVERIFY(after.open(locationOf(url)).ok());
    for (quint32 mmsi : handedOut) {
        LedgerUnit unit;
        bool found = false;
        QVERIFY(after.find(mmsi, &unit, &found).ok());
        QVERIFY2(found, qPrintable(QStringLiteral("MMSI %1 was lost in a crash").arg(mmsi)));
    }
    qInfo("%d crashes, %d reservations, none lost", kCrashes, int(handedOut.size()));
}

// Another station holds the range (frozen in the middle of a reservation):
// the wait ends within the wait limit, and the line can stop.
void TestLedgerPostgres::lockHeldElsewhereEndsTheWait()
{
    const QString url = freshDatabase(QStringLiteral("held"));
    Ledger ledger(QStringLiteral("east"));
    // The wait limit is in milliseconds; the log line and the frozen-server message both read it
    // as 3 s.
    ledger.setWaitLimit(3000);
    QVERIFY(ledger.open(locationOf(url)).ok());
    QVERIFY(ledger.useRange(kFirst, 999999999).ok());
    // Uses the role "held" and the password "held-pw" that freshDatabase made for this database.
    RawConnection other(m_server, QStringLiteral("held"), QStringLiteral("held"), QStringLiteral("held-pw"));
    QVERIFY(other.isOpen());
    QVERIFY(other.exec(QStringLiteral("BEGIN")));
    // Locks the last_mmsi row of ledger_meta inside an open transaction. reserve has to wait for
    // this lock until the other connection rolls back.
    QVERIFY(other.exec(QStringLiteral("SELECT value FROM ledger_meta WHERE key = 'last_mmsi' FOR UPDATE")));

    QElapsedTimer clock;
    clock.start();
    quint32 mmsi = 0;
    // Only the fault and the word "lock" in the message are checked. The elapsed time is logged
    // but not compared with the limit.
    const LedgerResult result = ledger.reserve(QStringLiteral("ttyUSB0"), 90, named, &mmsi);
    const qint64 waited = clock.elapsed();
    QCOMPARE(int(result.fault), int(LedgerFault::WentAway));
    QVERIFY2(result.message.contains(QStringLiteral("lock")), qPrintable(result.message));
    qInfo("a held range lock ended the wait after %lld ms (wait limit 3000 ms)", waited);
    // Rolling back releases the row lock before the RawConnection destructor drops the connection.
    QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
}

// A stopped server still accepts TCP and never answers: only the client
// can end the wait.
void TestLedgerPostgres::frozenServerEndsTheWait()
{
    const QString url = freshDatabase(QStringLiteral("frozen"));
    Ledger ledger(QStringLiteral("east"));
    ledger.setWaitLimit(3000);
    QVERIFY(ledger.open(locationOf(url)).ok());
    QVERIFY(ledger.useRange(kFirst, 999999999).ok());
    // Once frozen, the server accepts TCP but never answers. Only the Ledger's own 3000 ms limit
    // can end reserve.
    QVERIFY(m_server.freeze().isEmpty());
    QElapsedTimer clock;
    clock.start();
    quint32 mmsi = 0;
    const LedgerResult result = ledger.reserve(QStringLiteral("ttyUSB0"), 90, named, &mmsi);
    const qint64 waited = clock.elapsed();
    // The server is thawed before any check, because a failing QCOMPARE returns at once and would
    // otherwise leave the shared server frozen for the tests after this one.
    QVERIFY(m_server.thaw().isEmpty());
    QCOMPARE(int(result.fault), int(LedgerFault::WentAway));
    // This text ties the ended wait to the 3000 ms limit given to setWaitLimit.
    QVERIFY2(result.message.contains(QStringLiteral("no answer within 3 s")), qPrintable(result.message));
    qInfo("a frozen server ended the wait after %lld ms (wait limit 3000 ms)", waited);

    // Nothing of it reached the ledger.
    Ledger after(QStringLiteral("check"));
    QVERIFY(after.open(locationOf(url)).ok());
    qint64 next = 0;
    // A new Ledger on the thawed server still reports kFirst as the next free MMSI. The timed-out
    // reservation left nothing behind.
    QVERIFY(after.nextFree(&next).ok());
    QCOMPARE(next, qint64(kFirst));
}

void TestLedgerPostgres::cancelEndsTheWaitAndRecordsNothing_data()
{
    // Selects how cancellation arrives: false means cancel() from a std::thread, true means
    // cancelAll() from the SIGALRM handler.
    QTest::addColumn<bool>("fromSignal");
    QTest::newRow("cancel() from another thread") << false;
    QTest::newRow("cancelAll() from a signal handler, as on Ctrl+C") << true;
}

// Ctrl+C while a line waits for the range: another thread (or the signal
// handler) cancels, the wait ends at once (long before the wait limit), the
// reservation is rolled back whole and the ledger takes no further call.
void TestLedgerPostgres::cancelEndsTheWaitAndRecordsNothing()
{
    QFETCH(bool, fromSignal);
    // Gives each row its own database, "cancelled0" or "cancelled1", so the two rows do not share
    // rows or locks.
    const QString name = QStringLiteral("cancelled%1").arg(int(fromSignal));
    const QString url = freshDatabase(name);
    Ledger ledger(QStringLiteral("east"));
    QVERIFY(ledger.open(locationOf(url)).ok());
    QVERIFY(ledger.useRange(kFirst, 999999999).ok());
    quint32 mmsi = 0;
    // One successful reservation comes first, so the ledger holds exactly one reserved row at
    // kFirst. The checks at the end count on that row.
    QVERIFY(ledger.reserve(QStringLiteral("ttyUSB0"), 90, named, &mmsi).ok());
    RawConnection other(m_server, name, name, name + QStringLiteral("-pw"));
    QVERIFY(other.exec(QStringLiteral("BEGIN")));
    QVERIFY(other.exec(QStringLiteral("SELECT value FROM ledger_meta WHERE key = 'last_mmsi' FOR UPDATE")));

    std::thread stopper;
    if (fromSignal) {
        // it_value of 300000 µs with a zero interval fires a single alarm 300 ms after setitimer
        // and never repeats it.
        std::signal(SIGALRM, cancelOnAlarm);
        itimerval in300ms{};
        in300ms.it_value.tv_usec = 300000;
        QVERIFY(::setitimer(ITIMER_REAL, &in300ms, nullptr) == 0);
    } else {
        // The lambda captures the ledger by reference. The thread is joined further down, before
        // the ledger goes out of scope.
        stopper = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            ledger.cancel();
        });
    }
    QElapsedTimer clock;
    clock.start();
    const LedgerResult result = ledger.reserve(QStringLiteral("ttyUSB0"), 90, named, &mmsi);
    const qint64 waited = clock.elapsed();
    // Only the thread row made a joinable thread; a default-constructed std::thread is not
    // joinable.
    if (stopper.joinable())
        stopper.join();
    // Restores the default SIGALRM disposition, so no handler stays installed for the tests that
    // follow.
    std::signal(SIGALRM, SIG_DFL);
    QCOMPARE(int(result.fault), int(LedgerFault::WentAway));
    QVERIFY2(result.message.contains(QStringLiteral("stopped")), qPrintable(result.message));
    // setWaitLimit is never called here, so the bound is half of the Ledger's default limit. A
    // wait that ended by that limit instead of by the cancel fails this check.
    QVERIFY2(waited < ledger.waitLimit() / 2, qPrintable(QString::number(waited)));
    qInfo("cancel() ended a lock wait %lld ms after the call began (cancelled at 300 ms)", waited);
    QVERIFY(ledger.cancelled());
    // Once cancelled, the Ledger refuses later calls too: settle on kFirst returns WentAway as
    // well.
    const LedgerResult later = ledger.settle(kFirst, UnitStatus::kOk);
    QCOMPARE(int(later.fault), int(LedgerFault::WentAway));
    QVERIFY(other.exec(QStringLiteral("ROLLBACK")));

    // A ledger made after the cancel works.
    Ledger after(QStringLiteral("check"));
    QVERIFY(after.open(locationOf(url)).ok());
    QList<LedgerUnit> rows;
    QVERIFY(after.units(&rows).ok());
    QCOMPARE(rows.size(), 1);
    // One row, still reserved, and the next free MMSI is kFirst + 1. The cancelled reservation
    // used no MMSI.
    QCOMPARE(rows[0].status, UnitStatus::kReserved); // the settle after cancel() did not happen
    qint64 next = 0;
    QVERIFY(after.nextFree(&next).ok());
    QCOMPARE(next, qint64(kFirst + 1));
}

void TestLedgerPostgres::urlOptions_data()
{
    // Each row gives the query text appended after '?', whether open should succeed, and the text
    // a failure message must contain.
    QTest::addColumn<QString>("options");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("said");
    QTest::newRow("TLS required, server has none") << "sslmode=require" << false << "SSL";
    QTest::newRow("no such root certificate")
        << "sslmode=verify-full&sslrootcert=/nonexistent/root.crt" << false << "root.crt";
    QTest::newRow("TLS if the server has it") << "sslmode=prefer" << true << QString();
    // The options value is percent-encoded; "-c%20work_mem%3D8MB" decodes to "-c work_mem=8MB".
    QTest::newRow("connect_timeout, options")
        << "connect_timeout=5&options=-c%20work_mem%3D8MB" << true << QString();
    QTest::newRow("unknown option of the server")
        << "options=-c%20no_such_setting%3D1" << false << "no_such_setting";
}

void TestLedgerPostgres::urlOptions()
{
    QFETCH(QString, options);
    QFETCH(bool, opens);
    QFETCH(QString, said);
    // A static local is initialised once, on the first row, so the "options" database is created
    // only once and every later row reuses its URL.
    static const QString url = freshDatabase(QStringLiteral("options"));
    Ledger ledger(QStringLiteral("east"));
    const LedgerResult result = ledger.open(locationOf(url + QLatin1Char('?') + options));
    QVERIFY2(result.ok() == opens, qPrintable(result.message));
    if (!opens) {
        QCOMPARE(int(result.fault), int(LedgerFault::CannotOpen));
        QVERIFY2(result.message.contains(said), qPrintable(result.message));
        // Even when open fails, its message must not contain this role's password, "options-pw".
        QVERIFY(!result.message.contains(QStringLiteral("options-pw")));
    }
}

// verify-full against a server whose certificate this test made: the
// connection is encrypted, and the application name reaches the server. A
// role the server admits only with a client certificate gets in with the
// URL's sslcert and sslkey, and not without them.
void TestLedgerPostgres::tlsWithCertificate()
{
    PostgresServer tls;
    QString rootCert;
    // useTls writes the path of the root certificate it made into rootCert. The server is not
    // started yet.
    QString problem = tls.useTls(&rootCert);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // Lets the server check client certificates signed by the same root.
    tls.setSetting(QStringLiteral("ssl_ca_file"), rootCert);
    QFile hba(tls.folder() + QStringLiteral("/data/pg_hba.conf"));
    QVERIFY(hba.open(QIODevice::ReadOnly));
    const QByteArray rules = hba.readAll();
    hba.close();
    QVERIFY(hba.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Prepends a hostssl rule for the role carrier. PostgreSQL applies the first pg_hba.conf line
    // that matches, so this rule has to come before the existing ones, and it has to be written
    // before start reads the file.
    hba.write("hostssl all carrier 127.0.0.1/32 scram-sha-256 clientcert=verify-full\n" + rules);
    hba.close();
    problem = tls.start();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(
        tls.createDatabase(QStringLiteral("secure"), QStringLiteral("line"), QStringLiteral("pw")).isEmpty());
    // verify-full needs the server's certificate to chain to rootCert and match the host.
    // application_name tags the session so it can be found in pg_stat_activity.
    const QString url = tls.url(QStringLiteral("secure"), QStringLiteral("line"), QStringLiteral("pw"))
        + QStringLiteral("?sslmode=verify-full&sslrootcert=%1&application_name=ledger-tls-check")
              .arg(rootCert);
    Ledger ledger(QStringLiteral("east"));
    const LedgerResult opened = ledger.open(locationOf(url));
    QVERIFY2(opened.ok(), qPrintable(opened.message));
    // execute reports only a problem string, never rows, so the ssl flag of the tagged session is
    // copied into a table for the next statement to inspect.
    QVERIFY(tls.execute(QStringLiteral("CREATE TABLE seen AS SELECT s.ssl FROM pg_stat_ssl s "
                                       "JOIN pg_stat_activity a USING (pid) "
                                       "WHERE a.application_name = 'ledger-tls-check'"),
                        QStringLiteral("secure"))
                .isEmpty());
    // The DO block raises unless exactly one tagged row has ssl true, which makes execute return a
    // problem and fails the QVERIFY.
    QVERIFY(tls.execute(QStringLiteral("DO $$ BEGIN IF (SELECT count(*) FROM seen WHERE ssl) <> 1 THEN "
                                       "RAISE EXCEPTION 'not encrypted'; END IF; END $$"),
                        QStringLiteral("secure"))
                .isEmpty());

    // Another authority's certificate is not this server's.
    QTemporaryDir other;
    const QString wrongRoot = other.filePath(QStringLiteral("wrong.crt"));
    // A self-signed root from an unrelated authority, with a new P-256 key that is never used
    // again.
    problem = runOpenssl({"req", "-x509", "-days", "2", "-subj", "/CN=another authority", "-newkey", "ec",
                          "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                          other.filePath("wrong.key"), "-out", wrongRoot});
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    Ledger refused(QStringLiteral("east"));
    // Only sslrootcert changes. verify-full must refuse, because the server's certificate was not
    // signed by this root.
    const LedgerResult wrong = refused.open(locationOf(QString(url).replace(rootCert, wrongRoot)));
    QCOMPARE(int(wrong.fault), int(LedgerFault::CannotOpen));

    // A client certificate for the role "carrier", from the server's authority.
    QVERIFY(tls.createDatabase(QStringLiteral("carried"), QStringLiteral("carrier"), QStringLiteral("pw"))
                .isEmpty());
    const QString clientKey = other.filePath(QStringLiteral("client.key"));
    const QString clientCert = other.filePath(QStringLiteral("client.crt"));
    // The authority's private key is expected as ca.key in the folder that holds rootCert.
    const QString authority = QFileInfo(rootCert).absolutePath();
    const QList<QStringList> steps{
        {"req", "-subj", "/CN=carrier", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
         "-keyout", clientKey, "-out", other.filePath("client.csr")},
        {"x509", "-req", "-in", other.filePath("client.csr"), "-CA", rootCert, "-CAkey",
         authority + QStringLiteral("/ca.key"), "-CAcreateserial", "-CAserial", other.filePath("ca.srl"),
         "-days", "2", "-out", clientCert},
    };
    // Makes the key and the signing request first, then signs the request with the server's root.
    // Any openssl failure stops the test.
    for (const QStringList &arguments : steps) {
        problem = runOpenssl(arguments);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
    // The client library uses a key only when no one else may read it.
    QVERIFY(QFile::setPermissions(clientKey, QFile::ReadOwner | QFile::WriteOwner));
    // Same verify-full settings as before, but for the role carrier, which the new hostssl rule
    // covers.
    const QString carried
        = tls.url(QStringLiteral("carried"), QStringLiteral("carrier"), QStringLiteral("pw"))
        + QStringLiteral("?sslmode=verify-full&sslrootcert=%1").arg(rootCert);
    Ledger withCertificate(QStringLiteral("east"));
    const LedgerResult certified = withCertificate.open(
        locationOf(carried + QStringLiteral("&sslcert=%1&sslkey=%2").arg(clientCert, clientKey)));
    QVERIFY2(certified.ok(), qPrintable(certified.message));
    Ledger withoutCertificate(QStringLiteral("east"));
    // Names files that were never created, so the connection offers no usable client certificate.
    // The clientcert=verify-full rule must then refuse it, with "certificate" in the message.
    const LedgerResult uncertified = withoutCertificate.open(
        locationOf(carried
                   + QStringLiteral("&sslcert=%1&sslkey=%2")
                         .arg(other.filePath("none.crt"), other.filePath("none.key"))));
    QCOMPARE(int(uncertified.fault), int(LedgerFault::CannotOpen));
    QVERIFY2(uncertified.message.contains(QLatin1String("certificate")), qPrintable(uncertified.message));
    QVERIFY(tls.stop().isEmpty());
}

// No session setting makes up for a server that never flushes its disk.
void TestLedgerPostgres::serverWithoutFsyncIsRefused()
{
    PostgresServer careless;
    // A server started with fsync off. open must refuse it however the session is configured,
    // naming "fsync = off".
    careless.setSetting(QStringLiteral("fsync"), QStringLiteral("off"));
    QString problem = careless.start();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(careless.createDatabase(QStringLiteral("fast"), QStringLiteral("line"), QStringLiteral("pw"))
                .isEmpty());
    Ledger ledger(QStringLiteral("east"));
    const LedgerResult result = ledger.open(
        locationOf(careless.url(QStringLiteral("fast"), QStringLiteral("line"), QStringLiteral("pw"))));
    QCOMPARE(int(result.fault), int(LedgerFault::CannotOpen));
    QVERIFY2(result.message.contains(QStringLiteral("fsync = off")), qPrintable(result.message));
    QVERIFY(careless.stop().isEmpty());
}

void TestLedgerPostgres::passwordFromTheClientLibrary_data()
{
    // Which of the three client-library sources supplies the password in each row.
    QTest::addColumn<QString>("source");
    QTest::newRow("PGPASSWORD") << "env";
    QTest::newRow("password file") << "passfile";
    QTest::newRow("service file") << "service";
}

// A URL without the password: the client library finds it, as psql does.
void TestLedgerPostgres::passwordFromTheClientLibrary()
{
    QFETCH(QString, source);
    // Static, so the "secrets" database and its role are created on the first row only.
    static const QString url = freshDatabase(QStringLiteral("secrets"));
    QVERIFY(!url.isEmpty());
    const QString port = QString::number(m_server.port());
    QTemporaryDir dir;
    // The URL names the user and the database but carries no password.
    QString bare = QStringLiteral("postgresql://secrets@127.0.0.1:%1/secrets").arg(port);
    // Without any source the server refuses.
    {
        Ledger ledger(QStringLiteral("east"));
        qunsetenv("PGPASSWORD");
        // PGPASSWORD is unset, and passfile points at a path that does not exist, so the client
        // library has no password to offer and the server must refuse.
        const LedgerResult refused = ledger.open(locationOf(bare + QStringLiteral("?passfile=/nonexistent")));
        QCOMPARE(int(refused.fault), int(LedgerFault::CannotOpen));
    }
    QByteArray variable;
    if (source == QLatin1String("env")) {
        variable = "PGPASSWORD";
        qputenv(variable, "secrets-pw");
    } else if (source == QLatin1String("passfile")) {
        const QString path = dir.filePath(QStringLiteral("pgpass"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One line in the client library's password file format: host, port, database, user and
        // password, separated by colons.
        file.write(QStringLiteral("127.0.0.1:%1:secrets:secrets:secrets-pw\n").arg(port).toUtf8());
        file.close();
        // The client library ignores a password file that others may read, so it is made
        // owner-only.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        bare += QStringLiteral("?passfile=") + path;
    } else {
        const QString path = dir.filePath(QStringLiteral("pg_service.conf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("[line]\nhost=127.0.0.1\nport=%1\ndbname=secrets\nuser=secrets\n"
                                  "password=secrets-pw\n")
                       .arg(port)
                       .toUtf8());
        file.close();
        variable = "PGSERVICEFILE";
        qputenv(variable, QFile::encodeName(path));
        // This URL has no host or user; every connection setting comes from the [line] section of
        // the file named by PGSERVICEFILE.
        bare = QStringLiteral("postgresql:///?service=line");
    }
    Ledger ledger(QStringLiteral("east"));
    const LedgerResult opened = ledger.open(locationOf(bare));
    // The variable is unset right after open, before a failing QVERIFY can return, so it cannot
    // reach later rows.
    if (!variable.isEmpty())
        qunsetenv(variable);
    QVERIFY2(opened.ok(), qPrintable(opened.message));
    quint32 mmsi = 0;
    QVERIFY(ledger.useRange(kFirst, 999999999).ok());
    // A reservation must succeed on a connection whose password came from the client library.
    QVERIFY(ledger.reserve(QStringLiteral("ttyUSB0"), 90, named, &mmsi).ok());
}

// Runs the test class without creating a GUI application.
QTEST_GUILESS_MAIN(TestLedgerPostgres)
#include "tst_ledger_postgres.moc"
