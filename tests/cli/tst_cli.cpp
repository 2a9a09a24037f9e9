// locator-cli against simulated locators: what it prints, what it stores,
// what it refuses before sending anything, and its exit statuses.
#include "CliHarness.h"

#include "ConfigFrame.h"
#include "SimulatedLocator.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QtTest>

// QTest data columns and QFETCH need these types registered with the meta-type system.
Q_DECLARE_METATYPE(ConfigRecord)
Q_DECLARE_METATYPE(SimFaults)

namespace {

// The encode output expected for exampleOptions(): 132 upper-case hex digits, 66 bytes. Tests also
// cut slices of it to build read replies and malformed input.
const QString kFrameExample = QStringLiteral(
    "5540064EE593184E455420303120202020202020202020202020206400008310001E353DCBF1230000A0A083"
    "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF");

QStringList exampleOptions()
{
    // These options give the values of exampleRecord(), so encoding them must reproduce
    // kFrameExample.
    return {"--tx-timer",       "6",  "--mmsi",       "412345678", "--name",      "NET 01",
            "--vendor-mode",    "0",  "--vendor-num", "100",       "--vendor-id", "ABC",
            "--ship-and-cargo", "30", "--call-sign",  "BO12345",   "--dim-a",     "5",
            "--dim-b",          "10", "--dim-c",      "2",         "--dim-d",     "3"};
}

ConfigRecord formDefaults()
{
    // What encode fills in when no option is given; fields not set here keep ConfigRecord's own
    // defaults.
    ConfigRecord r;
    r.txTimer = 4;
    r.mmsi = 1234567;
    r.name = QStringLiteral("KV000001");
    r.vendorNum = 100;
    r.callSign = QStringLiteral("BO12345");
    return r;
}

ConfigRecord recordFromJson(const QJsonObject &o)
{
    ConfigRecord r;
    // A missing key yields -1, unlike any value a valid record holds, so an absent field makes the
    // comparison with the expected record fail.
    r.txTimer = o.value("txTimer").toInt(-1);
    r.mmsi = quint32(o.value("mmsi").toDouble(-1));
    r.name = o.value("name").toString();
    r.vendorMode = o.value("vendorMode").toInt(-1);
    r.vendorNum = quint32(o.value("vendorNum").toDouble(-1));
    r.vendorId = o.value("vendorId").toString();
    r.shipAndCargo = o.value("shipAndCargo").toInt(-1);
    r.callSign = o.value("callSign").toString();
    r.dimA = o.value("dimA").toInt(-1);
    r.dimB = o.value("dimB").toInt(-1);
    r.dimC = o.value("dimC").toInt(-1);
    r.dimD = o.value("dimD").toInt(-1);
    return r;
}

// Text that is not a JSON object gives an empty object, which then fails the field comparisons.
QJsonObject parseObject(const QString &text) { return QJsonDocument::fromJson(text.toUtf8()).object(); }

// "key: value" lines of the text printout.
QMap<QString, QString> parseText(const QString &text)
{
    QMap<QString, QString> fields;
    for (const QString &line : text.split('\n', Qt::SkipEmptyParts)) {
        // Only the first colon splits, so values may contain colons. On a line without one,
        // left(-1) and mid(0) both return the whole line.
        const int colon = line.indexOf(':');
        fields.insert(line.left(colon), line.mid(colon + 1).trimmed());
    }
    return fields;
}

QByteArray verifyRequest(const QByteArray &digits)
{
    // A fixed request prefix followed by the password digits, padded on the right with '0' to six;
    // e.g. "42" becomes "420000".
    return QByteArray::fromHex("59014206") + digits.leftJustified(6, '0');
}

} // namespace

class TestCli : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void help_data();
    void help();
    void everyCommandsHelpIsComplete();
    void readmeHoldsTheExitStatusTable();
    void verboseBeforeTheCommand();
    void standardInput_data();
    void standardInput();
    void portsAsJson();
    void encodeGivesTheFrameExample();
    void encodeDecodeRoundTrip_data();
    void encodeDecodeRoundTrip();
    void decodeRefusesWhatIsNoRecord_data();
    void decodeRefusesWhatIsNoRecord();
    void readPrintsTheRecord_data();
    void readPrintsTheRecord();
    void writeKeepsFieldsNotGiven_data();
    void writeKeepsFieldsNotGiven();
    void writeChangesOnlyTheGivenBits_data();
    void writeChangesOnlyTheGivenBits();
    void readBackComparesEveryBit_data();
    void readBackComparesEveryBit();
    void refusedInputSendsNothing_data();
    void refusedInputSendsNothing();
    void exitStatus_data();
    void exitStatus();
    void passwordCommands_data();
    void passwordCommands();
    void passwordsStayOutOfTraces();
    void portThatCannotBeOpened_data();
    void portThatCannotBeOpened();
    void outputThatCannotBeWritten_data();
    void controlCharactersFromTheLocatorAreEscaped();
    void outputThatCannotBeWritten();

private:
    QStringList onSim(const QStringList &arguments) const
    {
        // Points the tool at this test's simulator; rows that must not reach it leave this out.
        return arguments + QStringList{"--port", m_sim->devicePath()};
    }

    SimulatedLocator *m_sim = nullptr;
    // One temporary directory serves the whole test object; rows reuse the same file names,
    // truncating or rewriting them.
    QTemporaryDir m_dir;
};

void TestCli::init()
{
    // Each test function gets a fresh simulator holding password 111111 and the example record, so
    // its requests() starts empty.
    m_sim = new SimulatedLocator;
    QVERIFY(m_sim->start());
    m_sim->setPassword("111111");
    m_sim->setRecord(exampleRecord());
}

