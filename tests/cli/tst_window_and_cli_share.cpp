// The window's production mode and a command-line line on one shared
// PostgreSQL ledger at once, both killed and restarted at random moments:
// no MMSI reaches two units, and every MMSI on a unit has a row.
#include "CliHarness.h"
#include "LedgerCheck.h"
#include "PostgresServer.h"

#include "SimulatedLocator.h"

#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

#include <memory>

namespace {
const QString kPassword = QStringLiteral("000000");
constexpr quint32 kFirst = 412300001;

// The MMSIs the window station has framed so far, one a line.
QList<quint32> framesIn(const QString &path)
{
    QFile file(path);
    QList<quint32> mmsis;
    if (!file.open(QIODevice::ReadOnly))
        return mmsis;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.isEmpty())
            mmsis << line.toUInt();
    }
    return mmsis;
}
} // namespace

class TestWindowAndCliShare : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void killedAndRestartedStationsNeverShareAnMmsi();

private:
    PostgresServer m_server;
    QTemporaryDir m_dir;
};

void TestWindowAndCliShare::initTestCase()
{
    const QString problem = m_server.start();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(m_server.createDatabase("shared", "line", "line-pw").isEmpty());
}

void TestWindowAndCliShare::killedAndRestartedStationsNeverShareAnMmsi()
{
    const QString url = m_server.url("shared", "line", "line-pw");
    const QString framesFile = m_dir.filePath("window-frames.txt");
    SimulatedLocator cliUnit;
    QVERIFY(cliUnit.start());
    cliUnit.setLineMode(30);
    const QStringList cliArguments{
        "produce", "--ledger",          url, "--station", "cli", "--first-mmsi", QString::number(kFirst),
        "--port",  cliUnit.devicePath()};
    QRandomGenerator random(20813);

    for (int round = 0; round < 4; ++round) {
        CliProcess cli;
        cli.start(cliArguments);
        QVERIFY(cli.waitForErr("programmed MMSI", 30000)); // the range is taken before the window starts
        QProcess window;
        window.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        window.setProcessEnvironment(env);
        window.start(QStringLiteral(PRODUCTION_STATION_PATH),
                     {"--ledger", url, "--station", "window", "--frames", framesFile});
        QVERIFY(window.waitForStarted());
        // Both at work (the window has sent a frame, however slow its start),
        // then each killed at a moment of its own.
        const int framesBefore = framesIn(framesFile).size();
        QVERIFY2(QTest::qWaitFor([&] { return framesIn(framesFile).size() > framesBefore; }, 30000),
                 "the window station sent no frame");
        QTest::qWait(random.bounded(1500));
        QVERIFY2(window.state() == QProcess::Running, "the window station ended on its own");
        if (round % 2 == 0) {
            window.kill();
            QTest::qWait(random.bounded(600));
            cli.killNow();
        } else {
            cli.killNow();
            QTest::qWait(random.bounded(600));
            window.kill();
        }
        cli.finish(10000);
        QVERIFY(window.state() == QProcess::NotRunning || window.waitForFinished(10000));
    }

    const QList<quint32> windowFrames = framesIn(framesFile);
    const QList<quint32> cliFrames = framedMmsis(cliUnit);
    QVERIFY2(windowFrames.size() >= 4 && cliFrames.size() >= 4, "both stations programmed units");

    LedgerLocation where;
    QString problem;
    QVERIFY(parseLedgerLocation(url, &where, &problem));
    const QList<LedgerUnit> rows = ledgerRows(where);
    const QString breaches = ledgerBreaches(rows, {windowFrames, cliFrames}, kFirst);
    QVERIFY2(breaches.isEmpty(), qPrintable(breaches));
    QSet<QString> stations;
    for (const LedgerUnit &row : rows)
        stations << row.station;
    QCOMPARE(stations, (QSet<QString>{"window", "cli"}));
}

QTEST_GUILESS_MAIN(TestWindowAndCliShare)
#include "tst_window_and_cli_share.moc"
