// The factory line on a shared PostgreSQL ledger (a throw-away server of the
// machine's postgresql package): two stations at once, one of them with two
// ports, share one sequence; the server going away stops the line before
// another frame is sent.
#include "CliHarness.h"
#include "LedgerCheck.h"
#include "PostgresServer.h"

#include "SimulatedLocator.h"

#include <QElapsedTimer>
#include <QtTest>

#include <memory>
#include <vector>

namespace {
const QString kPassword = QStringLiteral("975310");
constexpr quint32 kFirst = 412100001;

std::unique_ptr<SimulatedLocator> lineOfLocators()
{
    auto sim = std::make_unique<SimulatedLocator>();
    if (!sim->start())
        return nullptr;
    sim->setPassword(kPassword);
    sim->setLineMode(50);
    return sim;
}
} // namespace

class TestCliProducePostgres : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void twoStationsShareTheLedger();
    void serverGoesAwayMidRun();
    void serverCrashesWhileTheLineRuns();
    void ctrlCWhileTheServerIsFrozen_data();
    void ctrlCWhileTheServerIsFrozen();

private:
    QStringList produce(const QString &station, const QList<SimulatedLocator *> &ports, const QString &url,
                        const QStringList &more) const
    {
        QStringList arguments{
            "produce",      "--password",           kPassword, "--ledger", url, "--station", station,
            "--first-mmsi", QString::number(kFirst)};
        for (SimulatedLocator *sim : ports)
            arguments << "--port" << sim->devicePath();
        return arguments + more;
    }

    PostgresServer m_server;
};

void TestCliProducePostgres::initTestCase()
{
    // Asynchronous commits reach the disk only every 10 s: a session that
    // keeps them loses its last reservations in a crash of the server.
    m_server.setSetting("wal_writer_delay", "10s");
    const QString problem = m_server.start();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(m_server.createDatabase("shared", "line", "line-pw").isEmpty());
    QVERIFY(m_server.createDatabase("fragile", "line2", "line2-pw").isEmpty());
}

void TestCliProducePostgres::cleanupTestCase()
{
    const QString problem = m_server.stop();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestCliProducePostgres::twoStationsShareTheLedger()
{
    const QString url = m_server.url("shared", "line", "line-pw");
    auto east = lineOfLocators();
    auto west1 = lineOfLocators();
    auto west2 = lineOfLocators();
    QVERIFY(east && west1 && west2);
    CliProcess a, b;
    a.start(produce("east", {east.get()}, url, {"--count", "4"}));
    b.start(produce("west", {west1.get(), west2.get()}, url, {"--count", "6"}));
    const CliRun runA = a.finish(120000);
    const CliRun runB = b.finish(120000);
    QVERIFY2(runA.exitCode == 0, qPrintable(runA.err));
    QVERIFY2(runB.exitCode == 0, qPrintable(runB.err));
    QVERIFY(!runA.err.contains("line-pw"));

    LedgerLocation where;
    QString problem;
    QVERIFY(parseLedgerLocation(url, &where, &problem));
    const QList<LedgerUnit> rows = ledgerRows(where);
    QCOMPARE(rows.size(), 10);
    int fromEast = 0;
    for (const LedgerUnit &row : rows) {
        QCOMPARE(row.status, UnitStatus::kOk);
        fromEast += row.station == QLatin1String("east") ? 1 : 0;
    }
    QCOMPARE(fromEast, 4);
    const QString breaches
        = ledgerBreaches(rows, {framedMmsis(*east), framedMmsis(*west1), framedMmsis(*west2)}, kFirst);
    QVERIFY2(breaches.isEmpty(), qPrintable(breaches));

    // The export reads the same rows; the password is stored nowhere.
    const CliRun exported = runCli({"ledger", "export", "--ledger", url});
    QCOMPARE(exported.exitCode, 0);
    QCOMPARE(exported.out.count('\n'), 11);
    QVERIFY(!exported.out.contains("line-pw"));
}

void TestCliProducePostgres::serverGoesAwayMidRun()
{
    const QString url = m_server.url("fragile", "line2", "line2-pw");
    auto sim = lineOfLocators();
    QVERIFY(sim);
    CliProcess line;
    line.start(produce("east", {sim.get()}, url, {}));
    QVERIFY(line.waitForErr(QStringLiteral("programmed MMSI %1").arg(kFirst), 30000));
    QVERIFY(m_server.stop().isEmpty());
    const CliRun run = line.finish(60000);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 9);
    QVERIFY2(run.err.contains("the line on " + sim->devicePath() + " stopped"), qPrintable(run.err));
    const QList<quint32> framed = framedMmsis(*sim);
    QCOMPARE(framed, (QList<quint32>{kFirst}));

    // Back again: the line goes on after what the ledger holds.
    QVERIFY(m_server.start().isEmpty());
    sim->clearLog();
    const CliRun again = runCli(produce("east", {sim.get()}, url, {"--count", "1"}));
    QVERIFY2(again.exitCode == 0, qPrintable(again.err));
    LedgerLocation where;
    QString problem;
    QVERIFY(parseLedgerLocation(url, &where, &problem));
    const QString breaches = ledgerBreaches(ledgerRows(where), {framed + framedMmsis(*sim)}, kFirst);
    QVERIFY2(breaches.isEmpty(), qPrintable(breaches));
    QCOMPARE(framedMmsis(*sim), (QList<quint32>{kFirst + 1}));
}