void TestCli::cleanup()
{
    // Ending the simulator here means the next init() never sees requests or state left from the
    // previous function.
    delete m_sim;
    m_sim = nullptr;
}

void TestCli::help_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("notShown");

    // The status table belongs to 'help exit-codes' only, so the tool's help may point to it but
    // must not show its rows.
    QTest::newRow("tool help lists every command and where the exit statuses are")
        << QStringList{"--help"} << 0
        << QStringList{"ports",  "read",   "write",  "set-password", "clear-password", "produce",
                       "ledger", "encode", "decode", "--verbose",    "help exit-codes"}
        << QStringList{"3  no locator found"};
    // Status 12 is the last row of the table, so the check fails if the list is cut short.
    QTest::newRow("help exit-codes lists every status, the newest too")
        << QStringList{"help", "exit-codes"} << 0
        << QStringList{"  0  success", "  3  no locator found", " 12  produce: the line ran to its end"}
        << QStringList{"Usage"};
    QTest::newRow("help read shows read's options and examples, not the status table")
        << QStringList{"help", "read"} << 0
        << QStringList{"Usage: locator-cli read",       "--password",     "--json", "--port",
                       "Examples:\n  locator-cli read", "help exit-codes"}
        << QStringList{"--first-mmsi", "4  wrong password"};
    // Exit status 2 is used for usage errors throughout these rows.
    QTest::newRow("help of something that is neither command nor topic")
        << QStringList{"help", "colours"} << 2 << QStringList{"no help on \"colours\""} << QStringList{};
    QTest::newRow("an option before the command that only the command knows")
        << QStringList{"--json", "read"} << 2 << QStringList{"unknown option \"--json\" before the command"}
        << QStringList{};
    QTest::newRow("read --help shows the same")
        << QStringList{"read", "--help"} << 0
        << QStringList{"Usage: locator-cli read", "--password", "--json"} << QStringList{};
    QTest::newRow("produce leaves MMSI and name to the line")
        << QStringList{"produce", "--help"} << 0
        << QStringList{"--first-mmsi", "--count",    "--ledger",   "--station",
                       "--all-ports",  "--tx-timer", "--call-sign"}
        << QStringList{"--mmsi <", "--name <"};
    QTest::newRow("unknown command") << QStringList{"frobnicate"} << 2
                                     << QStringList{"unknown command \"frobnicate\""} << QStringList{};
    QTest::newRow("unknown option names the command's help")
        << QStringList{"read", "--colour"} << 2 << QStringList{"help read"} << QStringList{};
}

void TestCli::help()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, notShown);

    const CliRun run = runCli(arguments);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, exitCode);
    // Stdout and stderr are searched together, because error messages go to stderr and help goes
    // to stdout.
    const QString all = run.out + run.err;
    for (const QString &text : shown)
        QVERIFY2(all.contains(text), qPrintable(text + " missing from:\n" + all));
    for (const QString &text : notShown)
        QVERIFY2(!all.contains(text), qPrintable(text));
}

// Every command's help names its arguments, shows it at work and points to
// the exit statuses, so a user needs nothing else to start.
void TestCli::everyCommandsHelpIsComplete()
{
    const CliRun tool = runCli({"--help"});
    // Takes the text after "Commands:\n" up to the first blank line; the first word of each of its
    // lines is a command name.
    const QString commandList = tool.out.section("Commands:\n", 1).section("\n\n", 0, 0);
    QStringList commands;
    for (const QString &line : commandList.split('\n'))
        commands << line.simplified().section(' ', 0, 0);
    // Without this guard, a parse that found no commands would let the loop below pass with
    // nothing checked.
    QVERIFY2(commands.contains("read") && commands.contains("ledger"), qPrintable(tool.out));
    for (const QString &command : commands) {
        const CliRun help = runCli({command, "--help"});
        QCOMPARE(help.exitCode, 0);
        // The trailing space requires the first example to give the command with something after
        // it, not the bare name.
        QVERIFY2(help.out.contains("Examples:\n  locator-cli " + command + " "), qPrintable(help.out));
        QVERIFY2(help.out.contains("'locator-cli help exit-codes'"), qPrintable(command));
        // An argument listed without a word on what it is.
        const QString arguments = help.out.section("\nArguments:\n", 1).section("\n\n", 0, 0);
        for (const QString &line : arguments.split('\n', Qt::SkipEmptyParts))
            QVERIFY2(line.simplified().contains(' '), qPrintable(command + ": " + line));
    }
}

// The README's table says what 'help exit-codes' says, row by row.
void TestCli::readmeHoldsTheExitStatusTable()
{
    QFile readme(QStringLiteral(LOCATOR_SOURCE_DIR "/README.md"));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    // Only the part of the README after the Exit status heading is read.
    const QString text = QString::fromUtf8(readme.readAll()).section("\n### Exit status\n", 1);
    QStringList readmeRows;
    // Matches rows such as "| 3 | no locator found |", giving "3  no locator found" once
    // backquotes are removed. The header row does not match because its first cell is not digits,
    // and the next heading ends the table.
    static const QRegularExpression row(QStringLiteral("^\\| (\\d+) \\| (.*) \\|$"));
    for (const QString &line : text.split('\n')) {
        const QRegularExpressionMatch match = row.match(line);
        if (match.hasMatch())
            readmeRows << match.captured(1) + "  " + match.captured(2).remove('`');
        else if (line.startsWith("#"))
            break;
    }
    QStringList toolRows;
    const CliRun run = runCli({"help", "exit-codes"});
    // mid(1) drops the first output line. Trimming removes the alignment spaces, so " 12
    // produce..." compares as "12  produce...".
    for (const QString &line : run.out.split('\n', Qt::SkipEmptyParts).mid(1))
        toolRows << line.trimmed();
    QCOMPARE(readmeRows, toolRows);
}

