// locator-cli produce on a simulated factory line: consecutive MMSIs, the
// log, resuming from it, and the top of the MMSI range.
#include "CliHarness.h"

#include "SimulatedLocator.h"

#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

const QString kHeader = QStringLiteral("time,port,mmsi,name,battery_percent,result");

// A factory line on one port: a unit stays on the line until it has been
// written and read back, then it is taken off (it answers nothing) and a
// fresh one is put on after absentMs.
class FactoryLine : public QObject
{
public:
    explicit FactoryLine(SimulatedLocator &locator, int absentMs)
        : m_locator(locator), m_absentMs(absentMs)
    {
        connect(&m_locator, &SimulatedLocator::requestReceived, this, [this](const QByteArray &request) {
            const bool readBack = request.startsWith("\x51\x40") && m_locator.writesStored() > m_writesTaken;
            if (!readBack)
                return;
            m_writesTaken = m_locator.writesStored();
            // After this request's reply is out.
            QTimer::singleShot(0, this, [this] { takeOff(); });
        });
    }

    int unitsPutOn() const { return m_arrivals; }

private:
    void takeOff()
    {
        SimFaults away;
        away.silent = true;
        m_locator.setFaults(away);
        QTimer::singleShot(m_absentMs, this, [this] {
            ++m_arrivals;
            m_locator.setRecord(SimulatedLocator::freshRecord(m_arrivals));
            m_locator.setFaults(SimFaults());
        });
    }

    SimulatedLocator &m_locator;
    int m_absentMs;
    int m_writesTaken = 0;
    int m_arrivals = 0;
};

struct LogLine
{
    QString port, mmsi, name, battery, result;
};

QList<LogLine> readLog(const QString &path, QString *header)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    *header = lines.isEmpty() ? QString() : lines.takeFirst();
    QList<LogLine> entries;
    for (const QString &line : lines) {
        const QStringList f = line.split(',');
        entries.append({f.value(1), f.value(2), f.value(3), f.value(4), f.value(5)});
        // The time stamp is ISO 8601 with its offset.
        if (!QDateTime::fromString(f.value(0), Qt::ISODate).isValid())
            entries.last().result = "bad time " + f.value(0);
    }
    return entries;
}

} // namespace

class TestCliProduce : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void threeUnitsThenResumeFromTheLog();
    void aUnitFromThisLineIsNotWrittenAgain();
    void topOfTheRange();
    void refusalsBeforeTheLineStarts_data();
    void refusalsBeforeTheLineStarts();

private:
    QStringList produce(const QStringList &arguments) const
    {
        return QStringList{"produce", "--port", m_sim->devicePath(), "--password", "246810"} + arguments;
    }

    SimulatedLocator *m_sim = nullptr;
    QTemporaryDir m_dir;
    QString m_log;
};

void TestCliProduce::init()
{
    m_sim = new SimulatedLocator;
    QVERIFY(m_sim->start());
    m_sim->setPassword("246810");
    m_sim->setRecord(SimulatedLocator::freshRecord(0));
    m_log = m_dir.filePath(QStringLiteral("%1.csv").arg(QTest::currentTestFunction()));
    QFile::remove(m_log);
}

void TestCliProduce::cleanup()
{
    delete m_sim;
    m_sim = nullptr;
}

void TestCliProduce::threeUnitsThenResumeFromTheLog()
{
    FactoryLine line(*m_sim, 1500);
    const CliRun first = runCli(produce({"--first-mmsi", "412000001", "--count", "3", "--log", m_log,
                                         "--call-sign", "NET", "--tx-timer", "2"}));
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

    QString header;
    QList<LogLine> log = readLog(m_log, &header);
    QCOMPARE(header, kHeader);
    QCOMPARE(log.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QString mmsi = QString::number(412000001 + i);
        QCOMPARE(log[i].mmsi, mmsi);
        QCOMPARE(log[i].name, mmsi);
        QCOMPARE(log[i].result, QStringLiteral("ok"));
        QCOMPARE(log[i].port, m_sim->devicePath());
        // Each unit's own battery level, as it was read before the write.
        QCOMPARE(log[i].battery, QString::number(SimulatedLocator::freshRecord(i).vendorNum));
    }
    QVERIFY(line.unitsPutOn() >= 2);

    // Started again on the same log with the same first MMSI: no MMSI twice.
    m_sim->clearLog();
    const CliRun again = runCli(produce({"--first-mmsi", "412000001", "--count", "2", "--log", m_log}));
    QVERIFY2(again.exitCode == 0, qPrintable(again.err));
    QCOMPARE(framedMmsis(*m_sim), (QList<quint32>{412000004, 412000005}));
    log = readLog(m_log, &header);
    QCOMPARE(log.size(), 5);
    QCOMPARE(log[4].mmsi, QStringLiteral("412000005"));
}

