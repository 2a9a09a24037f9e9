// The factory line's ledger on a full disk and on a read-only file system
// (small tmpfs mounts in a mount namespace of the test's own): the line
// stops before sending a frame whose MMSI is not committed, says why, and
// every MMSI sent is in the ledger.
#include "CliHarness.h"
#include "LedgerCheck.h"
#include "MustRun.h"
#include "PrivateMounts.h"

#include "SimulatedLocator.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kPassword = QStringLiteral("112233");
constexpr quint32 kFirst = 412000001;

QString g_noMounts; // why this test cannot mount, if it cannot

// Writes zeros until the file system is full.
void fillUp(const QString &folder)
{
    QFile filler(QDir(folder).filePath(QStringLiteral("filler")));
    QVERIFY(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, '\0');
    while (filler.write(block) == block.size() && filler.flush()) { }
}

} // namespace

class TestCliProduceFaults : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void diskFullBeforeTheFirstUnit();
    void diskFullMidRun();
    void readOnlyLedger();
    void readOnlyExportAfterAKilledRun();

private:
    QStringList produce(const QStringList &more) const
    {
        return QStringList{"produce",  "--port", m_sim->devicePath(), "--password",           kPassword,
                           "--ledger", m_ledger, "--first-mmsi",      QString::number(kFirst)}
        + more;
    }
    // A first run of two units, so the ledger has rows.
    void twoUnits();

    std::unique_ptr<SimulatedLocator> m_sim;
    QTemporaryDir m_dir;
    QString m_mount;
    QString m_ledger;
};

void TestCliProduceFaults::init()
{
    if (!g_noMounts.isEmpty())
        LOCATOR_SKIP_UNLESS_REQUIRED(QStringLiteral("no mount namespace here (%1)").arg(g_noMounts));
    m_sim = std::make_unique<SimulatedLocator>();
    QVERIFY(m_sim->start());
    m_sim->setPassword(kPassword);
    m_sim->setLineMode(50);
    m_mount = m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction()));
    QVERIFY(QDir().mkpath(m_mount));
    const QString problem = mountTmpfs(m_mount, 256, false);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    m_ledger = QDir(m_mount).filePath(QStringLiteral("line.sqlite"));
}

void TestCliProduceFaults::cleanup()
{
    m_sim.reset();
    if (!m_mount.isEmpty())
        (void)unmount(m_mount);
}

void TestCliProduceFaults::twoUnits()
{
    const CliRun run = runCli(produce({"--count", "2"}));
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
}

void TestCliProduceFaults::diskFullBeforeTheFirstUnit()
{
    fillUp(m_mount);
    const CliRun run = runCli(produce({"--count", "1"}));
    QCOMPARE(run.exitCode, 8);
    QVERIFY2(run.err.contains("database or disk is full"), qPrintable(run.err));
    QVERIFY(m_sim->requests().isEmpty());
}

void TestCliProduceFaults::diskFullMidRun()
{
    CliProcess line;
    line.start(produce({}));
    QVERIFY(line.waitForErr(QStringLiteral("programmed MMSI %1").arg(kFirst), 30000));
    fillUp(m_mount);
    const CliRun run = line.finish(30000);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 9);
    QVERIFY2(run.err.contains("the ledger " + m_ledger + " cannot be written: database or disk is full")
                 && run.err.contains("stopped"),
             qPrintable(run.err));
    const QList<quint32> framed = framedMmsis(*m_sim);
    QCOMPARE(framed, (QList<quint32>{kFirst}));

    // With room again, the line goes on after what the ledger holds.
    QVERIFY(QFile::remove(QDir(m_mount).filePath(QStringLiteral("filler"))));
    m_sim->clearLog();
    const CliRun again = runCli(produce({"--count", "1"}));
    QVERIFY2(again.exitCode == 0, qPrintable(again.err));
    const QList<LedgerUnit> rows = ledgerRows(m_ledger);
    const QString breaches = ledgerBreaches(rows, {framed + framedMmsis(*m_sim)}, kFirst);
    QVERIFY2(breaches.isEmpty(), qPrintable(breaches));
    QCOMPARE(framedMmsis(*m_sim), (QList<quint32>{kFirst + 1}));
}

void TestCliProduceFaults::readOnlyLedger()
{
    twoUnits();
    // No file is open for writing now, so the file system can turn read-only.
    const QString problem = remountReadOnly(m_mount);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    m_sim->clearLog();

    const CliRun run = runCli(produce({"--count", "1"}));
    QCOMPARE(run.exitCode, 8);
    QVERIFY2(run.err.contains("cannot open the ledger " + m_ledger) && run.err.contains("read-only"),
             qPrintable(run.err));
    QVERIFY(m_sim->requests().isEmpty());
    // It can still be read and exported.
    const CliRun exported = runCli({"ledger", "export", "--ledger", m_ledger});
    QVERIFY2(exported.exitCode == 0, qPrintable(exported.err));
    QCOMPARE(exported.out.count('\n'), 3);
}

// A run killed mid-way leaves rows in the write-ahead log only; without the
// log's index (-shm) and on a read-only disk, every committed row is still
// exported, and the summary's next MMSI is past every MMSI sent.
void TestCliProduceFaults::readOnlyExportAfterAKilledRun()
{
    twoUnits(); // ends cleanly: its rows are in the file itself
    m_sim->clearLog();
    CliProcess line;
    line.start(produce({}));
    QVERIFY(line.waitForErr(QStringLiteral("programmed MMSI %1").arg(kFirst + 6), 30000));
    line.killNow();
    QVERIFY(line.finish(10000).finished);
    const QList<quint32> framed = framedMmsis(*m_sim);
    QVERIFY(framed.size() >= 5);
    QVERIFY(QFileInfo(m_ledger + "-wal").size() > 0);
    QVERIFY(QFile::remove(m_ledger + "-shm"));
    const QString problem = remountReadOnly(m_mount);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));

    const CliRun exported = runCli({"ledger", "export", "--ledger", m_ledger});
    QVERIFY2(exported.exitCode == 0, qPrintable(exported.err));
    for (quint32 mmsi : QList<quint32>{kFirst, kFirst + 1} + framed)
        QVERIFY2(exported.out.contains(QStringLiteral(",%1,").arg(mmsi)), qPrintable(QString::number(mmsi)));
    const CliRun summary = runCli({"ledger", "summary", "--ledger", m_ledger});
    QVERIFY2(summary.exitCode == 0, qPrintable(summary.err));
    const QRegularExpressionMatch next
        = QRegularExpression(QStringLiteral("next\\t(\\d+)")).match(summary.out);
    QVERIFY2(next.hasMatch(), qPrintable(summary.out));
    QVERIFY2(next.captured(1).toUInt() > *std::max_element(framed.begin(), framed.end()),
             qPrintable(summary.out));
    // Nothing was written beside the ledger (it could not be).
    QVERIFY(!QFile::exists(m_ledger + "-shm"));
}

int main(int argc, char *argv[])
{
    g_noMounts = enterPrivateMounts(); // before Qt starts any thread
    QCoreApplication app(argc, argv);
    TestCliProduceFaults test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cli_produce_faults.moc"