void TestCli::verboseBeforeTheCommand()
{
    const CliRun before = runCli(onSim({"--verbose", "read", "--password", "111111"}));
    QCOMPARE(before.exitCode, 0);
    // --verbose placed before the command must still turn on the trace, which shows the read
    // request 5140 on stderr.
    QVERIFY2(before.err.contains("5140"), qPrintable(before.err));
    QCOMPARE(parseText(before.out).value("mmsi"), QStringLiteral("412345678"));
    const CliRun without = runCli(onSim({"read", "--password", "111111"}));
    // Without --verbose the same exchange must leave no trace.
    QVERIFY2(!without.err.contains("5140"), qPrintable(without.err));
}

void TestCli::standardInput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    // The read-reply form of the example: 25 in place of the first byte, followed by the next 86
    // digits, 44 bytes in all.
    const QByteArray reply = ("25" + kFrameExample.mid(2, 86)).toLatin1();
    QTest::newRow("decode: the hex on stdin, over two lines")
        << QStringList{"decode", "--json", "-"} << reply.left(40) + "\n" + reply.mid(40) + "\r\n"
        << 0 << "\"mmsi\": 412345678" << QString();
    QTest::newRow("decode: nothing on stdin")
        << QStringList{"decode", "-"} << QByteArray() << 2 << QString() << "HEX must";
    // 100000 digits must be refused before being parsed.
    QTest::newRow("decode: far too much on stdin") << QStringList{"decode", "-"} << QByteArray(100000, '0')
                                                   << 2 << QString() << "standard input holds more than";
    QTest::newRow("encode: the fields on stdin, options override them")
        << QStringList{"encode", "--from", "-", "--dim-d", "3"}
        << QByteArray(R"({"txTimer": 6, "mmsi": 412345678, "name": "NET 01", "vendorMode": 0,
                         "vendorNum": 100, "vendorId": "ABC", "shipAndCargo": 30, "callSign": "BO12345",
                         "dimA": 5, "dimB": 10, "dimC": 2, "dimD": 9})")
        << 0 << kFrameExample << QString();
    // "[1]" is valid JSON but not an object, so it is refused.
    QTest::newRow("encode: no JSON on stdin") << QStringList{"encode", "--from", "-"} << QByteArray("[1]")
                                              << 2 << QString() << "standard input must hold one JSON object";
}

void TestCli::standardInput()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);

    // A plain QProcess is used here because the rows need input written to the child's stdin.
    QProcess process;
    process.start(QStringLiteral(LOCATOR_CLI_PATH), arguments);
    QVERIFY(process.waitForStarted());
    process.write(input);
    // Closing the write channel gives the child end of file; without it, a tool reading "-" would
    // wait for more.
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(30000));
    const QString stdOut = QString::fromUtf8(process.readAllStandardOutput());
    const QString stdErr = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitCode(), exitCode);
    // contains() with an empty string is always true, so rows with no expected text check nothing
    // on that stream.
    QVERIFY2(stdOut.contains(out), qPrintable(stdOut));
    QVERIFY2(stdErr.contains(err), qPrintable(stdErr));
}

// Whatever ports this machine has: a JSON array whose objects carry every key.
void TestCli::portsAsJson()
{
    const CliRun run = runCli({"ports", "--json"});
    QCOMPARE(run.exitCode, 0);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(run.out.toUtf8(), &error);
    QVERIFY2(error.error == QJsonParseError::NoError && doc.isArray(), qPrintable(run.out));
    const QStringList keys{"description", "device",       "manufacturer", "name",
                           "productId",   "serialNumber", "vendorId"};
    for (const QJsonValue &port : doc.array()) {
        // QJsonObject::keys() is sorted, so the list must match exactly: no key missing and none
        // added. An empty array passes with nothing checked.
        QCOMPARE(port.toObject().keys(), keys);
        QVERIFY(!port.toObject().value("device").toString().isEmpty());
    }
}

void TestCli::encodeGivesTheFrameExample()
{
    const CliRun encoded = runCli(QStringList{"encode"} + exampleOptions());
    QCOMPARE(encoded.exitCode, 0);
    QCOMPARE(encoded.out.trimmed(), kFrameExample);

    // The frame itself decodes too, not only a read reply.
    const CliRun decoded = runCli({"decode", "--json", kFrameExample});
    QCOMPARE(decoded.exitCode, 0);
    QCOMPARE(recordFromJson(parseObject(decoded.out)), exampleRecord());
}

