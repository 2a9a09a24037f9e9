// locator-cli produce on simulated factory lines: consecutive MMSIs kept in
// the ledger, resuming from it, units already programmed, the top of the
// range, refusals, several ports at once and two processes on one ledger.
#include "CliHarness.h"
#include "LedgerCheck.h"

#include "ConfigFrame.h"
#include "LedgerSchema.h"
#include "SimulatedLocator.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

const QString kPassword = QStringLiteral("246810");

std::unique_ptr<SimulatedLocator> lineOfLocators(int absentMs)
{
    auto sim = std::make_unique<SimulatedLocator>();
    if (!sim->start())
        return nullptr;
    sim->setPassword(kPassword);
    sim->setRecord(SimulatedLocator::freshRecord(0));
    sim->setLineMode(absentMs);
    return sim;
}

// A ledger with the range from first that already gave out first, with the
// given status and the record it was written with.
void seedLedger(const QString &path, quint32 first, const ConfigRecord &record, const QString &status)
{
    LedgerLocation where;
    where.path = path;
    Ledger ledger(QStringLiteral("earlier run"));
    QVERIFY(ledger.open(where).ok());
    QVERIFY(ledger.useRange(first, 999999999).ok());
    quint32 mmsi = 0;
    QVERIFY(ledger
                .reserve(
                    QStringLiteral("ttyUSB0"), 90,
                    [&](quint32) {
                        return UnitContent{record.name, QString(),
                                           QString::fromLatin1(recordBytes(record).toHex())};
                    },
                    &mmsi)
                .ok());
    QCOMPARE(mmsi, first);
    if (status != UnitStatus::kReserved)
        QVERIFY(ledger.settle(mmsi, status).ok());
}

// locator-cli in a folder and an environment of the test's choosing; the
// event loop turns meanwhile, so the simulated locators answer.
CliRun runCliIn(const QStringList &arguments, const QString &folder, const QProcessEnvironment &env)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessEnvironment(env);
    QEventLoop ended;
    QObject::connect(&process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), &ended,
                     &QEventLoop::quit);
    QTimer::singleShot(60000, &ended, &QEventLoop::quit);
    process.start(QStringLiteral(LOCATOR_CLI_PATH), arguments);
    ended.exec();
    CliRun run;
    run.finished = process.state() == QProcess::NotRunning;
    if (!run.finished) {
        process.kill();
        process.waitForFinished();
    }
    run.exitCode = run.finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace

class TestCliProduce : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void threeUnitsThenResumeFromTheLedger();
    void aUnitFromThisLineIsNotWrittenAgain();
    void anInterruptedWriteIsVerifiedNotWrittenAgain();
    void topOfTheRange();
    void aFailedUnitIsRejectedAndTheLineGoesOn_data();
    void aFailedUnitIsRejectedAndTheLineGoesOn();
    void defaultLedgerAndOneLeftByAnEarlierRelease();
    void refusalsBeforeTheLineStarts_data();
    void refusalsBeforeTheLineStarts();
    void nextUnitPutOnAtOnce();
    void portThatCannotBeOpened();
    void severalPortsAtOnce();
    void twoProcessesOnOneLedger();

private:
    // On the test's simulated line and ledger, unless the arguments name another ledger.
    QStringList produce(const QStringList &arguments) const
    {
        QStringList all{"produce",   "--port", m_sim->devicePath(), "--password", kPassword,
                        "--station", "line-7"};
        if (!arguments.contains("--ledger"))
            all << "--ledger" << m_ledger;
        return all + arguments;
    }

    std::unique_ptr<SimulatedLocator> m_sim;
    QTemporaryDir m_dir;
    QString m_ledger;
};

void TestCliProduce::init()
{
    m_sim = lineOfLocators(-1);
    QVERIFY(m_sim);
    m_ledger = m_dir.filePath(QStringLiteral("%1.sqlite").arg(QTest::currentTestFunction()));
    QFile::remove(m_ledger);
}

void TestCliProduce::cleanup() { m_sim.reset(); }

