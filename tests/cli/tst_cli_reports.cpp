// The ledger's reports: summary, export for spreadsheets and the HTML page,
// checked against a ledger the test fills with units at known times, on two
// stations, one with a Chinese name. Times are shown in local time; the
// test fixes the time zone to UTC+8 (no daylight saving) for its children.
#include "CliHarness.h"

#include "Ledger.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using Fields = QMap<QString, QString>;

namespace {

// Station names used both to fill the ledger and as filters and expected cells; the second one is
// non-ASCII, so arguments, tables, CSV and HTML are all checked for keeping it intact.
const QString kEast = QStringLiteral("east-1");
const QString kChinese = QStringLiteral("东区-2");

// One row as fillLedger inserts it straight into the units table; its time goes into both the time
// and settled columns.
struct Row
{
    QString time; // UTC
    QString station;
    QString port;
    // A negative value marks a unit without an MMSI: fillLedger then binds SQL NULL for both mmsi
    // and name.
    qint64 mmsi;
    QString status;
    QString note;
};

// One day shift from 08:10 to 11:00 local time (00:10 to 03:00 UTC), and
// one unit the evening before.
const QList<Row> kRows = {
    {"2026-03-01T10:00:00.000Z", kEast, "/dev/ttyUSB0", 412000001, "ok", ""},
    {"2026-03-02T00:10:00.000Z", kEast, "/dev/ttyUSB0", 412000002, "ok", ""},
    {"2026-03-02T00:20:00.000Z", kEast, "/dev/ttyUSB0", 412000003, "ok", ""},
    {"2026-03-02T00:40:00.000Z", kChinese, "COM3", 412000004, "ok", ""},
    {"2026-03-02T01:05:00.000Z", kEast, "/dev/ttyUSB0", 412000005, "mismatch", "dimA reads 4, not 5"},
    {"2026-03-02T01:15:00.000Z", kChinese, "COM3", 412000006, "ok", ""},
    {"2026-03-02T01:30:00.000Z", kChinese, "COM3", -1, "wrong-password", "<script>alert(1)</script>"},
    {"2026-03-02T01:50:00.000Z", kChinese, "COM3", 412000007, "ok", ""},
    {"2026-03-02T03:00:00.000Z", kEast, "/dev/ttyUSB1", 412000008, "ok", ""},
};

// Lets Ledger create the file, its schema and the MMSI range 412000001-412000100, then writes
// kRows directly over a separate connection, so times, stations and statuses are exactly known. It
// returns false if opening, the range or any insert fails.
bool fillLedger(const QString &path)
{
    {
        // The braces end this Ledger's lifetime before the direct connection below opens the same
        // file.
        Ledger ledger(QStringLiteral("test"));
        LedgerLocation where;
        where.path = path;
        if (!ledger.open(where).ok() || !ledger.useRange(412000001, 412000100).ok())
            return false;
    }
    bool ok = true;
    {
        // A named connection keeps the default one untouched; db and query must leave scope before
        // removeDatabase, which is why they sit in their own block.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(path);
        // If opening fails, ok stays false and the short-circuit in ok && query.exec() keeps every
        // insert from running.
        ok = db.open();
        QSqlQuery query(db);
        for (const Row &row : kRows) {
            // Values are bound by position with addBindValue, so their order must match the column
            // list.
            query.prepare("INSERT INTO units (time, settled, station, port, mmsi, name, status, note) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
            query.addBindValue(row.time);
            query.addBindValue(row.time);
            query.addBindValue(row.station);
            query.addBindValue(row.port);
            // A null LongLong variant stores SQL NULL for the row without an MMSI; its name column
            // is then NULL too.
            query.addBindValue(row.mmsi < 0 ? QVariant(QVariant::LongLong) : QVariant(row.mmsi));
            query.addBindValue(row.mmsi < 0 ? QString() : QString::number(row.mmsi));
            query.addBindValue(row.status);
            // An empty note is stored as NULL rather than as empty text.
            query.addBindValue(row.note.isEmpty() ? QVariant(QVariant::String) : QVariant(row.note));
            ok = ok && query.exec();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
    return ok;
}

// "key<TAB>value" lines of the summary, up to the first empty line.
QMap<QString, QString> summaryFields(const QString &text)
{
    // Stops at the first empty line, where the per-station and per-hour tables begin; section(1)
    // keeps everything after the first tab, so "yield\t77.8 %" gives key "yield" and value "77.8
    // %".
    QMap<QString, QString> fields;
    for (const QString &line : text.split('\n')) {
        if (line.isEmpty())
            break;
        fields.insert(line.section('\t', 0, 0), line.section('\t', 1));
    }
    return fields;
}

} // namespace

// Runs the CLI's ledger actions against one ledger filled once, comparing summary text, JSON, CSV
// bytes and HTML with figures derived by hand from kRows.
class TestCliReports : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void summaryOfAPeriod_data();
    void summaryOfAPeriod();
    void summaryTablesPerStationAndHour();
    void summaryAsJson();
    void exportForSpreadsheets();
    void plainExportStaysAsItWas();
    void htmlReport();
    void refusals_data();
    void refusals();

private:
    // Appends the ledger option after the action's own arguments, so every run reads the file
    // filled in initTestCase.
    QStringList on(const QStringList &arguments) const
    {
        return arguments + QStringList{"--ledger", m_ledger};
    }

    QTemporaryDir m_dir;
    QString m_ledger;
};

void TestCliReports::initTestCase()
{
    // The children inherit it: local time is UTC+8 all year.
    qputenv("TZ", "Asia/Shanghai");
    // TZ is set first so that every child started afterwards shows local time as UTC+8.
    m_ledger = m_dir.filePath("line.sqlite");
    QVERIFY(fillLedger(m_ledger));
}

void TestCliReports::summaryOfAPeriod_data()
{
    QTest::addColumn<QStringList>("filter");
    QTest::addColumn<Fields>("expected");

    // Nine rows, seven ok: 7/9 gives 77.8 %. The first unit's 10:00 UTC is shown as 18:00 local,
    // and next is one past the highest MMSI, 412000008.
    QTest::newRow("whole ledger") << QStringList{}
                                  << Fields{{"units", "9"},
                                            {"ok", "7"},
                                            {"mismatch", "1"},
                                            {"wrong-password", "1"},
                                            {"yield", "77.8 %"},
                                            {"first mmsi", "412000001"},
                                            {"last mmsi", "412000008"},
                                            {"first unit", "2026-03-01 18:00:00"},
                                            {"next", "412000009"},
                                            {"range", "412000001-412000100"}};
    // A date alone covers that whole local day, leaving out the evening unit: 8 units, 6 ok, 75.0
    // %. Units fall in hours 08, 09 and 11 local, so 3 working hours and 8/3 = 2.7 units per hour.
    QTest::newRow("a day in local time") << QStringList{"--since", "2026-03-02", "--until", "2026-03-02"}
                                         << Fields{{"units", "8"},
                                                   {"ok", "6"},
                                                   {"yield", "75.0 %"},
                                                   {"units per hour", "2.7 (8 units in 3 working hours)"},
                                                   {"first unit", "2026-03-02 08:10:00"},
                                                   {"last unit", "2026-03-02 11:00:00"},
                                                   {"first mmsi", "412000002"},
                                                   {"last mmsi", "412000008"},
                                                   {"next", "412000009"}};
    // From 09:00 to 11:00 local is 01:00 to 03:00 UTC: the rows at 01:05, 01:15, 01:30 and 01:50
    // count, the 03:00 one at the end does not; both a space and a T are taken as separator.
    QTest::newRow("from 09:00 to 11:00, the end left out")
        << QStringList{"--since", "2026-03-02 09:00", "--until", "2026-03-02T11:00"}
        << Fields{{"units", "4"}, {"ok", "2"}, {"first mmsi", "412000005"}, {"last mmsi", "412000007"}};
    // The non-ASCII station has four rows, one of them wrong-password: 3/4 gives 75.0 %.
    QTest::newRow("one station by its Chinese name")
        << QStringList{"--station", kChinese}
        << Fields{{"units", "4"}, {"ok", "3"}, {"yield", "75.0 %"}, {"station", kChinese}};
    // Only the last row used this port, and it is ok: 100.0 %.
    QTest::newRow("one port") << QStringList{"--port", "/dev/ttyUSB1"}
                              << Fields{{"units", "1"}, {"yield", "100.0 %"}, {"first mmsi", "412000008"}};
    // With no units the yield is shown as "-" instead of a ratio over zero.
    QTest::newRow("a period without units")
        << QStringList{"--since", "2027-01-01"}
        << Fields{{"units", "0"}, {"yield", "-"}, {"units per hour", "0.0 (0 units in 0 working hours)"}};
}

void TestCliReports::summaryOfAPeriod()
{
    QFETCH(QStringList, filter);
    QFETCH(Fields, expected);

    const CliRun run = runCli(on(QStringList{"ledger", "summary"} + filter));
    QCOMPARE(run.exitCode, 0);
    const QMap<QString, QString> fields = summaryFields(run.out);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QVERIFY2(fields.value(it.key()) == it.value(),
                 qPrintable(it.key() + ": " + fields.value(it.key()) + " in\n" + run.out));
    // Only the empty period has no MMSIs, so only there must the "first mmsi" line be absent.
    if (filter.contains("2027-01-01"))
        QVERIFY(!fields.contains("first mmsi"));
}

void TestCliReports::summaryTablesPerStationAndHour()
{
    // From local midnight, east-1 has units at 08:10, 08:20, 09:05 (mismatch) and 11:00 local, the
    // other station at 08:40, 09:15, 09:30 (wrong-password) and 09:50; the hour table lists only
    // hours with units, so 10:00 has no line.
    const CliRun run = runCli(on({"ledger", "summary", "--since", "2026-03-02"}));
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains("\nstation\tunits\tverified\tyield\n"
                              "east-1\t4\t3\t75.0 %\n"
                              "东区-2\t4\t3\t75.0 %\n"),
             qPrintable(run.out));
    QVERIFY2(run.out.contains("\nhour\teast-1\t东区-2\ttotal\n"
                              "2026-03-02 08:00\t2\t1\t3\n"
                              "2026-03-02 09:00\t1\t3\t4\n"
                              "2026-03-02 11:00\t1\t0\t1\n"),
             qPrintable(run.out));
}

void TestCliReports::summaryAsJson()
{
    // The JSON gives times with the +08:00 offset, until as null when not given, and yield as a
    // fraction, 6/8 = 0.75, not as text.
    const CliRun run = runCli(on({"ledger", "summary", "--json", "--since", "2026-03-02 00:00"}));
    QCOMPARE(run.exitCode, 0);
    QJsonParseError error;
    const QJsonObject o = QJsonDocument::fromJson(run.out.toUtf8(), &error).object();
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(run.out));
    QCOMPARE(o["units"].toInt(), 8);
    QCOMPARE(o["verified"].toInt(), 6);
    QCOMPARE(o["yield"].toDouble(), 0.75);
    QCOMPARE(o["statuses"].toObject()["wrong-password"].toInt(), 1);
    QCOMPARE(o["since"].toString(), QString("2026-03-02T00:00:00+08:00"));
    QVERIFY(o["until"].isNull());
    QCOMPARE(o["firstMmsi"].toDouble(), 412000002.0);
    QCOMPARE(o["lastMmsi"].toDouble(), 412000008.0);
    QCOMPARE(o["nextFreeMmsi"].toDouble(), 412000009.0);
    QCOMPARE(o["workingHours"].toInt(), 3);
    QCOMPARE(o["firstUnitTime"].toString(), QString("2026-03-02T08:10:00+08:00"));
    const QJsonArray hours = o["hours"].toArray();
    QCOMPARE(hours.size(), 3);
    QCOMPARE(hours[1].toObject()["hour"].toString(), QString("2026-03-02T09:00:00+08:00"));
    QCOMPARE(hours[1].toObject()["units"].toObject()[kChinese].toInt(), 3);
    // Failed units come in time order: the mismatch at 09:05 local, then the wrong-password unit
    // whose mmsi is null.
    const QJsonArray failed = o["failed"].toArray();
    QCOMPARE(failed.size(), 2);
    QCOMPARE(failed[0].toObject()["reason"].toString(), QString("dimA reads 4, not 5"));
    QVERIFY(failed[1].toObject()["mmsi"].isNull());
    QCOMPARE(failed[1].toObject()["station"].toString(), kChinese);
}

