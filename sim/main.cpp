// locator-sim: one simulated locator on a pseudo-terminal, for trying the
// tool (or any serial terminal) without hardware. Prints the device path on
// the first line, logs every request as hex on stderr, runs until SIGINT or
// SIGTERM.

#include "ConfigFrame.h"
#include "SimulatedLocator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {
// Self-pipe: the signal handler writes a byte to [1], and a notifier on [0] quits the event loop,
// since Qt may not be called from a handler.
int stopPipe[2] = {-1, -1};

void onStopSignal(int)
{
    const char byte = 1;
    // write is used because it may be called from a signal handler; its result does not matter.
    [[maybe_unused]] const ssize_t ignored = ::write(stopPipe[1], &byte, 1);
}

// Leaves out unchanged and succeeds when the option is absent, so the defaults survive.
bool readInt(const QCommandLineParser &parser, const QString &name, int &out)
{
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    // Base 0 reads C-style prefixes: '0x22' gives 34 and '010' gives 8; anything unparsable fails.
    out = parser.value(name).toInt(&ok, 0);
    return ok;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("locator-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(LOCATOR_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Simulated net locator on a pseudo-terminal. The first line of output is the "
                       "device path to open (115200 8N1); requests received are logged as hex on stderr."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QList<QCommandLineOption> options = {
        {QStringLiteral("password"), QStringLiteral("Password digits (default: none, i.e. 000000)."),
         QStringLiteral("digits")},
        {QStringLiteral("record-hex"), QStringLiteral("The 42 stored record bytes as 84 hex digits."),
         QStringLiteral("hex")},
        {QStringLiteral("mmsi"), QStringLiteral("MMSI of the stored record."), QStringLiteral("number")},
        {QStringLiteral("name"), QStringLiteral("Name of the stored record."), QStringLiteral("text")},
        {QStringLiteral("call-sign"), QStringLiteral("Call sign of the stored record."),
         QStringLiteral("text")},
        {QStringLiteral("battery"), QStringLiteral("Battery level (vendorNum) of the stored record."),
         QStringLiteral("percent")},
        {QStringLiteral("silent"), QStringLiteral("Answer nothing.")},
        {QStringLiteral("silent-first"), QStringLiteral("Ignore the first N requests."), QStringLiteral("n")},
        {QStringLiteral("wrong-first-byte"), QStringLiteral("Start every reply with an unexpected code.")},
        {QStringLiteral("split-gap"), QStringLiteral("Send replies in two halves this many ms apart."),
         QStringLiteral("ms")},
        {QStringLiteral("status-byte"), QStringLiteral("End password replies with this byte (e.g. 0x22)."),
         QStringLiteral("byte")},
        {QStringLiteral("truncate-read"), QStringLiteral("Cut the read reply to N bytes."),
         QStringLiteral("n")},
        {QStringLiteral("oversize"), QStringLiteral("Append N extra bytes to every reply."),
         QStringLiteral("n")},
        {QStringLiteral("reply-delay"), QStringLiteral("Wait this many ms before replying."),
         QStringLiteral("ms")},
        {QStringLiteral("vanish-mid-reply"),
         QStringLiteral("Send half of the first reply, then unplug and exit.")},
        {QStringLiteral("corrupt-store"), QStringLiteral("Store MMSI + 1 on a write and still confirm it.")},
        {QStringLiteral("line-mode"),
         QStringLiteral("Factory line: after each write and its read-back the locator is taken off for this "
                        "many ms, then a fresh one arrives."),
         QStringLiteral("ms")},
    };
    parser.addOptions(options);
    // Exits on --help, --version or an unknown option before anything is set up.
    parser.process(app);

    QTextStream err(stderr);
    SimulatedLocator locator;
    SimFaults faults;
    // Read through its own variable so it can be masked before it reaches faults.
    int status = -1;
    int lineMs = -1;
    faults.silent = parser.isSet(QStringLiteral("silent"));
    faults.wrongFirstByte = parser.isSet(QStringLiteral("wrong-first-byte"));
    faults.vanishMidReply = parser.isSet(QStringLiteral("vanish-mid-reply"));
    faults.corruptStore = parser.isSet(QStringLiteral("corrupt-store"));
    // Stops at the first option that does not parse; exit code 2 marks bad arguments.
    if (!readInt(parser, QStringLiteral("silent-first"), faults.silentFirst)
        || !readInt(parser, QStringLiteral("split-gap"), faults.splitGapMs)
        || !readInt(parser, QStringLiteral("status-byte"), status)
        || !readInt(parser, QStringLiteral("truncate-read"), faults.truncateReadTo)
        || !readInt(parser, QStringLiteral("oversize"), faults.oversizeBytes)
        || !readInt(parser, QStringLiteral("reply-delay"), faults.replyDelayMs)
        || !readInt(parser, QStringLiteral("line-mode"), lineMs)) {
        err << "locator-sim: a numeric option is not a number\n";
        return 2;
    }
    // Only the low byte counts: 0x122 becomes 0x22, and any negative value keeps the real status.
    faults.statusByte = status < 0 ? -1 : (status & 0xFF);
    // setFaults also restarts the silent-first count and arms vanishMidReply for the next reply.
    locator.setFaults(faults);
    // The default of -1 leaves line mode off.
    locator.setLineMode(lineMs);
    // When the option is unset the value is empty, which clears the password so six '0' characters
    // are accepted.
    locator.setPassword(parser.value(QStringLiteral("password")));

    if (parser.isSet(QStringLiteral("record-hex"))) {
        // Spaces are dropped, so the bytes may be given as separated pairs.
        const QString hex = parser.value(QStringLiteral("record-hex")).remove(QLatin1Char(' '));
        const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
        // Both checks are needed: fromHex skips characters that are not hex digits, so 84
        // characters with a stray one decode to fewer than 42 bytes.
        if (hex.size() != 2 * WireSize::kRecord || bytes.size() != WireSize::kRecord) {
            err << "locator-sim: --record-hex takes 84 hex digits\n";
            return 2;
        }
        locator.setStoredRecordBytes(bytes);
    }
    // Field options edit the record as stored, whether it came from --record-hex or from the
    // default.
    ConfigRecord record = locator.record();
    bool fieldGiven = false;
    if (parser.isSet(QStringLiteral("mmsi"))) {
        // A value that is not a number becomes 0 without an error.
        record.mmsi = parser.value(QStringLiteral("mmsi")).toUInt();
        fieldGiven = true;
    }
    if (parser.isSet(QStringLiteral("name"))) {
        record.name = parser.value(QStringLiteral("name"));
        fieldGiven = true;
    }
    if (parser.isSet(QStringLiteral("call-sign"))) {
        record.callSign = parser.value(QStringLiteral("call-sign"));
        fieldGiven = true;
    }
    if (parser.isSet(QStringLiteral("battery"))) {
        record.vendorNum = parser.value(QStringLiteral("battery")).toUInt();
        fieldGiven = true;
    }
    // Without field options, the --record-hex bytes reach the model unchanged rather than
    // re-encoded.
    if (fieldGiven)
        locator.setRecord(record);

    // Started only after everything is configured; start has already warned if it fails.
    if (!locator.start())
        return 1;

    // The pipe exists before the handlers are installed, so a signal always has somewhere to
    // write.
    if (::pipe(stopPipe) != 0)
        return 1;
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
    QSocketNotifier stopNotifier(stopPipe[0], QSocketNotifier::Read);
    QObject::connect(&stopNotifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);

    // Each complete request is written as upper-case hex pairs and flushed, so the log keeps pace
    // with the traffic.
    QObject::connect(&locator, &SimulatedLocator::requestReceived, [&err](const QByteArray &request) {
        err << request.toHex(' ').toUpper() << '\n';
        err.flush();
    });
    QObject::connect(&locator, &SimulatedLocator::locatorArrived, [&err, &locator] {
        err << "# fresh locator, battery " << locator.record().vendorNum << "%\n";
        err.flush();
    });

    // The path is flushed at once, because a parent reading stdout through a pipe would otherwise
    // wait for the buffer to fill.
    std::printf("%s\n", qPrintable(locator.devicePath()));
    std::fflush(stdout);

    // A vanishing locator is gone for good: end with it.
    QTimer plugCheck;
    // Checked every 200 ms because unplug emits no signal; a vanished locator ends the program.
    QObject::connect(&plugCheck, &QTimer::timeout, &app, [&locator, &app] {
        if (!locator.isPlugged())
            app.quit();
    });
    plugCheck.start(200);

    return app.exec();
}