void TestCli::encodeDecodeRoundTrip_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<ConfigRecord>("expected");

    QTest::newRow("frame example") << exampleOptions() << exampleRecord();
    QTest::newRow("the form's defaults when nothing is given") << QStringList{} << formDefaults();

    ConfigRecord top;
    top.txTimer = 20;
    top.mmsi = 999999999;
    // Twenty characters, the most a name may hold, including a space, digits and an underscore.
    top.name = QStringLiteral("ABCDEFGHIJ 0123456_");
    top.vendorMode = 15;
    // 1048575 is the largest 20-bit value, matching the limit that the refused-input rows check
    // from the other side.
    top.vendorNum = 1048575;
    top.vendorId = QStringLiteral("ZZZ");
    top.shipAndCargo = 255;
    top.callSign = QStringLiteral("Z9Z9Z9Z");
    top.dimA = top.dimB = 511;
    top.dimC = top.dimD = 63;
    QTest::newRow("every field at its maximum")
        << QStringList{"--tx-timer",       "20",  "--mmsi",       "999999999", "--name",      top.name,
                       "--vendor-mode",    "15",  "--vendor-num", "1048575",   "--vendor-id", "ZZZ",
                       "--ship-and-cargo", "255", "--call-sign",  "Z9Z9Z9Z",   "--dim-a",     "511",
                       "--dim-b",          "511", "--dim-c",      "63",        "--dim-d",     "63"}
        << top;

    ConfigRecord low;
    low.txTimer = 1;
    low.mmsi = 0;
    low.vendorNum = 0;
    // Empty texts are given explicitly; fields not given keep ConfigRecord's defaults in both the
    // options and low.
    QTest::newRow("empty texts and zeros")
        << QStringList{"--tx-timer", "1", "--mmsi", "0", "--name", "", "--vendor-num", "0", "--call-sign", ""}
        << low;
}

void TestCli::encodeDecodeRoundTrip()
{
    QFETCH(QStringList, options);
    QFETCH(ConfigRecord, expected);

    const CliRun encoded = runCli(QStringList{"encode"} + options);
    QCOMPARE(encoded.exitCode, 0);
    const QString frame = encoded.out.trimmed();
    // 132 hex digits are 66 bytes, one full frame.
    QCOMPARE(frame.size(), 132);
    // buildConfigFrame's hex is upper-cased to match the case the tool prints.
    QCOMPARE(frame, buildConfigFrame(expected).toUpper());

    // As a locator would report it: 25 40 and the same record bytes.
    const CliRun decoded = runCli({"decode", "--json", "25" + frame.mid(2)});
    QCOMPARE(decoded.exitCode, 0);
    const QJsonObject json = parseObject(decoded.out);
    QCOMPARE(recordFromJson(json), expected);
    // intervalSeconds is txTimer times 30, e.g. 20 gives 600.
    QCOMPARE(json.value("intervalSeconds").toInt(), expected.txTimer * 30);
}

void TestCli::decodeRefusesWhatIsNoRecord_data()
{
    QTest::addColumn<QString>("hex");

    QTest::newRow("not hex") << QStringLiteral("25zz") + kFrameExample.mid(4);
    // "2" plus 88 digits makes 89, an odd count.
    QTest::newRow("odd number of digits") << "2" + kFrameExample.mid(1, 88);
    // "25" plus 84 digits is 86 digits, one byte short of a 44-byte reply.
    QTest::newRow("cut short: 43 bytes") << "25" + kFrameExample.mid(2, 84);
    // The full length with a different first byte must still be refused.
    QTest::newRow("another reply: the write confirmation") << "75" + kFrameExample.mid(2);
    QTest::newRow("nothing") << QString();
}

void TestCli::decodeRefusesWhatIsNoRecord()
{
    QFETCH(QString, hex);
    const CliRun run = runCli({"decode", hex});
    QCOMPARE(run.exitCode, 2);
    // A refused input prints nothing on stdout, so a pipeline reading it gets no partial record.
    QVERIFY(run.out.isEmpty());
    QVERIFY(run.err.contains("HEX must"));
}

void TestCli::readPrintsTheRecord_data()
{
    QTest::addColumn<bool>("json");
    QTest::newRow("text") << false;
    QTest::newRow("json") << true;
}

void TestCli::readPrintsTheRecord()
{
    QFETCH(bool, json);
    ConfigRecord stored = exampleRecord();
    // A value other than the example's, so a match proves the printout came from the locator.
    stored.vendorNum = 87; // the battery level
    m_sim->setRecord(stored);

    QStringList arguments = onSim({"read", "--password", "111111"});
    if (json)
        arguments << "--json";
    const CliRun run = runCli(arguments);
    QCOMPARE(run.exitCode, 0);
    // Exactly the password check followed by the read request; a read must send nothing that
    // writes.
    QCOMPARE(m_sim->requests(), (QList<QByteArray>{verifyRequest("111111"), QByteArray::fromHex("5140")}));

    if (json) {
        const QJsonObject object = parseObject(run.out);
        // 13 members: the 12 record fields plus intervalSeconds, which the text printout folds
        // into txTimer's line.
        QCOMPARE(object.size(), 13);
        QCOMPARE(recordFromJson(object), stored);
        // txTimer 6 times 30 s gives 180.
        QCOMPARE(object.value("intervalSeconds").toInt(), 180);
    } else {
        const QMap<QString, QString> fields = parseText(run.out);
        QCOMPARE(fields.size(), 12);
        QCOMPARE(fields.value("txTimer"), QStringLiteral("6 (every 180 s)"));
        QCOMPARE(fields.value("mmsi"), QStringLiteral("412345678"));
        QCOMPARE(fields.value("name"), QStringLiteral("NET 01"));
        QCOMPARE(fields.value("vendorNum"), QStringLiteral("87 (battery 87 %)"));
        QCOMPARE(fields.value("vendorId"), QStringLiteral("ABC"));
        QCOMPARE(fields.value("callSign"), QStringLiteral("BO12345"));
        QCOMPARE(fields.value("shipAndCargo"), QStringLiteral("30"));
        QCOMPARE(fields.value("dimB"), QStringLiteral("10"));
    }
}