void TestCliReports::exportForSpreadsheets()
{
    const QString path = m_dir.filePath("excel.csv");
    CliProcess process;
    // Standard output goes to a file so the raw bytes (byte order mark, CRLF) are checked without
    // any text decoding.
    process.sendOutputTo(path);
    process.start(on({"ledger", "export", "--excel", "--station", kChinese}));
    QCOMPARE(process.finish(30000).exitCode, 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"
                             "time,station,"));
    const QList<QByteArray> lines = bytes.mid(3).split('\n');
    // Splitting on '\n' leaves '\r' at the end of the header and each of the four units, and an
    // empty last piece.
    QCOMPARE(lines.size(), 6); // header, 4 units, nothing after the last CRLF
    QVERIFY(lines.last().isEmpty());
    for (int i = 0; i < 5; ++i)
        QVERIFY2(lines[i].endsWith('\r'), lines[i].constData());
    // The Excel export shows local time with a space: 00:40 UTC becomes 08:40.
    QVERIFY2(lines[1].startsWith(QString("2026-03-02 08:40:00,东区-2,COM3,412000004,").toUtf8()),
             lines[1].constData());
    // A cell a spreadsheet would run as a formula is kept as text.
    QVERIFY(!bytes.contains(",=") && !bytes.contains(",+"));
}

