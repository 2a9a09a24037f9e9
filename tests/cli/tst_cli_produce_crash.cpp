// locator-cli produce killed with SIGKILL at many moments of a unit, then
// started again on the same ledger and the same line: no MMSI reaches two
// locators, every MMSI sent has a row, none is skipped without one.
#include "CliHarness.h"
#include "LedgerCheck.h"

#include "SimulatedLocator.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString kPassword = QStringLiteral("13579");
constexpr quint32 kFirst = 412000001;
} // namespace

class TestCliProduceCrash : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void killedAndRestarted_data();
    void killedAndRestarted();
    void killsFellBetweenFrameAndOutcome();
    void signalsReachOnlyALiveChild();

private:
    QStringList produce(const QStringList &more) const
    {
        return QStringList{"produce",  "--port", m_sim.devicePath(), "--password",           kPassword,
                           "--ledger", m_ledger, "--first-mmsi",     QString::number(kFirst)}
        + more;
    }

    SimulatedLocator m_sim;
    QTemporaryDir m_dir;
    QString m_ledger;
    QList<quint32> m_framed; // every frame of every run, in order
};

void TestCliProduceCrash::initTestCase()
{
    QVERIFY(m_sim.start());
    m_sim.setPassword(kPassword);
    m_sim.setLineMode(50);
    // One ledger and one line through every row, as a factory line that is
    // killed again and again.
    m_ledger = m_dir.filePath(QStringLiteral("line.sqlite"));
}

void TestCliProduceCrash::killedAndRestarted_data()
{
    QTest::addColumn<int>("afterRequests"); // kill when the locator has received this many requests
    QTest::addColumn<int>("afterMs");       // or this long after the start
    // A unit is: presence check, password, read, (reservation), frame,
    // password, read-back, then checks until it is taken off.
    for (int k : {1, 2, 3, 4, 5, 6, 7, 8, 10, 13})
        QTest::addRow("at request %d", k) << k << -1;
    for (int ms : {60, 250, 500, 900})
        QTest::addRow("after %d ms", ms) << -1 << ms;
}

void TestCliProduceCrash::killedAndRestarted()
{
    QFETCH(int, afterRequests);
    QFETCH(int, afterMs);

    m_sim.clearLog();
    CliProcess line;
    int seen = 0;
    const QMetaObject::Connection killer = connect(&m_sim, &SimulatedLocator::requestReceived, this, [&] {
        if (++seen == afterRequests)
            line.killNow(); // before the locator's reply leaves
    });
    line.start(produce({}));
    if (afterMs >= 0)
        line.killAfter(afterMs);
    const CliRun killed = line.finish(30000);
    disconnect(killer);
    QVERIFY(killed.finished);
    QCOMPARE(killed.exitCode, -1); // killed, not ended
    m_framed << framedMmsis(m_sim);

    // Started again: it goes on, and the unit it finds is either recognised
    // or given a fresh MMSI.
    m_sim.clearLog();
    const CliRun again = runCli(produce({"--count", "1"}), 60000);
    QVERIFY2(again.exitCode == 0, qPrintable(again.err));
    m_framed << framedMmsis(m_sim);

    const QList<LedgerUnit> rows = ledgerRows(m_ledger);
    const QString breaches = ledgerBreaches(rows, {m_framed}, kFirst);
    QVERIFY2(breaches.isEmpty(), qPrintable(breaches));
    // Only an MMSI whose outcome was cut off may stay reserved, and it was
    // never sent again after the restart.
    for (const LedgerUnit &row : rows) {
        if (row.status == UnitStatus::kReserved)
            QVERIFY2(m_framed.count(quint32(row.mmsi)) <= 1, qPrintable(QString::number(row.mmsi)));
    }
}

// The rows above reached the hard moment: a unit that got its frame while
// its outcome was never recorded, found again after the restart.
void TestCliProduceCrash::killsFellBetweenFrameAndOutcome()
{
    int recognised = 0;
    for (const LedgerUnit &row : ledgerRows(m_ledger))
        recognised += row.note == QLatin1String("verified after a restart") ? 1 : 0;
    QVERIFY(recognised >= 1);
}

// A kill meant for a run that has already ended (or whose object is gone)
// reaches nobody: not this test, not its process group.
void TestCliProduceCrash::signalsReachOnlyALiveChild()
{
    QProcess neighbour; // in our process group, as ctest is
    neighbour.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    QVERIFY(neighbour.waitForStarted(5000));
    {
        CliProcess ended;
        ended.start({"--version"});
        QVERIFY(ended.finish(10000).finished);
        ended.killNow();
        ended.interrupt();
        ended.killAfter(10);
    }
    QTest::qWait(100); // the timer of the object gone would fire now
    QCOMPARE(neighbour.state(), QProcess::Running);
    neighbour.kill();
    neighbour.waitForFinished(5000);
}

QTEST_GUILESS_MAIN(TestCliProduceCrash)
#include "tst_cli_produce_crash.moc"
