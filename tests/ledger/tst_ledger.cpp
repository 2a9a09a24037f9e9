// The ledger on an SQLite file: the MMSI sequence, the range, the schema
// version, several connections at once, the CSV export and the URL.
#include "Ledger.h"
#include "LedgerCsv.h"
#include "LedgerSchema.h"

#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

LedgerLocation fileAt(const QString &path)
{
    LedgerLocation where;
    where.path = path;
    return where;
}

UnitContent named(quint32 mmsi)
{
    return {QString::number(mmsi), QStringLiteral("{}"), QStringLiteral("00")};
}

} // namespace

class TestLedger : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void reservesInOrderAndRecordsOutcomes();
    void rangeIsKeptAndChecked();
    void rangeUsedUp();
    void newerSchemaIsRefused();
    void notALedgerIsRefused_data();
    void notALedgerIsRefused();
    void connectionsOnSeveralThreadsShareOneSequence();
    void csvQuotesWhatNeedsIt();
    void locations_data();
    void locations();

private:
    QTemporaryDir m_dir;
    QString m_path;
};

void TestLedger::init()
{
    m_path = m_dir.filePath(
        QStringLiteral("%1-%2.sqlite")
            .arg(QTest::currentTestFunction(), QTest::currentDataTag() ? QTest::currentDataTag() : ""));
    QFile::remove(m_path);
}

void TestLedger::reservesInOrderAndRecordsOutcomes()
{
    Ledger ledger(QStringLiteral("station-1"));
    QVERIFY2(ledger.open(fileAt(m_path)).ok(), "open");
    QVERIFY(ledger.useRange(412000001, 999999999).ok());
    quint32 a = 0, b = 0;
    QVERIFY(ledger.reserve(QStringLiteral("ttyUSB0"), 87, named, &a).ok());
    QVERIFY(ledger.reserve(QStringLiteral("ttyUSB1"), 86, named, &b).ok());
    QCOMPARE(a, 412000001u);
    QCOMPARE(b, 412000002u);
    QVERIFY(ledger.settle(a, UnitStatus::kOk).ok());
    QVERIFY(
        ledger.noteUnit(QStringLiteral("ttyUSB0"), -1, UnitStatus::kWrongPassword, QStringLiteral("refused"))
            .ok());

    // A second connection, as after a restart, sees the same rows.
    Ledger again(QStringLiteral("station-1"));
    QVERIFY(again.open(fileAt(m_path)).ok());
    QList<LedgerUnit> rows;
    QVERIFY(again.units(&rows).ok());
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].mmsi, qint64(412000001));
    QCOMPARE(rows[0].status, UnitStatus::kOk);
    QCOMPARE(rows[0].batteryPercent, 87);
    QCOMPARE(rows[0].station, QStringLiteral("station-1"));
    QVERIFY(!rows[0].settled.isEmpty());
    QCOMPARE(rows[1].status, UnitStatus::kReserved); // outcome not known: kept, never given again
    QVERIFY(rows[1].settled.isEmpty());
    QCOMPARE(rows[2].mmsi, qint64(-1));
    QCOMPARE(rows[2].status, UnitStatus::kWrongPassword);
    qint64 next = 0;
    QVERIFY(again.nextFree(&next).ok());
    QCOMPARE(next, qint64(412000003));
    QMap<QString, int> counts;
    QVERIFY(again.statusCounts(&counts).ok());
    QCOMPARE(counts.value(UnitStatus::kReserved), 1);
    QCOMPARE(counts.value(UnitStatus::kOk), 1);

    LedgerUnit found;
    bool known = false;
    QVERIFY(again.find(412000002, &found, &known).ok());
    QVERIFY(known);
    QCOMPARE(found.port, QStringLiteral("ttyUSB1"));
    QVERIFY(again.find(412000003, &found, &known).ok());
    QVERIFY(!known);

    // An outcome for an MMSI without a row is recorded nowhere: it fails.
    const LedgerResult orphan = again.settle(412000003, UnitStatus::kOk);
    QCOMPARE(orphan.fault, LedgerFault::WentAway);
    QVERIFY2(orphan.message.contains(QLatin1String("412000003")), qPrintable(orphan.message));
    QVERIFY(again.units(&rows).ok());
    QCOMPARE(rows.size(), 3);
}