void TestCliProduce::threeUnitsThenResumeFromTheLedger()
{
    m_sim->setLineMode(300);
    const CliRun first = runCli(
        produce({"--first-mmsi", "412000001", "--count", "3", "--call-sign", "NET", "--tx-timer", "2"}));
    QVERIFY2(first.exitCode == 0, qPrintable(first.err));
    QCOMPARE(framedMmsis(*m_sim), (QList<quint32>{412000001, 412000002, 412000003}));
    QCOMPARE(first.out.split('\n', Qt::SkipEmptyParts).size(), 3);
    // Each unit got its MMSI as name and the field options, and kept its own values.
    const QList<ConfigRecord> frames = framedRecords(*m_sim);
    for (int i = 0; i < frames.size(); ++i) {
        ConfigRecord expected = SimulatedLocator::freshRecord(i);
        expected.mmsi = quint32(412000001 + i);
        expected.name = QString::number(expected.mmsi);
        expected.callSign = QStringLiteral("NET");
        expected.txTimer = 2;
        QCOMPARE(frames[i], expected);
    }

    QList<LedgerUnit> rows = ledgerRows(m_ledger);
    QCOMPARE(rows.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(rows[i].mmsi, qint64(412000001 + i));
        QCOMPARE(rows[i].name, QString::number(412000001 + i));
        QCOMPARE(rows[i].status, UnitStatus::kOk);
        QCOMPARE(rows[i].port, m_sim->devicePath());
        QCOMPARE(rows[i].station, QStringLiteral("line-7"));
        // Each unit's own battery level, as it was read before the write,
        // and the whole record written.
        QCOMPARE(rows[i].batteryPercent, int(SimulatedLocator::freshRecord(i).vendorNum));
        QCOMPARE(rows[i].recordHex, QString::fromLatin1(recordBytes(frames[i]).toHex()));
        QVERIFY2(rows[i].fields.contains("\"callSign\":\"NET\""), qPrintable(rows[i].fields));
        QVERIFY(QDateTime::fromString(rows[i].time, Qt::ISODateWithMs).isValid());
    }

    // Started again on the same ledger with the same first MMSI: no MMSI twice.
    m_sim->clearLog();
    const CliRun again = runCli(produce({"--first-mmsi", "412000001", "--count", "2"}));
    QVERIFY2(again.exitCode == 0, qPrintable(again.err));
    QCOMPARE(framedMmsis(*m_sim), (QList<quint32>{412000004, 412000005}));
    rows = ledgerRows(m_ledger);
    QCOMPARE(rows.size(), 5);
    QVERIFY(again.err.contains("the next MMSI is 412000006"));

    // The export and the summary.
    const CliRun exported = runCli({"ledger", "export", "--ledger", m_ledger});
    QCOMPARE(exported.exitCode, 0);
    const QStringList lines = exported.out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 6);
    QVERIFY(lines[0].startsWith("time,station,port,mmsi,name,battery_percent,status"));
    QVERIFY2(lines[5].contains(",line-7," + m_sim->devicePath() + ",412000005,412000005,"),
             qPrintable(lines[5]));
    const CliRun summary = runCli({"ledger", "summary", "--ledger", m_ledger});
    QCOMPARE(summary.exitCode, 0);
    QVERIFY2(summary.out.contains("ok\t5\n") && summary.out.contains("next\t412000006\n"),
             qPrintable(summary.out));
}

void TestCliProduce::aUnitFromThisLineIsNotWrittenAgain()
{
    // The last unit of an earlier run is still on the line when it starts again.
    ConfigRecord programmed = SimulatedLocator::freshRecord(0);
    programmed.mmsi = 412000007;
    programmed.name = "412000007";
    seedLedger(m_ledger, 412000007, programmed, UnitStatus::kOk);
    m_sim->setRecord(programmed);

    CliProcess process;
    process.start(produce({"--first-mmsi", "412000007"}));
    QVERIFY(process.waitForErr("already holds MMSI 412000007", 30000));
    QVERIFY(process.waitForErr("take the locator off", 30000));
    // Ctrl+C while it waits: a clean stop.
    process.interrupt();
    const CliRun run = process.finish(30000);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    QVERIFY(framedMmsis(*m_sim).isEmpty());
    QCOMPARE(m_sim->record(), programmed);
    QVERIFY2(run.err.contains("next MMSI is 412000008"), qPrintable(run.err));
}

// Killed after the frame went out and before its outcome was recorded: the
// restarted line finds the unit holding the reserved MMSI, compares it with
// the ledger's record and records it, without a second write.
void TestCliProduce::anInterruptedWriteIsVerifiedNotWrittenAgain()
{
    ConfigRecord written = SimulatedLocator::freshRecord(0);
    written.mmsi = 412000001;
    written.name = "412000001";
    seedLedger(m_ledger, 412000001, written, UnitStatus::kReserved);
    m_sim->setRecord(written);

    const CliRun run = runCli(produce({"--first-mmsi", "412000001", "--count", "1"}));
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY2(run.err.contains("whose write was interrupted; it is verified"), qPrintable(run.err));
    QVERIFY(framedMmsis(*m_sim).isEmpty());
    const QList<LedgerUnit> rows = ledgerRows(m_ledger);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].status, UnitStatus::kOk);
    QCOMPARE(rows[0].note, QStringLiteral("verified after a restart"));
}