void TestCliReports::plainExportStaysAsItWas()
{
    // The unit of 18:00 local time on 1 March: a date alone takes that whole day in.
    const CliRun run = runCli(on({"ledger", "export", "--until", "2026-03-01"}));
    QCOMPARE(run.exitCode, 0);
    // The header and the single evening unit; the plain export keeps the UTC time as stored, LF
    // line ends and no byte order mark.
    QCOMPARE(run.out.count('\n'), 2);
    QVERIFY(!run.out.contains('\r') && !run.out.startsWith(QChar(0xFEFF)));
    QVERIFY(run.out.split('\n')[1].startsWith("2026-03-01T10:00:00.000Z,east-1,"));
}

void TestCliReports::htmlReport()
{
    const QString page = m_dir.filePath("shift.html");
    const CliRun run = runCli(on({"ledger", "report", "--html", page, "--since", "2026-03-02"}));
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.err.contains("report of 8 unit(s) written to " + page), qPrintable(run.err));
    QFile file(page);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    // Self-contained: nothing is fetched or run.
    for (const char *outside : {"<script", "src=", "href=", "<link", "@import", "url("})
        QVERIFY2(!html.contains(outside, Qt::CaseInsensitive), outside);
    // The note stored as a script tag must appear escaped, never as markup.
    QVERIFY(html.contains("&lt;script&gt;alert(1)&lt;/script&gt;"));
    // The figures, the chart's bars (one per hour and station with units) and the failed units.
    for (const QString &text :
         {QString("<td>Yield</td><td>75.0 %</td>"), QString("<td>Next free MMSI</td><td>412000009</td>"),
          QString("<td>东区-2</td><td>4</td><td>3</td><td>75.0 %</td>"),
          QString("<td>412000005</td><td>mismatch</td><td>dimA reads 4, not 5</td>"),
          QString("<td>wrong-password</td><td>&lt;script&gt;"), QString("Failed units (2)")})
        QVERIFY2(html.contains(text), qPrintable(text));
    // One bar per hour and station with units: east-1 and the other station at 08 and at 09,
    // east-1 alone at 11, five in all.
    QCOMPARE(html.count("<rect "), 5);
    QVERIFY(html.contains("<title>2026-03-02 09:00, 东区-2: 3</title>"));
    // The chart spans the hours between, empty ones included: 08, 09, 10, 11.
    QCOMPARE(html.count(QRegularExpression(">(08|09|10|11):00</text>")), 4);

    // "-" is standard output, as anywhere else.
    const CliRun toStdout = runCli(on({"ledger", "report", "--html", "-", "--since", "2026-03-02"}));
    // A page name of "-" writes the whole HTML page to standard output instead of a file.
    QCOMPARE(toStdout.exitCode, 0);
    QVERIFY(toStdout.out.startsWith("<!DOCTYPE html>") && toStdout.out.contains("Failed units (2)"));
}