void TestLedger::rangeIsKeptAndChecked()
{
    {
        Ledger ledger(QStringLiteral("s"));
        QVERIFY(ledger.open(fileAt(m_path)).ok());
        QVERIFY(ledger.useRange(100, 200).ok());
    }
    Ledger ledger(QStringLiteral("s"));
    QVERIFY(ledger.open(fileAt(m_path)).ok());
    QVERIFY(ledger.useRange(100, 200).ok());
    const LedgerResult other = ledger.useRange(101, 200);
    QCOMPARE(int(other.fault), int(LedgerFault::RangeDiffers));
    QVERIFY2(other.message.contains(QStringLiteral("100 to 200")), qPrintable(other.message));
    QCOMPARE(int(ledger.useRange(100, 999999999).fault), int(LedgerFault::RangeDiffers));
    quint32 first = 0, last = 0;
    bool known = false;
    QVERIFY(ledger.range(&first, &last, &known).ok());
    QVERIFY(known);
    QCOMPARE(first, 100u);
    QCOMPARE(last, 200u);
}

void TestLedger::rangeUsedUp()
{
    Ledger ledger(QStringLiteral("s"));
    QVERIFY(ledger.open(fileAt(m_path)).ok());
    QVERIFY(ledger.useRange(999999998, 999999999).ok());
    quint32 mmsi = 0;
    QVERIFY(ledger.reserve(QStringLiteral("p"), 1, named, &mmsi).ok());
    QVERIFY(ledger.reserve(QStringLiteral("p"), 1, named, &mmsi).ok());
    QCOMPARE(mmsi, 999999999u);
    bool asked = false;
    const LedgerResult full = ledger.reserve(
        QStringLiteral("p"), 1,
        [&](quint32 m) {
            asked = true;
            return named(m);
        },
        &mmsi);
    QCOMPARE(int(full.fault), int(LedgerFault::RangeUsedUp));
    QVERIFY(!asked);
    qint64 next = 0;
    QVERIFY(ledger.nextFree(&next).ok());
    QCOMPARE(next, qint64(-1));
}

void TestLedger::newerSchemaIsRefused()
{
    {
        Ledger ledger(QStringLiteral("s"));
        QVERIFY(ledger.open(fileAt(m_path)).ok());
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raise"));
        db.setDatabaseName(m_path);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("UPDATE ledger_meta SET value = '%1' WHERE key = 'schema_version'")
                               .arg(kLedgerSchemaVersion + 1)));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raise"));
    Ledger ledger(QStringLiteral("s"));
    const LedgerResult result = ledger.open(fileAt(m_path));
    QCOMPARE(int(result.fault), int(LedgerFault::NewerSchema));
    QVERIFY2(result.message.contains(QStringLiteral("later release")), qPrintable(result.message));
}

void TestLedger::notALedgerIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("hint");
    QTest::newRow("text file") << "text"
                               << "not an SQLite database";
    QTest::newRow("folder that does not exist") << "missing folder"
                                                << "does not exist";
    QTest::newRow("a folder") << "folder"
                              << "not a file but a folder";
#ifdef Q_OS_UNIX
    QTest::newRow("a pipe") << "fifo"
                            << "not a file but a pipe";
#endif
}

// Each refusal says what is wrong, at once (a pipe is never opened: it
// would wait for a writer).
void TestLedger::notALedgerIsRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, hint);
    QString path = m_path;
    if (kind == QLatin1String("text")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("time,port,mmsi\n");
        for (int row = 0; row < 100; ++row)
            file.write("2026-01-01T10:00:00Z,COM3,412000001\n");
    } else if (kind == QLatin1String("missing folder")) {
        path = m_dir.filePath(QStringLiteral("no-such-folder/ledger.sqlite"));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(m_dir.path()).mkpath(path));
#ifdef Q_OS_UNIX
    } else {
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
#endif
    }
    for (Ledger::Access access : {Ledger::Access::Write, Ledger::Access::ReadOnly}) {
        Ledger ledger(QStringLiteral("s"));
        const LedgerResult result = ledger.open(fileAt(path), access);
        QCOMPARE(int(result.fault), int(LedgerFault::CannotOpen));
        QVERIFY2(result.message.contains(path), qPrintable(result.message));
        QVERIFY2(result.message.contains(hint), qPrintable(result.message));
    }
}