void TestCli::writeKeepsFieldsNotGiven_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<ConfigRecord>("expected");

    ConfigRecord renamed = exampleRecord();
    renamed.name = QStringLiteral("NET 02");
    QTest::newRow("one field") << QStringList{"--name", "NET 02"} << QByteArray() << renamed;

    ConfigRecord several = exampleRecord();
    several.dimC = 7;
    several.callSign = QStringLiteral("AB12");
    several.txTimer = 20;
    QTest::newRow("several fields") << QStringList{"--dim-c", "7", "--call-sign", "AB12", "--tx-timer", "20"}
                                    << QByteArray() << several;

    ConfigRecord fromFile = exampleRecord();
    fromFile.txTimer = 3;
    fromFile.vendorId = QStringLiteral("XYZ");
    QTest::newRow("file, with an option overriding one of its values")
        << QStringList{"--tx-timer", "3"}
        << QByteArray(R"({"txTimer": 2, "vendorId": "XYZ", "intervalSeconds": 60})") << fromFile;
}

void TestCli::writeKeepsFieldsNotGiven()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, json);
    QFETCH(ConfigRecord, expected);

    if (!json.isEmpty()) {
        QFile file(m_dir.filePath("fields.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(json);
        file.close();
        options << "--from" << file.fileName();
    }
    const CliRun run = runCli(onSim(QStringList{"write", "--password", "111111"} + options));
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(m_sim->record(), expected);
    // A write sends exactly one configuration frame.
    QCOMPARE(framedMmsis(*m_sim).size(), 1);
}

// Record bytes of the example with the bytes from record index `at` replaced.
static QByteArray exampleBytesWith(int at, const char *hex)
{
    // replace() overwrites as many bytes as the hex gives; e.g. at 1 with "ffffffff" covers
    // indexes 1 to 4.
    QByteArray bytes = recordBytes(exampleRecord());
    const QByteArray replacement = QByteArray::fromHex(hex);
    bytes.replace(at, replacement.size(), replacement);
    return bytes;
}

void TestCli::writeChangesOnlyTheGivenBits_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QByteArray>("expected");

    // Record indexes: txTimer 0, mmsi 1, name 5, vendor word 25, vendor id 28,
    // call sign 32, dimensions 38.
    const char *name02 = "4e45542030322020202020202020202020202020";
    // Only the name bytes 5 to 24 may change; the erased MMSI word stays as stored.
    QTest::newRow("erased unit: MMSI word FF FF FF FF")
        << exampleBytesWith(1, "ffffffff") << QStringList{"--name", "NET 02"} << QByteArray()
        << exampleBytesWith(1, "ffffffff").replace(5, 20, QByteArray::fromHex(name02));
    QTest::newRow("MMSI word 00 00 00 80")
        << exampleBytesWith(1, "00000080") << QStringList{"--tx-timer", "2"} << QByteArray()
        << exampleBytesWith(1, "00000080").replace(0, 1, "\x02");
    // The four dimension bytes at 38 expected after --dim-c 7, with dimensions A, B and D kept.
    const QByteArray dimC7 = QByteArray::fromHex("00a0a1c3");
    QTest::newRow("call sign with a space inside: AB CD")
        << exampleBytesWith(32, "20480ca01000") << QStringList{"--dim-c", "7"} << QByteArray()
        << exampleBytesWith(32, "20480ca01000").replace(38, 4, dimC7);
    QTest::newRow("call sign padded with @, from a file")
        << exampleBytesWith(32, "000000801000") << QStringList{} << QByteArray(R"({"dimC": 7})")
        << exampleBytesWith(32, "000000801000").replace(38, 4, dimC7);
    QTest::newRow("vendor id with a leading space, unused bits set")
        << exampleBytesWith(28, "4200fe") << QStringList{"--name", "NET 02"} << QByteArray()
        << exampleBytesWith(28, "4200fe").replace(5, 20, QByteArray::fromHex(name02));
    QTest::newRow("model code shares its byte with the serial number")
        << exampleBytesWith(25, "ffffff") << QStringList{"--vendor-mode", "2"} << QByteArray()
        << exampleBytesWith(25, "ffff2f");
}

// Whatever the locator holds beyond the fields given goes back to it bit for
// bit, even what the record's fields cannot show.
void TestCli::writeChangesOnlyTheGivenBits()
{
    QFETCH(QByteArray, stored);
    QFETCH(QStringList, options);
    QFETCH(QByteArray, json);
    QFETCH(QByteArray, expected);

    if (!json.isEmpty()) {
        QFile file(m_dir.filePath("bits.json"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(json);
        file.close();
        options << "--from" << file.fileName();
    }
    // Raw bytes are stored, so the simulator holds bits that no ConfigRecord field can represent.
    m_sim->setStoredRecordBytes(stored);
    const CliRun run = runCli(onSim(QStringList{"write", "--password", "111111"} + options));
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // Comparing as hex makes a failure show the differing bytes readably.
    QCOMPARE(m_sim->storedRecordBytes().toHex(), expected.toHex());
}

void TestCli::readBackComparesEveryBit_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("at");           // record index the locator changes after the write
    QTest::addColumn<QByteArray>("bytes"); // to what
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");

    const QStringList name{"--name", "NET 02"};
    QTest::newRow("unused call-sign bits set")
        << name << 37 << QByteArray::fromHex("fc") << 6 << "bits outside every field";
    QTest::newRow("call sign AB stored as AB@@@@@, which reads the same")
        << QStringList{"--call-sign", "AB"} << 32 << QByteArray::fromHex("000000801000") << 6
        << "callSign in other bytes than were sent";
    QTest::newRow("battery level moved: not compared when not given")
        << name << 25 << QByteArray::fromHex("63") << 0 << "wrote and verified";
    QTest::newRow("battery level moved: compared when given")
        << QStringList{"--vendor-num", "100"} << 25 << QByteArray::fromHex("63") << 6 << "vendorNum \"99\"";
}

// The read-back must hold every bit that was sent, not only what decodes
// to the same values; only the battery level the locator reports may move.
void TestCli::readBackComparesEveryBit()
{
    QFETCH(QStringList, options);
    QFETCH(int, at);
    QFETCH(QByteArray, bytes);
    QFETCH(int, exitCode);
    QFETCH(QString, said);

    // Changed between the write and the read-back, as the locator stores it.
    bool framed = false;
    // The first read after a frame is the read-back, so the stored bytes are changed just then.
    // The read made before the write, which the tool builds on, is left alone.
    connect(m_sim, &SimulatedLocator::requestReceived, this, [&](const QByteArray &request) {
        if (request.startsWith("\x55\x40")) {
            framed = true;
        } else if (framed && request == QByteArray::fromHex("5140")) {
            m_sim->setStoredRecordBytes(m_sim->storedRecordBytes().replace(at, bytes.size(), bytes));
            // Cleared so that any later read sees the bytes unchanged again.
            framed = false;
        }
    });
    const CliRun run = runCli(onSim(QStringList{"write", "--password", "111111"} + options));
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(said), qPrintable(run.err));
}

