// The Windows build of locator-cli and its ledgers, under Wine. Above all,
// Windows and Linux stations on one shared PostgreSQL ledger over TLS: the
// Windows build runs under Wine beside the Linux build, each
// on two simulated locators, against a throw-away server that takes the
// stations only over TLS with a SCRAM password. The Windows station finds
// its password in %APPDATA%\postgresql\pgpass.conf, the Linux one in
// PGPASSWORD; both check the server's certificate (verify-full) against the
// root certificate the test made, which the Windows station finds in
// %APPDATA%\postgresql\root.crt. Then a station's own SQLite ledger, named
// and by default, in folders with Chinese characters and spaces.
//
// scripts/test-windows.sh runs it with LOCATOR_WINE_CLI (the unpacked zip's
// locator-cli.exe) and WINEPREFIX (its Wine prefix, server running); without
// them it fails, saying so.
#include "CliHarness.h"
#include "LedgerCheck.h"
#include "TlsLedgerServer.h"
#include "WineCli.h"

#include "SimulatedLocator.h"

#include <QDir>
#include <QtTest>

#include <memory>

namespace {
const QString kPassword = QStringLiteral("975310");
const QString kDatabase = QStringLiteral("line7");
const QString kUser = QStringLiteral("station");
const QString kUserPassword = QStringLiteral("s3cret-Pw");
constexpr quint32 kFirst = 412700001;
// COM ports of the prefix that scripts/test-windows.sh leaves alone.
constexpr int kComA = 21;
constexpr int kComB = 22;
constexpr int kComRefused = 23;
constexpr int kComOwn = 24;
constexpr int kComDefault = 25;
constexpr int kComWindow = 26;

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

class TestWineLedgers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void windowsAndLinuxStationsShareTheRange();
    void untrustedConnectionIsRefused_data();
    void untrustedConnectionIsRefused();
    void ownLedgerBesideTheProgram();
    void defaultLedgerInAChineseProfile();
    void windowStationWritesOnTheSharedLedger();

private:
    // The URL names no password: each station has it from elsewhere.
    QString url(const QString &options = QString()) const
    {
        return QStringLiteral("postgresql://%1@127.0.0.1:%2/%3%4")
            .arg(kUser)
            .arg(m_server.port())
            .arg(kDatabase, options.isEmpty() ? QString() : QLatin1Char('?') + options);
    }
    QStringList produce(const QString &station, const QString &ledger, const QStringList &ports,
                        const QStringList &more) const
    {
        QStringList arguments{"produce",  "--password",   kPassword,
                              "--ledger", ledger,         "--station",
                              station,    "--first-mmsi", QString::number(kFirst)};
        for (const QString &port : ports)
            arguments << "--port" << port;
        return arguments + more;
    }
    // The Windows station's environment: no PGPASSWORD, no TLS settings
    // (this process has the Linux station's); the password and the root
    // certificate come from %APPDATA%\postgresql.
    static QProcessEnvironment windowsEnvironment()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"PGPASSWORD", "PGSSLMODE", "PGSSLROOTCERT"})
            environment.remove(QString::fromLatin1(name));
        return environment;
    }

    TlsLedgerServer m_server;
    QString m_clientFolder; // %APPDATA%\postgresql
};

void TestWineLedgers::initTestCase()
{
    QVERIFY2(WineCli::available(), "needs LOCATOR_WINE_CLI and WINEPREFIX: scripts/test-windows.sh runs it");
    const QString problem = m_server.start();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(m_server.createDatabase(kDatabase, kUser, kUserPassword).isEmpty());

    // The Linux station (and this test's own reads): TLS checked against
    // the test's root, the password from the environment.
    qputenv("PGSSLMODE", "verify-full");
    qputenv("PGSSLROOTCERT", QFile::encodeName(m_server.rootCertificate()));
    qputenv("PGPASSWORD", kUserPassword.toUtf8());

    // The Windows station: libpq's password file and root certificate in
    // their places under %APPDATA%.
    const QString appData = WineCli::unixPath(WineCli::echo(QStringLiteral("%APPDATA%")));
    QVERIFY2(!appData.isEmpty() && QDir(appData).exists(),
             qPrintable("no %APPDATA% in the prefix: " + appData));
    m_clientFolder = appData + QStringLiteral("/postgresql");
    QVERIFY(QDir().mkpath(m_clientFolder));
    QFile passwords(m_clientFolder + QStringLiteral("/pgpass.conf"));
    QVERIFY(passwords.open(QIODevice::WriteOnly | QIODevice::Truncate));
    passwords.write(QStringLiteral("127.0.0.1:%1:%2:%3:%4\r\n")
                        .arg(m_server.port())
                        .arg(kDatabase, kUser, kUserPassword)
                        .toUtf8());
    passwords.close();
    QFile::remove(m_clientFolder + QStringLiteral("/root.crt"));
    QVERIFY(QFile::copy(m_server.rootCertificate(), m_clientFolder + QStringLiteral("/root.crt")));
}