void TestCliProduce::topOfTheRange()
{
    m_sim->setLineMode(100);
    const CliRun last = runCli(produce({"--first-mmsi", "999999998", "--count", "3"}));
    QCOMPARE(last.exitCode, 7);
    QVERIFY2(last.err.count("MMSI range of the ledger " + m_ledger + " is used up") == 1,
             qPrintable(last.err));
    QCOMPARE(framedMmsis(*m_sim), (QList<quint32>{999999998, 999999999}));

    // A restart on that ledger stops before asking any locator.
    m_sim->clearLog();
    const CliRun again = runCli(produce({"--first-mmsi", "999999998"}));
    QCOMPARE(again.exitCode, 7);
    QVERIFY(m_sim->requests().isEmpty());
    QCOMPARE(ledgerRows(m_ledger).size(), 2);
}

void TestCliProduce::aFailedUnitIsRejectedAndTheLineGoesOn_data()
{
    QTest::addColumn<QString>("events");
    QTest::newRow("text") << "text";
    QTest::newRow("json") << "json";
}

// A unit that refuses the line's password is recorded and rejected loudly;
// the next unit is programmed, and the exit status tells that one failed.
void TestCliProduce::aFailedUnitIsRejectedAndTheLineGoesOn()
{
    QFETCH(QString, events);
    m_sim->setPassword(QStringLiteral("135790"));
    CliProcess process;
    process.start(produce({"--first-mmsi", "412000001", "--count", "1", "--events", events}));
    // The arrival, the refused password, then the line waits for the unit to go.
    QTRY_VERIFY_WITH_TIMEOUT(m_sim->requests().size() >= 3, 30000);
    // The next unit, which knows the line's password.
    m_sim->setPassword(kPassword);
    m_sim->setRecord(SimulatedLocator::freshRecord(1));
    const CliRun run = process.finish(30000);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 12);
    QVERIFY2(run.err.contains("1 programmed, 1 failed (ok 1, wrong-password 1)"), qPrintable(run.err));
    QCOMPARE(framedMmsis(*m_sim), (QList<quint32>{412000001}));
    if (events == QLatin1String("text")) {
        QVERIFY2(run.err.contains("FAIL " + m_sim->devicePath() + ": the locator on " + m_sim->devicePath()
                                  + " refused the password"),
                 qPrintable(run.err));
        QCOMPARE(
            run.out,
            QStringLiteral("412000001\t%1\t%2\n").arg(m_sim->devicePath()).arg(m_sim->record().vendorNum));
    } else {
        QStringList kinds;
        QJsonObject failed, programmed;
        for (const QString &line : run.out.split('\n', Qt::SkipEmptyParts)) {
            const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
            QVERIFY2(!o.isEmpty(), qPrintable(line));
            kinds << o.value("event").toString();
            if (o.value("event") == "failed")
                failed = o;
            if (o.value("event") == "programmed")
                programmed = o;
        }
        QCOMPARE(kinds.first(), QStringLiteral("waiting"));
        QCOMPARE(kinds.last(), QStringLiteral("stopped"));
        QCOMPARE(failed.value("status").toString(), UnitStatus::kWrongPassword);
        QVERIFY(failed.value("message").toString().contains("refused the password"));
        QCOMPARE(programmed.value("mmsi").toInt(), 412000001);
        QCOMPARE(programmed.value("port").toString(), m_sim->devicePath());
    }
    const QList<LedgerUnit> rows = ledgerRows(m_ledger);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].status, UnitStatus::kWrongPassword);
    QCOMPARE(rows[1].status, UnitStatus::kOk);
}