void TestCliProduce::aUnitFromThisLineIsNotWrittenAgain()
{
    // The last unit of an earlier run is still on the line when it starts again.
    QFile file(m_log);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write((kHeader + "\n2026-01-01T10:00:00+01:00,ttyUSB0,412000007,412000007,90,ok\n").toUtf8());
    file.close();
    ConfigRecord programmed = SimulatedLocator::freshRecord(0);
    programmed.mmsi = 412000007;
    programmed.name = "412000007";
    m_sim->setRecord(programmed);

    CliProcess process;
    process.start(produce({"--first-mmsi", "412000001", "--log", m_log}));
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

void TestCliProduce::topOfTheRange()
{
    FactoryLine line(*m_sim, 1500);
    const CliRun last = runCli(produce({"--first-mmsi", "999999999", "--count", "2", "--log", m_log}));
    QCOMPARE(last.exitCode, 7);
    QVERIFY2(last.err.contains("MMSI range is used up"), qPrintable(last.err));
    QCOMPARE(framedMmsis(*m_sim), (QList<quint32>{999999999}));

    // A restart on that log stops before asking any locator.
    m_sim->clearLog();
    const CliRun again = runCli(produce({"--first-mmsi", "999999990", "--log", m_log}));
    QCOMPARE(again.exitCode, 7);
    QVERIFY(m_sim->requests().isEmpty());
}

void TestCliProduce::refusalsBeforeTheLineStarts_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("logContent");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");

    QTest::newRow("no first MMSI") << QStringList{"--count", "1"} << QByteArray() << 2 << "--first-mmsi";
    QTest::newRow("first MMSI beyond the range")
        << QStringList{"--first-mmsi", "1000000000"} << QByteArray() << 2 << "--first-mmsi";
    QTest::newRow("count of 0") << QStringList{"--first-mmsi", "1", "--count", "0"} << QByteArray() << 2
                                << "--count";
    QTest::newRow("name belongs to the MMSI")
        << QStringList{"--first-mmsi", "1", "--name", "X"} << QByteArray() << 2
        << "Unknown option 'name'";
    QTest::newRow("field option out of range")
        << QStringList{"--first-mmsi", "1", "--dim-c", "64"} << QByteArray() << 2 << "--dim-c";
    QTest::newRow("log in a folder that does not exist")
        << QStringList{"--first-mmsi", "1", "--log", "/nonexistent-folder/line.csv"} << QByteArray()
        << 1 << "cannot write the log";
    QTest::newRow("log that is no production log")
        << QStringList{"--first-mmsi", "1", "--log", "LOG"} << QByteArray("a,b\n1,2\n") << 1
        << "not a production log";
    QTest::newRow("log with a damaged MMSI")
        << QStringList{"--first-mmsi", "1", "--log", "LOG"}
        << (kHeader + "\n2026-01-01T10:00:00Z,ttyUSB0,41200x001,412000001,90,ok\n").toUtf8() << 1
        << "line 2";
}

void TestCliProduce::refusalsBeforeTheLineStarts()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, logContent);
    QFETCH(int, exitCode);
    QFETCH(QString, said);

    if (!logContent.isEmpty()) {
        QFile file(m_log);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(logContent);
        file.close();
        arguments.replaceInStrings(QRegularExpression("^LOG$"), m_log);
    }
    const CliRun run = runCli(produce(arguments));
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(said), qPrintable(run.err));
    QVERIFY(m_sim->requests().isEmpty());
}

QTEST_GUILESS_MAIN(TestCliProduce)
#include "tst_cli_produce.moc"