void TestCli::refusedInputSendsNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("json"); // written to a file given with --from
    QTest::addColumn<QString>("said");

    // Values a locator cannot take, or that are not what they claim to be.
    auto option = [](const char *row, QStringList options, const char *named) {
        // Only write and the options; the port is added later, and the missing password is no
        // reason for refusal because every option row is refused first.
        QTest::newRow(row) << QStringList{"write"} + options << QByteArray() << QString::fromLatin1(named);
    };
    option("interval below 1", {"--tx-timer", "0"}, "--tx-timer \"0\"");
    option("interval above 20", {"--tx-timer", "21"}, "from 1 to 20");
    option("MMSI of ten digits", {"--mmsi", "1000000000"}, "--mmsi");
    // -1 must be refused, not wrapped to 4294967295.
    option("negative MMSI, not wrapped", {"--mmsi", "-1"}, "--mmsi");
    option("MMSI beyond 64 bits", {"--mmsi", "99999999999999999999"}, "--mmsi");
    option("model code 16", {"--vendor-mode", "16"}, "from 0 to 15");
    option("serial number beyond 20 bits", {"--vendor-num", "1048576"}, "--vendor-num");
    option("ship type 256", {"--ship-and-cargo", "256"}, "from 0 to 255");
    option("A of 512", {"--dim-a", "512"}, "from 0 to 511");
    option("D of 64", {"--dim-d", "64"}, "from 0 to 63");
    option("a number that is none", {"--dim-b", "ten"}, "--dim-b");
    option("lower-case name", {"--name", "net 01"}, "--name");
    option("name of 21 characters", {"--name", "ABCDEFGHIJKLMNOPQRSTU"}, "at most 20");
    option("name beyond underscore", {"--name", "NET{1}"}, "--name");
    option("digit in the manufacturer id", {"--vendor-id", "AB1"}, "--vendor-id");
    option("manufacturer id of 4 letters", {"--vendor-id", "ABCD"}, "at most 3");
    option("lower-case call sign", {"--call-sign", "bo12345"}, "--call-sign");
    option("call sign of 8 characters", {"--call-sign", "BO123456"}, "at most 7");
    // Both values are bad; the row checks that the later one, the call sign, is also named, not
    // only the first found.
    option("several at once: all named", {"--dim-a", "600", "--call-sign", "x"}, "--call-sign");
    option("nothing to write", {}, "nothing to write");
    // Passwords hold at most six digits, the length verifyRequest pads to.
    option("password of 7 digits", {"--name", "A", "--password", "1234567"}, "--password");
    option("password with a letter", {"--name", "A", "--password", "12a4"}, "--password");

    auto file = [](const char *row, const char *json, const char *named) {
        QTest::newRow(row) << QStringList{"write"} << QByteArray(json) << QString::fromLatin1(named);
    };
    file("file: unknown key", R"({"mmsi": 1, "colour": "red"})", "unknown key \"colour\"");
    // Types are strict: a number given as text is refused, not converted.
    file("file: number as text", R"({"mmsi": "412345678"})", "\"mmsi\"");
    file("file: text as number", R"({"name": 12})", "\"name\"");
    file("file: fraction", R"({"dimA": 2.5})", "whole");
    file("file: out of range", R"({"dimC": 64})", "\"dimC\"");
    file("file: not an object", R"([1, 2])", "one JSON object");
    file("file: not JSON", R"({"mmsi": )", "not valid JSON");

    // Input that could be read two ways, or is too large to read at all.
    const QStringList write{"write", "--password", "111111"};
    QTest::newRow("option given twice") << write + QStringList{"--name", "A", "--name", "B"} << QByteArray()
                                        << "--name is given more than once";
    QTest::newRow("flag given twice")
        << QStringList{"read", "--json", "--json"} << QByteArray() << "--json is given more than once";
    QTest::newRow("JSON key given twice") << write << QByteArray(R"({"name": "A", "dimA": 1, "name": "B"})")
                                          << "key \"name\" occurs more than once";
    // Keys are compared after unescaping, so an escaped spelling of mmsi still counts as a repeat.
    QTest::newRow("JSON key given twice, once escaped")
        << write << QByteArray(R"({"mmsi": 1, "m\u006dsi": 2})") << "key \"mmsi\" occurs more than once";
    // Repeats are checked per object: the inner name is no repeat, and the refusal is for the
    // unknown key x instead.
    QTest::newRow("a key of an inner object is no repeat")
        << write << QByteArray(R"({"name": "A", "x": {"name": "B"}})") << "unknown key \"x\"";
    QTest::newRow("empty port") << QStringList{"read", "--port", ""} << QByteArray() << "--port is empty";
    // /dev/zero never ends, so the size limit has to stop reading at 1 MiB.
    QTest::newRow("endless file") << write + QStringList{"--from", "/dev/zero"} << QByteArray()
                                  << "larger than 1 MiB";
    // Trailing spaces keep the JSON valid while pushing the file just past 1 MiB.
    QTest::newRow("file over 1 MiB") << write << QByteArray(R"({"name": "A"})") + QByteArray(1024 * 1024, ' ')
                                     << "larger than 1 MiB";
    QTest::newRow("decode: long input")
        << QStringList{"decode", "2540" + QString(4000, '0')} << QByteArray() << "2002 bytes long";
}