// Without --ledger: one file in the user's data folder, named at the start;
// a ledger of release 1.0.0 in the current folder stops the line before
// anything is sent, saying how to go on with it.
void TestCliProduce::defaultLedgerAndOneLeftByAnEarlierRelease()
{
    QTemporaryDir data, folder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", data.path());
    const QString standard = data.filePath("locator-writer/production-ledger.sqlite");
    QStringList arguments = produce({"--first-mmsi", "412000001", "--count", "1"});
    arguments.removeAt(arguments.indexOf("--ledger") + 1);
    arguments.removeAll("--ledger");
    m_sim->setLineMode(50);

    CliRun run = runCliIn(arguments, folder.path(), env);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY2(run.err.contains("ledger " + standard), qPrintable(run.err));
    QCOMPARE(ledgerRows(standard).size(), 1);

    QFile earlier(QDir(folder.path()).filePath("production-ledger.sqlite"));
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.close();
    m_sim->clearLog();
    run = runCliIn(arguments, folder.path(), env);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains("ledger of an earlier release")
                 && run.err.contains("--ledger " + earlier.fileName()),
             qPrintable(run.err));
    QVERIFY(m_sim->requests().isEmpty());
}

void TestCliProduce::refusalsBeforeTheLineStarts_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("prepare");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");

    QTest::newRow("no first MMSI") << QStringList{"--count", "1"} << "" << 2 << "--first-mmsi";
    QTest::newRow("first MMSI beyond the range")
        << QStringList{"--first-mmsi", "1000000000"} << "" << 2 << "--first-mmsi";
    QTest::newRow("last MMSI below the first")
        << QStringList{"--first-mmsi", "5", "--last-mmsi", "4"} << "" << 2 << "--last-mmsi";
    QTest::newRow("count of 0") << QStringList{"--first-mmsi", "1", "--count", "0"} << "" << 2 << "--count";
    QTest::newRow("name belongs to the MMSI")
        << QStringList{"--first-mmsi", "1", "--name", "X"} << "" << 2 << "Unknown option 'name'";
    QTest::newRow("field option out of range")
        << QStringList{"--first-mmsi", "1", "--dim-c", "64"} << "" << 2 << "--dim-c";
    QTest::newRow("the CSV log is gone")
        << QStringList{"--first-mmsi", "1", "--log", "line.csv"} << "" << 2 << "Unknown option 'log'";
    QTest::newRow("incomplete PostgreSQL URL")
        << QStringList{"--first-mmsi", "1", "--ledger", "postgresql://db.factory/ledger"} << "" << 2
        << "postgresql://user";
    QTest::newRow("ledger in a folder that does not exist")
        << QStringList{"--first-mmsi", "1", "--ledger", "/nonexistent-folder/line.sqlite"} << "" << 8
        << "cannot open the ledger /nonexistent-folder/line.sqlite";
    QTest::newRow("file that is no ledger")
        << QStringList{"--first-mmsi", "1"} << "text" << 8 << "file is not a database";
    QTest::newRow("PostgreSQL server that is not there")
        << QStringList{"--first-mmsi", "1", "--ledger", "postgresql://line:pw@127.0.0.1:1/ledger"} << "" << 8
        << "cannot open the ledger postgresql://line@127.0.0.1:1/ledger";
    QTest::newRow("ledger of another range") << QStringList{"--first-mmsi", "412000002"} << "range 412000001"
                                             << 10 << "holds the range 412000001 to";
    QTest::newRow("ledger of a later release")
        << QStringList{"--first-mmsi", "1"} << "newer" << 11 << "written by a later release";
}

void TestCliProduce::refusalsBeforeTheLineStarts()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, prepare);
    QFETCH(int, exitCode);
    QFETCH(QString, said);

    if (prepare == QLatin1String("text")) {
        QFile file(m_ledger);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("time,port,mmsi,name,battery_percent,result\n");
    } else if (prepare.startsWith(QLatin1String("range"))) {
        seedLedger(m_ledger, prepare.mid(6).toUInt(), SimulatedLocator::freshRecord(0), UnitStatus::kOk);
    } else if (prepare == QLatin1String("newer")) {
        seedLedger(m_ledger, 1, SimulatedLocator::freshRecord(0), UnitStatus::kOk);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raise"));
            db.setDatabaseName(m_ledger);
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("UPDATE ledger_meta SET value = '%1' WHERE key = "
                                                      "'schema_version'")
                                           .arg(kLedgerSchemaVersion + 1)));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("raise"));
    }
    const CliRun run = runCli(produce(arguments));
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(said), qPrintable(run.err));
    QVERIFY(!run.err.contains(QStringLiteral(":pw@")));
    QVERIFY(m_sim->requests().isEmpty());
}