void TestWineLedgers::cleanupTestCase()
{
    if (!m_clientFolder.isEmpty())
        QDir(m_clientFolder).removeRecursively();
    for (int com : {kComA, kComB, kComRefused, kComOwn, kComDefault, kComWindow})
        WineCli::unlinkComPort(com);
}

void TestWineLedgers::windowsAndLinuxStationsShareTheRange()
{
    auto winA = lineOfLocators();
    auto winB = lineOfLocators();
    auto linuxA = lineOfLocators();
    auto linuxB = lineOfLocators();
    QVERIFY(winA && winB && linuxA && linuxB);
    QVERIFY(WineCli::linkComPort(kComA, winA->devicePath()));
    QVERIFY(WineCli::linkComPort(kComB, winB->devicePath()));
    const QStringList comPorts{QStringLiteral("COM%1").arg(kComA), QStringLiteral("COM%1").arg(kComB)};
    const QProcessEnvironment windows = windowsEnvironment();
    // The Windows station names the TLS mode in its URL; the root
    // certificate is the one in %APPDATA%\postgresql\root.crt.
    const QString windowsLedger = url(QStringLiteral("sslmode=verify-full"));

    // Both stations at once. The Windows one is killed as one of its
    // locators receives the third frame, one for a unit after the first on
    // its port (the MMSI reserved, the write not confirmed), and started
    // again while the Linux one goes on.
    CliProcess onLinux;
    onLinux.start(produce("linux-1", url(), {linuxA->devicePath(), linuxB->devicePath()}, {"--count", "8"}));
    {
        WineCli killed(windows);
        int frames = 0;
        auto killOnFrame = [&](const QByteArray &request) {
            if (request.startsWith("\x55\x40") && ++frames == 3)
                killed.killNow();
        };
        const QMetaObject::Connection onA
            = connect(winA.get(), &SimulatedLocator::requestReceived, killOnFrame);
        const QMetaObject::Connection onB
            = connect(winB.get(), &SimulatedLocator::requestReceived, killOnFrame);
        killed.start(produce("windows-1", windowsLedger, comPorts, {}));
        const CliRun cut = killed.finish(120000);
        disconnect(onA);
        disconnect(onB);
        QVERIFY2(frames >= 3, qPrintable(cut.err));
    }
    WineCli restarted(windows);
    restarted.start(produce("windows-1", windowsLedger, comPorts, {"--count", "4"}));
    const CliRun windowsRun = restarted.finish(180000);
    const CliRun linuxRun = onLinux.finish(180000);
    QVERIFY2(windowsRun.exitCode == 0, qPrintable(windowsRun.err));
    QVERIFY2(linuxRun.exitCode == 0, qPrintable(linuxRun.err));

    LedgerLocation where;
    QString problem;
    QVERIFY(parseLedgerLocation(url(), &where, &problem));
    const QList<LedgerUnit> rows = ledgerRows(where);
    const QString breaches = ledgerBreaches(
        rows, {framedMmsis(*winA), framedMmsis(*winB), framedMmsis(*linuxA), framedMmsis(*linuxB)}, kFirst);
    QVERIFY2(breaches.isEmpty(), qPrintable(breaches));
    QMap<QString, int> okPerStation;
    for (const LedgerUnit &row : rows)
        okPerStation[row.station] += row.status == UnitStatus::kOk ? 1 : 0;
    QCOMPARE(okPerStation.value("linux-1"), 8);
    // The killed run's first units, and the four of the second run.
    QVERIFY2(okPerStation.value("windows-1") >= 5,
             qPrintable(QString::number(okPerStation.value("windows-1"))));

    // The Windows station reads the same rows back.
    const CliRun exported = runWineCli(windows, {"ledger", "export", "--ledger", windowsLedger});
    QVERIFY2(exported.exitCode == 0, qPrintable(exported.err));
    QCOMPARE(exported.out.count('\n'), rows.size() + 1);
    QVERIFY(exported.out.contains(",windows-1,") && exported.out.contains(",linux-1,"));
}