// A database tuned to synchronous_commit = off, its server crashed again and
// again while a line produces: no MMSI reaches two units, every MMSI sent
// has its row.
void TestCliProducePostgres::serverCrashesWhileTheLineRuns()
{
    QVERIFY(m_server.createDatabase("crashing", "line3", "line3-pw").isEmpty());
    QVERIFY(m_server.execute("ALTER DATABASE crashing SET synchronous_commit = off").isEmpty());
    const QString url = m_server.url("crashing", "line3", "line3-pw");
    auto sim = lineOfLocators();
    QVERIFY(sim);
    QList<quint32> framed;
    constexpr int kCrashes = 3;
    for (int crash = 0; crash < kCrashes; ++crash) {
        sim->clearLog();
        CliProcess line;
        line.start(produce("east", {sim.get()}, url, {}));
        QVERIFY(line.waitForErr("programmed MMSI", 30000));
        QTest::qWait(1500); // a few more units
        QVERIFY(m_server.crash().isEmpty());
        const CliRun run = line.finish(60000);
        QCOMPARE(run.exitCode, 9);
        framed << framedMmsis(*sim);
        QVERIFY(m_server.start().isEmpty());
    }
    LedgerLocation where;
    QString problem;
    QVERIFY(parseLedgerLocation(url, &where, &problem));
    const QString breaches = ledgerBreaches(ledgerRows(where), {framed}, kFirst);
    QVERIFY2(breaches.isEmpty(), qPrintable(breaches));
    qInfo("%d crashes while producing, %d frames sent, no MMSI twice", kCrashes, int(framed.size()));
}

// The server stops answering (its processes frozen) while a line works: a
// Ctrl+C still ends the run within the grace a unit gets to finish, well
// before the ledger's own wait limit, and nothing sent is left without a row.
void TestCliProducePostgres::ctrlCWhileTheServerIsFrozen_data()
{
    QTest::addColumn<int>("frozenMs");
    QTest::addColumn<QString>("database");

    // Ctrl+C at once finds the line between units, and the run's summary
    // asks the frozen server; later, the line itself waits for it.
    QTest::newRow("between units") << 0 << "frozen1";
    QTest::newRow("waiting for the server") << 1500 << "frozen2";
}

void TestCliProducePostgres::ctrlCWhileTheServerIsFrozen()
{
    QFETCH(int, frozenMs);
    QFETCH(QString, database);

    const QString user = database + QStringLiteral("_line");
    const QString created = m_server.createDatabase(database, user, "line4-pw");
    QVERIFY2(created.isEmpty(), qPrintable(created));
    const QString url = m_server.url(database, user, "line4-pw");
    auto sim = lineOfLocators();
    QVERIFY(sim);
    CliProcess line;
    line.start(produce("east", {sim.get()}, url, {}));
    QVERIFY(line.waitForErr(QStringLiteral("programmed MMSI %1").arg(kFirst), 30000));
    QVERIFY(m_server.freeze().isEmpty());
    QTest::qWait(frozenMs);
    QElapsedTimer clock;
    clock.start();
    line.interrupt();
    const CliRun run = line.finish(20000);
    const qint64 tookMs = clock.elapsed();
    QVERIFY(m_server.thaw().isEmpty());
    QVERIFY2(run.finished, "Ctrl+C did not end the run while the server was frozen");
    QVERIFY2(tookMs < 10000, qPrintable(QStringLiteral("took %1 ms").arg(tookMs)));
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // What could not wait for the server is said, not left out in silence.
    QVERIFY2(run.err.contains(QLatin1String("stopped while it waited for the database")),
             qPrintable(run.err));

    LedgerLocation where;
    QString problem;
    QVERIFY(parseLedgerLocation(url, &where, &problem));
    const QString breaches = ledgerBreaches(ledgerRows(where), {framedMmsis(*sim)}, kFirst);
    QVERIFY2(breaches.isEmpty(), qPrintable(breaches));
}

QTEST_GUILESS_MAIN(TestCliProducePostgres)
#include "tst_cli_produce_postgres.moc"