void TestCli::refusedInputSendsNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, json);
    QFETCH(QString, said);

    if (!json.isEmpty()) {
        QFile file(m_dir.filePath("input.json"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(json);
        file.close();
        arguments << "--from" << file.fileName();
    }
    // decode never opens a port, and the empty-port row already carries its own --port.
    if (arguments.first() != QLatin1String("decode") && !arguments.contains("--port"))
        arguments = onSim(arguments);
    const CliRun run = runCli(arguments);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(said), qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
    // Refusal happens before any contact: nothing reached the simulator and its record is
    // unchanged.
    QVERIFY(m_sim->requests().isEmpty());
    QCOMPARE(m_sim->record(), exampleRecord());
}

void TestCli::exitStatus_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<SimFaults>("faults");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    QTest::addColumn<int>("frames");

    const QStringList read{"read", "--password", "111111"};
    const QStringList write{"write", "--password", "111111", "--name", "NET 09"};
    SimFaults none;
    QTest::newRow("read with a wrong password")
        << QStringList{"read", "--password", "222222"} << none << 4 << "refused the password" << 0;
    QTest::newRow("write with a wrong password")
        << QStringList{"write", "--password", "", "--name", "X"} << none << 4 << "--password" << 0;

    SimFaults silent;
    silent.silent = true;
    // No answer at all means status 3, no locator found.
    QTest::newRow("silent locator") << read << silent << 3 << "no locator answered on port" << 0;
    SimFaults foreign;
    foreign.wrongFirstByte = true;
    // A reply with the wrong first byte also counts as no locator and points to --port.
    QTest::newRow("something else answers") << read << foreign << 3 << "--port" << 0;

    SimFaults cut;
    // A read reply cut to 30 bytes. Write refuses too, since it builds its frame on the record
    // read first.
    cut.truncateReadTo = 30;
    QTest::newRow("read reply cut short") << read << cut << 5 << "incomplete" << 0;
    QTest::newRow("write refuses to build on a cut reply") << write << cut << 5 << "incomplete" << 0;

    SimFaults corrupt;
    corrupt.corruptStore = true;
    // The frame is sent (one frame), but the read-back differs, which gives status 6 and names
    // both values.
    QTest::newRow("locator stores something else")
        << write << corrupt << 6 << "mmsi \"412345679\" instead of \"412345678\"" << 1;

    SimFaults oddStatus;
    oddStatus.statusByte = 0x22;
    // An unknown status from the password check is reported on stderr, but the command carries on.
    QTest::newRow("unknown password status: read goes on") << read << oddStatus << 0 << "status 22" << 0;
    QTest::newRow("unknown password status: write goes on")
        << write << oddStatus << 0 << "wrote and verified" << 1;
}

void TestCli::exitStatus()
{
    QFETCH(QStringList, arguments);
    QFETCH(SimFaults, faults);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QFETCH(int, frames);

    m_sim->setFaults(faults);
    const CliRun run = runCli(onSim(arguments));
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(said), qPrintable(run.err));
    // frames counts configuration frames the simulator received, proving whether a write was sent.
    QCOMPARE(framedMmsis(*m_sim).size(), frames);
    if (exitCode != 0)
        QVERIFY(run.out.isEmpty());
}

void TestCli::passwordCommands_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<SimFaults>("faults");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("passwordAfter");

    const SimFaults none;
    QTest::newRow("set with the right old password")
        << QStringList{"set-password", "--old", "111111", "--new", "654321"} << none << 0 << "654321";
    QTest::newRow("set a short password")
        << QStringList{"set-password", "--old", "111111", "--new", "42"} << none << 0 << "420000";
    QTest::newRow("set with a wrong old password")
        << QStringList{"set-password", "--old", "111112", "--new", "654321"} << none << 4 << "111111";
    QTest::newRow("clear with the right old password")
        << QStringList{"clear-password", "--old", "111111"} << none << 0 << "";
    // An empty old password is wrong here, since the simulator holds 111111.
    QTest::newRow("clear with a wrong old password")
        << QStringList{"clear-password", "--old", ""} << none << 4 << "111111";
    QTest::newRow("new password of letters")
        << QStringList{"set-password", "--old", "111111", "--new", "abc"} << none << 2 << "111111";
    QTest::newRow("no new password given")
        << QStringList{"set-password", "--old", "111111"} << none << 2 << "111111";

    SimFaults oddStatus;
    oddStatus.statusByte = 0x22;
    QTest::newRow("unknown status is no success")
        << QStringList{"set-password", "--old", "111111", "--new", "654321"} << oddStatus << 1 << QString();
}