// A server whose certificate the station's root did not sign, or a station
// that will not use TLS, is refused before anything reaches a locator; the
// TLS settings in the URL or in the environment.
void TestWineLedgers::untrustedConnectionIsRefused_data()
{
    QTest::addColumn<QString>("urlOptions");
    QTest::addColumn<QString>("environmentRoot");
    QTest::addColumn<QString>("reason");
    // The path as a Windows user writes it in a URL: C:/... with slashes.
    const QString stranger = WineCli::windowsPath(m_server.strangerCertificate()).replace('\\', '/');
    QTest::newRow("URL: sslrootcert that did not sign the server's")
        << "sslmode=verify-full&sslrootcert=" + stranger << QString() << "certificate verify failed";
    QTest::newRow("environment: PGSSLROOTCERT that did not sign the server's")
        << QString() << m_server.strangerCertificate() << "certificate verify failed";
    QTest::newRow("URL: sslmode=disable") << "sslmode=disable" << QString() << "no encryption";
}

void TestWineLedgers::untrustedConnectionIsRefused()
{
    QFETCH(QString, urlOptions);
    QFETCH(QString, environmentRoot);
    QFETCH(QString, reason);
    auto sim = lineOfLocators();
    QVERIFY(sim);
    QVERIFY(WineCli::linkComPort(kComRefused, sim->devicePath()));
    QProcessEnvironment environment = windowsEnvironment();
    if (!environmentRoot.isEmpty()) {
        environment.insert(QStringLiteral("PGSSLMODE"), QStringLiteral("verify-full"));
        environment.insert(QStringLiteral("PGSSLROOTCERT"), WineCli::windowsPath(environmentRoot));
    }
    // One unit at most, should the connection wrongly succeed.
    const CliRun run = runWineCli(
        environment,
        produce("windows-2", url(urlOptions), {QStringLiteral("COM%1").arg(kComRefused)}, {"--count", "1"}));
    QVERIFY2(run.exitCode == 8, qPrintable(QString::number(run.exitCode) + ": " + run.err));
    QVERIFY2(run.err.contains(reason), qPrintable(run.err));
    QVERIFY2(run.err.contains("cannot open the ledger postgresql://" + kUser + "@127.0.0.1"),
             qPrintable(run.err));
    QVERIFY2(sim->requests().isEmpty(), qPrintable(QString::number(sim->requests().size())));
}

// A station of its own keeps an SQLite ledger; here beside the program,
// whose folder scripts/test-windows.sh names like a user's desktop folder in
// Chinese with a space (C:\users\张三\Desktop\网位仪 工具\...).
void TestWineLedgers::ownLedgerBesideTheProgram()
{
    auto sim = lineOfLocators();
    QVERIFY(sim);
    QVERIFY(WineCli::linkComPort(kComOwn, sim->devicePath()));
    const QString file
        = QFileInfo(qEnvironmentVariable("LOCATOR_WINE_CLI")).absolutePath() + "/line 7.sqlite";
    QFile::remove(file);
    const CliRun run = runWineCli(QProcessEnvironment::systemEnvironment(),
                                  {"produce", "--password", kPassword, "--ledger", WineCli::windowsPath(file),
                                   "--station", "windows-3", "--first-mmsi", QString::number(kFirst),
                                   "--port", QStringLiteral("COM%1").arg(kComOwn), "--count", "1"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QList<LedgerUnit> rows = ledgerRows(file);
    QFile::remove(file);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].station, QStringLiteral("windows-3"));
    QCOMPARE(rows[0].status, UnitStatus::kOk);
    QCOMPARE(framedMmsis(*sim), (QList<quint32>{kFirst}));
}