// The next unit is put on the moment the last one is taken off: the line
// sees a different record and goes on instead of waiting for an empty line.
void TestCliProduce::nextUnitPutOnAtOnce()
{
    m_sim->setLineMode(0);
    const CliRun run = runCli(produce({"--first-mmsi", "412000001", "--count", "3"}), 30000);
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(framedMmsis(*m_sim), (QList<quint32>{412000001, 412000002, 412000003}));
}

// A port that cannot be opened stops its line at once with the reason; the
// line on the other port goes on to the end.
void TestCliProduce::portThatCannotBeOpened()
{
    const QString missing = m_dir.filePath(QStringLiteral("no-such-port"));
    const CliRun alone
        = runCli({"produce", "--port", missing, "--first-mmsi", "1", "--ledger", m_ledger}, 20000);
    QVERIFY2(alone.finished, "it waits for a locator on a port it cannot open");
    QCOMPARE(alone.exitCode, 3);
    QVERIFY2(alone.err.contains("cannot open port " + missing + ": no such device"), qPrintable(alone.err));
    QVERIFY(alone.err.contains("plugged in"));

    m_sim->setLineMode(100);
    const CliRun two = runCli(produce({"--port", missing, "--first-mmsi", "1", "--count", "2"}), 60000);
    QVERIFY(two.finished);
    QCOMPARE(two.exitCode, 3);
    QVERIFY2(two.err.contains("cannot open port " + missing), qPrintable(two.err));
    QCOMPARE(framedMmsis(*m_sim), (QList<quint32>{1, 2}));
}

// Three adapters on one station: one line each, at the same time, one
// sequence of MMSIs from the one ledger.
void TestCliProduce::severalPortsAtOnce()
{
    std::vector<std::unique_ptr<SimulatedLocator>> sims;
    QStringList arguments{"produce",      "--password", kPassword, "--ledger", m_ledger,
                          "--first-mmsi", "412000001",  "--count", "9"};
    for (int i = 0; i < 3; ++i) {
        sims.push_back(lineOfLocators(100));
        QVERIFY(sims.back());
        arguments << "--port" << sims.back()->devicePath();
    }
    const CliRun run = runCli(arguments, 120000);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // Each port's state and the pace of the station.
    for (const auto &sim : sims)
        QVERIFY2(run.err.contains(sim->devicePath() + ": stopped: the count is reached ("),
                 qPrintable(run.err));
    QVERIFY2(run.err.contains("9 units, "), qPrintable(run.err));
    QVERIFY(run.err.contains(" per minute"));
    QList<QList<quint32>> framed;
    QSet<quint32> all;
    for (const auto &sim : sims) {
        framed << framedMmsis(*sim);
        QVERIFY2(framed.last().size() >= 2, "every port's line programmed units");
        for (quint32 mmsi : framed.last())
            all.insert(mmsi);
    }
    QCOMPARE(all.size(), 9);
    const QList<LedgerUnit> rows = ledgerRows(m_ledger);
    QCOMPARE(rows.size(), 9);
    for (const LedgerUnit &row : rows)
        QCOMPARE(row.status, UnitStatus::kOk);
    const QString breaches = ledgerBreaches(rows, framed, 412000001);
    QVERIFY2(breaches.isEmpty(), qPrintable(breaches));
}

// Two stations (or one started twice) on one SQLite file share its sequence.
void TestCliProduce::twoProcessesOnOneLedger()
{
    auto other = lineOfLocators(100);
    QVERIFY(other);
    m_sim->setLineMode(100);
    CliProcess a, b;
    a.start(produce({"--first-mmsi", "412000001", "--count", "5"}));
    b.start({"produce", "--port", other->devicePath(), "--password", kPassword, "--ledger", m_ledger,
             "--station", "line-8", "--first-mmsi", "412000001", "--count", "5"});
    const CliRun runA = a.finish(120000);
    const CliRun runB = b.finish(120000);
    QVERIFY2(runA.exitCode == 0, qPrintable(runA.err));
    QVERIFY2(runB.exitCode == 0, qPrintable(runB.err));
    const QList<QList<quint32>> framed{framedMmsis(*m_sim), framedMmsis(*other)};
    QCOMPARE(framed[0].size() + framed[1].size(), 10);
    const QList<LedgerUnit> rows = ledgerRows(m_ledger);
    QCOMPARE(rows.size(), 10);
    const QString breaches = ledgerBreaches(rows, framed, 412000001);
    QVERIFY2(breaches.isEmpty(), qPrintable(breaches));
}

QTEST_GUILESS_MAIN(TestCliProduce)
#include "tst_cli_produce.moc"