void TestCli::passwordCommands()
{
    QFETCH(QStringList, arguments);
    QFETCH(SimFaults, faults);
    QFETCH(int, exitCode);
    QFETCH(QString, passwordAfter);

    m_sim->setFaults(faults);
    const CliRun run = runCli(onSim(arguments));
    QCOMPARE(run.exitCode, exitCode);
    if (exitCode == 2)
        QVERIFY(m_sim->requests().isEmpty());
    // A null QString in the row skips the password comparison.
    if (!passwordAfter.isNull())
        QCOMPARE(m_sim->password(), passwordAfter);
}

void TestCli::passwordsStayOutOfTraces()
{
    m_sim->setPassword("987654");
    const CliRun run = runCli(onSim({"read", "--verbose", "--password", "987654"}));
    QCOMPARE(run.exitCode, 0);
    const QString all = run.out + run.err;
    // The checks below would pass trivially if nothing were traced, so the trace is first shown to
    // exist.
    QVERIFY2(all.contains("5140"), "the exchanges were traced");
    QVERIFY(!all.contains("987654"));
    QVERIFY(!all.contains("393837363534", Qt::CaseInsensitive));
}

void TestCli::portThatCannotBeOpened_data()
{
    QTest::addColumn<bool>("held");
    QTest::addColumn<QStringList>("said");
    QTest::newRow("held by another program")
        << true << QStringList{"in use by another program", "Close the program that holds the port"};
    QTest::newRow("no such device") << false
                                    << QStringList{"/dev/pts/no-such-port: no such device", "plugged in"};
}

// The reason a port cannot be used, and what to do about it.
void TestCli::portThatCannotBeOpened()
{
    QFETCH(bool, held);
    QFETCH(QStringList, said);

    QSerialPort holder;
    holder.setPortName(m_sim->devicePath());
    // While holder keeps the simulator's device open, the tool must report the port in use.
    if (held)
        QVERIFY(holder.open(QIODevice::ReadWrite));
    const QString port = held ? m_sim->devicePath() : QStringLiteral("/dev/pts/no-such-port");
    // produce would otherwise wait for a locator for ever.
    for (const QStringList &arguments :
         {QStringList{"read", "--port", port},
          QStringList{"produce", "--port", port, "--first-mmsi", "412000001", "--count", "1", "--ledger",
                      m_dir.filePath("line.sqlite")}}) {
        // With 20 s, run.finished stays false if a command keeps waiting instead of giving up on
        // the port.
        const CliRun run = runCli(arguments, 20000);
        QVERIFY2(run.finished, qPrintable(arguments.first() + " still waits"));
        QCOMPARE(run.exitCode, 3);
        for (const QString &text : said)
            QVERIFY2(run.err.contains(text), qPrintable(text + " missing from: " + run.err));
    }
    // Neither command may have reached the simulator.
    QVERIFY(m_sim->requests().isEmpty());
}

void TestCli::outputThatCannotBeWritten_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("encode") << QStringList{"encode"};
    QTest::newRow("decode") << QStringList{"decode", kFrameExample};
    QTest::newRow("read --json") << QStringList{"read", "--password", "111111", "--json"};
    QTest::newRow("help") << QStringList{"help", "write"};
}

// A full disk: the command must not end as if its output had been saved.
void TestCli::outputThatCannotBeWritten()
{
    QFETCH(QStringList, arguments);
    // Only read needs a locator; the other rows run offline.
    if (arguments.first() == QLatin1String("read"))
        arguments = onSim(arguments);
    CliProcess process;
    // Every write to /dev/full fails with ENOSPC, as on a full disk.
    process.sendOutputTo(QStringLiteral("/dev/full"));
    process.start(arguments);
    const CliRun run = process.finish(60000);
    // Status 1 and the stderr message show the failed write was noticed rather than ignored.
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("could not be written to stdout"), qPrintable(run.err));
}

// A name is whatever bytes the locator holds: printed for people, its
// control characters are shown escaped, never sent to the terminal.
void TestCli::controlCharactersFromTheLocatorAreEscaped()
{
    const QByteArray name
        = QByteArray::fromHex("1b5d303b5807") + "A" + QByteArray::fromHex("9b7f") + QByteArray(11, ' ');
    m_sim->setStoredRecordBytes(recordBytes(exampleRecord()).replace(5, 20, name));

    const CliRun text = runCli(onSim({"read", "--password", "111111"}));
    QCOMPARE(text.exitCode, 0);
    // In text each control byte appears as \x and two hex digits, and the trailing spaces are
    // trimmed.
    QCOMPARE(parseText(text.out).value("name"), QStringLiteral("\\x1b]0;X\\x07A\\x9b\\x7f"));

    const CliRun json = runCli(onSim({"read", "--password", "111111", "--json"}));
    QCOMPARE(json.exitCode, 0);
    // JSON carries the name's characters themselves, read as Latin-1 and trimmed; the loop below
    // checks they leave stdout escaped.
    QCOMPARE(parseObject(json.out).value("name").toString(), QString::fromLatin1(name).trimmed());

    for (const CliRun &run : {text, json}) {
        for (const QChar c : run.out) {
            const ushort u = c.unicode();
            // Allowed are newline, printable ASCII and characters from U+00A0 on; C0 controls, DEL
            // and 0x80 to 0x9F fail.
            QVERIFY2(c == QLatin1Char('\n') || (u >= 0x20 && (u < 0x7F || u >= 0xA0)),
                     qPrintable(QStringLiteral("raw control character %1").arg(u, 0, 16)));
        }
    }
}

// QTEST_GUILESS_MAIN gives a QCoreApplication, whose event loop qWaitFor turns so the simulator
// answers the child.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