// Without --ledger a station's ledger is in the user's local application
// data; here the user's profile folder has Chinese characters and a space.
// The prefix's "Local AppData" shell folder points there for the run.
void TestWineLedgers::defaultLedgerInAChineseProfile()
{
    const QString shellFolders
        = QStringLiteral("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders");
    const QString name = QStringLiteral("Local AppData");
    const QString before = WineCli::registryValue(shellFolders, name);
    QVERIFY2(!before.isEmpty(), "the prefix has no Local AppData shell folder");
    const QString profile = QStringLiteral("C:\\users\\张三 李");
    const QString ledgerFile
        = WineCli::unixPath(profile) + "/AppData/Local/locator-writer/production-ledger.sqlite";
    QDir(WineCli::unixPath(profile)).removeRecursively();
    QVERIFY(WineCli::setRegistryValue(shellFolders, name, "REG_EXPAND_SZ", profile + "\\AppData\\Local"));
    const auto restore = qScopeGuard([&] {
        WineCli::setRegistryValue(shellFolders, name, "REG_EXPAND_SZ", before);
        QDir(WineCli::unixPath(profile)).removeRecursively();
    });

    auto sim = lineOfLocators();
    QVERIFY(sim);
    QVERIFY(WineCli::linkComPort(kComDefault, sim->devicePath()));
    const CliRun run = runWineCli(QProcessEnvironment::systemEnvironment(),
                                  {"produce", "--password", kPassword, "--station", "windows-4",
                                   "--first-mmsi", QString::number(kFirst), "--port",
                                   QStringLiteral("COM%1").arg(kComDefault), "--count", "1"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY2(QFile::exists(ledgerFile), qPrintable(run.err));
    const QList<LedgerUnit> rows = ledgerRows(ledgerFile);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].station, QStringLiteral("windows-4"));
    QCOMPARE(rows[0].status, UnitStatus::kOk);
}

// The Windows window's production mode as a station of the same TLS
// ledger: a Read of the first unit, as a technician does, then one Write of
// the ledger's next free MMSI, recorded under the window's station name and
// read back before the success box. (The ledger's first open after a Read
// once never returned under Wine.)
void TestWineLedgers::windowStationWritesOnTheSharedLedger()
{
    const QString exe = qEnvironmentVariable("LOCATOR_WINE_WINDOW_STATION");
    QVERIFY2(!exe.isEmpty(), "needs LOCATOR_WINE_WINDOW_STATION: scripts/test-windows.sh sets it");
    auto unit = std::make_unique<SimulatedLocator>();
    QVERIFY(unit->start());
    unit->setPassword(kPassword);
    QVERIFY(WineCli::linkComPort(kComWindow, unit->devicePath()));

    LedgerLocation where;
    QString problem;
    QVERIFY(parseLedgerLocation(url(), &where, &problem));
    qint64 next = -1;
    {
        Ledger ledger(QStringLiteral("check"));
        QVERIFY(ledger.open(where, Ledger::Access::ReadOnly).ok());
        QVERIFY(ledger.nextToOffer(&next).ok());
    }
    QVERIFY(next >= 0);

    WineCli station(windowsEnvironment());
    station.setProgram(exe);
    station.start({"--ledger", url(QStringLiteral("sslmode=verify-full")), "--station", "windows-window",
                   "--port", QStringLiteral("COM%1").arg(kComWindow), "--mmsi", QString::number(next),
                   "--password", kPassword, "--read-first"});
    const CliRun run = station.finish(180000);
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
    QVERIFY2(run.out.contains(QStringLiteral(
                 "Success\tRead the data successfully!\nSuccess\tWrite the data successfully!")),
             qPrintable(run.out + run.err));
    QCOMPARE(framedMmsis(*unit), (QList<quint32>{quint32(next)}));

    bool found = false;
    LedgerUnit row;
    Ledger ledger(QStringLiteral("check"));
    QVERIFY(ledger.open(where, Ledger::Access::ReadOnly).ok());
    QVERIFY(ledger.find(quint32(next), &row, &found).ok());
    QVERIFY(found);
    QCOMPARE(row.station, QStringLiteral("windows-window"));
    QCOMPARE(row.status, UnitStatus::kOk);
    QCOMPARE(row.port, QStringLiteral("COM%1").arg(kComWindow));
}

QTEST_GUILESS_MAIN(TestWineLedgers)
#include "tst_wine_ledgers.moc"