// Each thread has its own connection, as each port's line (or each process
// on the machine) has: they start on a new file together, and hand out one
// gap-free sequence, every MMSI once.
void TestLedger::connectionsOnSeveralThreadsShareOneSequence()
{
    constexpr int kThreads = 4;
    constexpr int kEach = 25;
    std::vector<QList<quint32>> taken(kThreads);
    std::vector<QString> problems(kThreads);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back(QThread::create([&, t] {
            Ledger ledger(QStringLiteral("s"));
            LedgerResult result = ledger.open(fileAt(m_path));
            if (result.ok())
                result = ledger.useRange(1000, 999999999);
            for (int i = 0; i < kEach && result.ok(); ++i) {
                quint32 mmsi = 0;
                result = ledger.reserve(QStringLiteral("port-%1").arg(t), 50, named, &mmsi);
                if (result.ok())
                    taken[size_t(t)] << mmsi;
            }
            problems[size_t(t)] = result.message;
        }));
        threads.back()->start();
    }
    QSet<quint32> all;
    for (int t = 0; t < kThreads; ++t) {
        QVERIFY(threads[size_t(t)]->wait(120000));
        QVERIFY2(problems[size_t(t)].isEmpty(), qPrintable(problems[size_t(t)]));
        QCOMPARE(taken[size_t(t)].size(), kEach);
        for (quint32 mmsi : taken[size_t(t)])
            all.insert(mmsi);
    }
    QCOMPARE(all.size(), kThreads * kEach);
    for (quint32 mmsi = 1000; mmsi < 1000 + kThreads * kEach; ++mmsi)
        QVERIFY(all.contains(mmsi));
}

void TestLedger::csvQuotesWhatNeedsIt()
{
    LedgerUnit unit;
    unit.time = QStringLiteral("2026-01-01T10:00:00.000Z");
    unit.station = QStringLiteral("line, east");
    unit.port = QStringLiteral("COM3");
    unit.mmsi = 412000001;
    unit.name = QStringLiteral("412000001");
    unit.batteryPercent = 90;
    unit.status = UnitStatus::kOk;
    unit.fields = QStringLiteral("{\"callSign\":\"NET\"}");
    LedgerUnit refused;
    refused.station = QStringLiteral("s");
    refused.status = UnitStatus::kWrongPassword;
    const QStringList lines = ledgerCsv({unit, refused}).split('\n');
    QCOMPARE(lines.value(0).left(55),
             QStringLiteral("time,station,port,mmsi,name,battery_percent,status,sett"));
    QCOMPARE(lines.value(1),
             QStringLiteral("2026-01-01T10:00:00.000Z,\"line, east\",COM3,412000001,412000001,90,ok,,,"
                            "\"{\"\"callSign\"\":\"\"NET\"\"}\""));
    QCOMPARE(lines.value(2), QStringLiteral(",s,,,,,wrong-password,,,"));
}

void TestLedger::locations_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("postgres");
    QTest::addColumn<QString>("shown");
    QTest::newRow("file") << "line-7.sqlite" << true << false << "line-7.sqlite";
    QTest::newRow("windows path") << "C:\\factory\\line.sqlite" << true << false
                                  << "C:\\factory\\line.sqlite";
    QTest::newRow("postgres, password never shown")
        << "postgresql://line:s3cret@db.factory:5433/ledger" << true << true
        << "postgresql://line@db.factory:5433/ledger";
    QTest::newRow("postgres, default port")
        << "postgresql://line@10.0.0.5/ledger" << true << true << "postgresql://line@10.0.0.5/ledger";
    QTest::newRow("postgres, client options")
        << "postgresql://line@db/ledger?sslmode=verify-full&sslrootcert=/etc/ca.crt&sslpassword=s3cret"
        << true << true
        << "postgresql://line@db/ledger?sslmode=verify-full&sslrootcert=/etc/ca.crt&sslpassword=***";
    QTest::newRow("postgres, a service names it all")
        << "postgresql:///?service=line-7" << true << true << "postgresql:///?service=line-7";
    QTest::newRow("postgres, unknown option")
        << "postgresql://line@db/ledger?sslmod=require" << false << true << QString();
    QTest::newRow("postgres, connection attempt without end")
        << "postgresql://line@db/ledger?connect_timeout=0" << false << true << QString();
    QTest::newRow("postgres, option with a semicolon")
        << "postgresql://line@db/ledger?application_name=a%3Bb" << false << true << QString();
    QTest::newRow("postgres without user") << "postgresql://db.factory/ledger" << false << true << QString();
    QTest::newRow("postgres without database")
        << "postgresql://line@db.factory" << false << true << QString();
}

void TestLedger::locations()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(bool, postgres);
    QFETCH(QString, shown);
    LedgerLocation where;
    QString problem;
    QCOMPARE(parseLedgerLocation(text, &where, &problem), valid);
    if (!valid) {
        QVERIFY2(problem.contains(QStringLiteral("postgresql://user"))
                     || problem.contains(QStringLiteral("option")),
                 qPrintable(problem));
        return;
    }
    QCOMPARE(where.kind == LedgerLocation::Kind::Postgres, postgres);
    QCOMPARE(where.displayName(), shown);
    QVERIFY(!where.displayName().contains(QStringLiteral("s3cret")));
}

QTEST_GUILESS_MAIN(TestLedger)
#include "tst_ledger.moc"
