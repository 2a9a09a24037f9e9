// locator-cli.exe's output and input where Windows' C runtime treats them
// as text: the spreadsheet export keeps its CRLF line ends as they are
// (a text-mode stdout would make them CR CR LF), and "-" reads standard
// input. The program is the one built beside this test.

#include "Ledger.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// locator-cli.exe is looked up next to the test executable.
QString cliPath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/locator-cli.exe"); }

bool fillLedger(const QString &path)
{
    {
        // The Ledger lives only in this block, so it is gone before the raw SQLite connection
        // below opens the same file. The insert expects the units table to exist after open.
        Ledger ledger(QStringLiteral("test"));
        LedgerLocation where;
        where.path = path;
        if (!ledger.open(where).ok() || !ledger.useRange(412000001, 412000100).ok())
            return false;
    }
    bool ok = false;
    {
        // The inner block destroys this handle before removeDatabase, which needs the connection
        // to be unused.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(path);
        QSqlQuery query(db);
        ok = db.open()
            && query.exec(QStringLiteral(
                "INSERT INTO units (time, settled, station, port, mmsi, name, status) VALUES "
                "('2026-03-02T00:10:00.000Z', '2026-03-02T00:10:05.000Z', '东区-2', 'COM3', 412000001, "
                "'412000001', 'ok'), "
                "('2026-03-02T00:12:00.000Z', '2026-03-02T00:12:05.000Z', 'east-1', 'COM4', 412000002, "
                "'412000002', 'ok')"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
    return ok;
}

} // namespace

class TestCliFiles : public QObject
{
    Q_OBJECT

private slots:
    void spreadsheetExportKeepsItsLineEnds();
    void decodeReadsStandardInput();
};

void TestCliFiles::spreadsheetExportKeepsItsLineEnds()
{
    QTemporaryDir dir;
    const QString ledger = dir.filePath(QStringLiteral("line.sqlite"));
    QVERIFY(fillLedger(ledger));
    const QString csv = dir.filePath(QStringLiteral("line.csv"));
    QProcess cli;
    // Stdout goes straight into the file, so the test sees exactly the bytes the program wrote.
    cli.setStandardOutputFile(csv);
    cli.start(cliPath(),
              {QStringLiteral("ledger"), QStringLiteral("export"), QStringLiteral("--excel"),
               QStringLiteral("--ledger"), ledger});
    QVERIFY2(cli.waitForFinished(60000), qPrintable(cli.errorString()));
    QCOMPARE(cli.exitCode(), 0);
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The file must begin with the expected prefix bytes followed by the header's first columns.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"
                             "time,station,"));
    // One header line plus the two inserted rows gives 3 CRLF line ends.
    QCOMPARE(bytes.count("\r\n"), 3);
    // Text-mode doubling would turn each line end into CR CR LF, which this catches.
    QVERIFY2(!bytes.contains("\r\r"), bytes.constData());
    // Local time, whatever the zone: a date and a time, no "T" and no "Z".
    static const QRegularExpression row(
        QStringLiteral("\r\n2026-03-0[12] \\d\\d:\\d0:00,东区-2,COM3,412000001,"));
    QVERIFY2(QString::fromUtf8(bytes).contains(row), bytes.constData());
}

void TestCliFiles::decodeReadsStandardInput()
{
    QProcess cli;
    cli.start(cliPath(), {QStringLiteral("decode"), QStringLiteral("--json"), QStringLiteral("-")});
    QVERIFY(cli.waitForStarted(60000));
    // One hex line ending in CRLF is written as standard input.
    cli.write("2540064EE593184E455420303120202020202020202020202020206400008310001E353DCBF1230000A0A083\r\n");
    // Closing the write channel signals end of input, so the program can finish reading and exit.
    cli.closeWriteChannel();
    QVERIFY(cli.waitForFinished(60000));
    QCOMPARE(cli.exitCode(), 0);
    // The JSON output must carry the MMSI 412345678.
    QVERIFY(cli.readAllStandardOutput().contains("\"mmsi\": 412345678"));
}

QTEST_GUILESS_MAIN(TestCliFiles)
#include "tst_cli_files.moc"