void TestCliReports::refusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    // Misused arguments end with exit code 2; a page that cannot be written ends with 1.
    QTest::newRow("a time that is no time") << QStringList{"summary", "--since", "yesterday"} << 2
                                            << "--since \"yesterday\" is not a date and time";
    QTest::newRow("a period that ends before it starts")
        << QStringList{"summary", "--since", "2026-03-02 10:00", "--until", "2026-03-02 09:00"} << 2
        << "--until is not after --since";
    QTest::newRow("an option of another action")
        << QStringList{"export", "--json"} << 2 << "--json belongs to 'ledger summary', not 'ledger export'";
    QTest::newRow("report without a page") << QStringList{"report"} << 2 << "needs --html FILE";
    QTest::newRow("report into a folder that does not exist")
        << QStringList{"report", "--html", "/nonexistent-folder/r.html"} << 1
        << "cannot write /nonexistent-folder/r.html";
    QTest::newRow("unknown action") << QStringList{"print"} << 2 << "give export, summary or report";
}

void TestCliReports::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    // Each row's arguments follow "ledger", with the ledger option added after them.
    const CliRun run = runCli(on(QStringList{"ledger"} + arguments));
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
}

QTEST_GUILESS_MAIN(TestCliReports)
#include "tst_cli_reports.moc"
