/*
 * Implements the "produce" command. It parses the MMSI range, count, ports, event format, ledger
 * location, password and field options, then rejects field values that could never be sent. Next
 * it opens the ledger and checks that an MMSI is left, all before any locator is touched. It then
 * runs one ProductionLine per port, each on its own thread, sharing one LineControl, UnitQuota and
 * LineReport; a SIGINT handler and a polling timer turn Ctrl+C into a graceful stop bounded by a
 * StopGrace. At the end it asks the ledger for the next free MMSI unless a line had a ledger
 * fault, prints the counts and returns the report's exit code.
 */
#include "CliCommand.h"

#include "Console.h"
#include "DeviceOptions.h"
#include "FieldCatalogue.h"
#include "FieldOptions.h"
#include "Ledger.h"
#include "LedgerOptions.h"
#include "LineBoard.h"
#include "LineReport.h"
#include "PatchRefusals.h"
#include "PortSource.h"
#include "ProductionLine.h"
#include "StopGrace.h"

#include <QCommandLineParser>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <memory>
#include <vector>

namespace {

// Progress is printed every 10 s, and only when more than one line runs.
constexpr int kProgressEveryMs = 10000;

const QString kFirstMmsiOption = QStringLiteral("first-mmsi");
const QString kLastMmsiOption = QStringLiteral("last-mmsi");
const QString kCount = QStringLiteral("count");
const QString kAllPorts = QStringLiteral("all-ports");
// The read/write password, which every locator on the line shares.
const PasswordOption kLinePassword{kReadWritePassword.name,
                                   QStringLiteral("The locators' read/write password"), false};

const QString kEvents = QStringLiteral("events");

// Ctrl+C asks every line to stop between units; a unit being written is
// finished first. A second Ctrl+C ends the program at once, which the ledger
// survives: each MMSI is committed before it is sent.
LineControl *g_control = nullptr;

// Installed only while g_control points at the run's LineControl. Restoring SIG_DFL here is what
// makes a second Ctrl+C end the process.
extern "C" void requestStop(int)
{
    if (g_control)
        g_control->requestStop(LineEvent::Stop::Asked);
    std::signal(SIGINT, SIG_DFL);
}

// A line that is asked to stop finishes the unit it is writing; one that
// waits for the ledger (a server that does not answer, a row another
// station holds) is cut off once this grace has passed.
constexpr int kStopGraceMs = 2000;

// The name and MMSI are the unit's own; everything else may be given.
const FieldOptions &produceFields()
{
    // Built once on first use and shared by option registration and parsing, so both see the same
    // set, which leaves out MMSI and name.
    static const FieldOptions options = FieldOptions::without({RecordField::Mmsi, RecordField::Name});
    return options;
}

// Reads an option as an unsigned whole number into *value, which is left untouched on failure. For
// example, "abc" fails the parse, and a number above kLastMmsi fails the bound.
Outcome mmsiOption(const QCommandLineParser &parser, const QString &name, quint32 *value)
{
    bool ok = false;
    const qulonglong number = parser.value(name).toULongLong(&ok);
    // The bound is checked on the 64-bit value before narrowing, so the quint32 cast below cannot
    // wrap.
    if (!ok || number > kLastMmsi) {
        return Outcome::failure(ExitBadArguments,
                                QStringLiteral("--%1 \"%2\": give a whole number from 0 to %3")
                                    .arg(name, parser.value(name))
                                    .arg(kLastMmsi));
    }
    *value = quint32(number);
    return Outcome::success();
}

// first has no default and must be given. last defaults to the top of the MMSI range. count stays
// 0 when --count is absent.
struct Plan
{
    quint32 first = 0;
    quint32 last = kLastMmsi;
    int count = 0;
    QStringList ports; // one line each; one empty name searches every port
};

Outcome parsePlan(const QCommandLineParser &parser, Plan *plan)
{
    if (!parser.isSet(kFirstMmsiOption)) {
        return Outcome::failure(ExitBadArguments,
                                QStringLiteral("--first-mmsi is missing: give the first MMSI of the range"));
    }
    Outcome outcome = mmsiOption(parser, kFirstMmsiOption, &plan->first);
    // --last-mmsi is read only when given and when --first-mmsi parsed; otherwise plan->last keeps
    // kLastMmsi.
    if (outcome.ok() && parser.isSet(kLastMmsiOption))
        outcome = mmsiOption(parser, kLastMmsiOption, &plan->last);
    if (!outcome.ok())
        return outcome;
    // Equal bounds pass and make a range of one MMSI: --first-mmsi 5 --last-mmsi 5.
    if (plan->last < plan->first) {
        return Outcome::failure(
            ExitBadArguments,
            QStringLiteral("--last-mmsi %1 is below --first-mmsi %2").arg(plan->last).arg(plan->first));
    }
    if (parser.isSet(kCount)) {
        bool ok = false;
        plan->count = parser.value(kCount).toInt(&ok);
        // Zero, negatives and non-numbers are refused: "--count 0" fails.
        if (!ok || plan->count < 1) {
            return Outcome::failure(ExitBadArguments,
                                    QStringLiteral("--count \"%1\": give the number of locators, 1 or more")
                                        .arg(parser.value(kCount)));
        }
    }
    plan->ports = parser.values(QStringLiteral("port"));
    // Duplicates are dropped so two lines never drive the same port: "--port COM3 --port COM3"
    // gives one line.
    plan->ports.removeDuplicates();
    // --all-ports excludes --port and takes every listed port; when the system lists none, this is
    // ExitNoLocator rather than a bad argument.
    if (parser.isSet(kAllPorts)) {
        if (!plan->ports.isEmpty())
            return Outcome::failure(ExitBadArguments, QStringLiteral("give either --port or --all-ports"));
        plan->ports = listPortNames();
        if (plan->ports.isEmpty()) {
            return Outcome::failure(ExitNoLocator,
                                    QStringLiteral("no serial port found: plug in the "
                                                   "USB-serial adapters of the line"));
        }
    }
    // With neither option, a single line is given an empty name, which ProductionLine treats as a
    // search of every port. This also guarantees runLines at least one line.
    if (plan->ports.isEmpty())
        plan->ports << QString();
    return Outcome::success();
}

// Opens the ledger, takes or checks its range and makes sure an MMSI is
// left, before any locator is asked anything.
Outcome prepareLedger(Ledger &ledger, const LedgerLocation &where, const Plan &plan, qint64 *next)
{
    // Each step runs only if the previous one succeeded, so the first failure is the one reported.
    Outcome outcome = ledgerOutcome(ledger.open(where));
    if (outcome.ok())
        outcome = ledgerOutcome(ledger.useRange(plan.first, plan.last));
    if (outcome.ok())
        outcome = ledgerOutcome(ledger.nextFree(next));
    // A successful nextFree that leaves *next negative means no MMSI of [first, last] is free.
    // This is reported with its own exit code.
    if (outcome.ok() && *next < 0) {
        outcome = Outcome::failure(ExitMmsiRangeUsedUp,
                                   QStringLiteral("the MMSI range of the ledger %1 is used up: %2 was its "
                                                  "last MMSI; start a new range with --first-mmsi and a "
                                                  "new --ledger")
                                       .arg(where.displayName())
                                       .arg(plan.last));
    }
    return outcome;
}

// Runs one line per port, each on a thread of its own, until all have ended;
// how each ended, in the order the ports were given.
QList<LineEvent> runLines(const Plan &plan, const LineSettings &settings, const LineReport &report,
                          StopGrace &grace)
{
    // The vector is sized once and never grows, so the references that the thread lambdas and the
    // finished handlers capture stay valid until every thread has been waited for.
    struct Running
    {
        std::unique_ptr<ProductionLine> line;
        LineEvent end;
        std::unique_ptr<QThread> thread;
    };
    std::vector<Running> lines(size_t(plan.ports.size()));
    QEventLoop allEnded;
    int ended = 0;
    for (int i = 0; i < plan.ports.size(); ++i) {
        Running &running = lines[size_t(i)];
        running.line = std::make_unique<ProductionLine>(plan.ports[i], settings);
        // The thread writes only its own Running's end; it is read below, after wait().
        running.thread.reset(QThread::create([&running] { running.end = running.line->run(); }));
        // allEnded lives in this thread, so the finished handlers run here and ended needs no
        // lock. The loop quits only when the count reaches the number of lines.
        QObject::connect(running.thread.get(), &QThread::finished, &allEnded, [&] {
            if (++ended == int(lines.size()))
                allEnded.quit();
        });
        running.thread->start();
    }
    QTimer stopWatch;
    // Every 100 ms, checks for a stop the user asked for with Ctrl+C. That, and no other stop
    // reason, starts the grace once, after which this timer stops.
    QObject::connect(&stopWatch, &QTimer::timeout, [&] {
        if (!settings.control->stopRequested() || settings.control->reason() != LineEvent::Stop::Asked)
            return;
        stopWatch.stop();
        grace.start();
    });
    stopWatch.start(100);
    QTimer progress;
    // A single line gets no periodic progress. With several, a last progress line follows once all
    // have ended.
    if (lines.size() > 1) {
        QObject::connect(&progress, &QTimer::timeout, [&] { printStatus(report.progress() + '\n'); });
        progress.start(kProgressEveryMs);
    }
    allEnded.exec();
    if (lines.size() > 1)
        printStatus(report.progress() + '\n');

    QList<LineEvent> ends;
    for (Running &running : lines) {
        // finished can arrive before the thread has fully exited; wait() makes sure it has, before
        // its end is read and its QThread is destroyed.
        running.thread->wait();
        // The ends come out in port order, whatever order the lines ended in.
        ends << running.end;
    }
    return ends;
}

// No --events, or "text", gives text; only the exact word "json" gives JSON, so "JSON" is refused.
Outcome eventsOption(const QCommandLineParser &parser, LineReport::Format *format)
{
    *format = LineReport::Format::Text;
    if (!parser.isSet(kEvents) || parser.value(kEvents) == QLatin1String("text"))
        return Outcome::success();
    if (parser.value(kEvents) == QLatin1String("json")) {
        *format = LineReport::Format::Json;
        return Outcome::success();
    }
    return Outcome::failure(ExitBadArguments,
                            QStringLiteral("--events \"%1\": give text or json").arg(parser.value(kEvents)));
}

int runProduce(const QCommandLineParser &parser)
{
    Plan plan;
    LineSettings settings;
    LedgerLocation where;
    LineReport::Format format = LineReport::Format::Text;
    // The arguments are checked in order, and the first failure is reported.
    Outcome outcome = parsePlan(parser, &plan);
    if (outcome.ok())
        outcome = eventsOption(parser, &format);
    if (outcome.ok())
        outcome = ledgerLocationOption(parser, &where);
    if (outcome.ok())
        outcome = passwordOption(parser, kLinePassword, &settings.password);
    if (outcome.ok())
        outcome = produceFields().collect(parser, settings.fields);
    if (!outcome.ok())
        return reportOutcome(outcome);
    // Field values from the command line are judged before the ledger is opened, so a bad option
    // costs no MMSI and no ledger connection.
    const QStringList refusals = ownValueRefusals(settings.fields);
    if (!refusals.isEmpty())
        return reportOutcome(Outcome::failure(ExitBadArguments, refusals.join(QStringLiteral("; "))));

    // This Ledger serves only the preparation and the final count; each line opens its own
    // connection on its own thread.
    Ledger ledger(stationOption(parser));
    qint64 next = -1;
    outcome = prepareLedger(ledger, where, plan, &next);
    if (!outcome.ok())
        return reportOutcome(outcome);
    printStatus(QStringLiteral("ledger %1, station %2: next MMSI %3\n")
                    .arg(where.displayName(), ledger.station())
                    .arg(next));

    LineBoard board;
    LineReport report(board, format);
    // Shared by all lines, so --count limits the total across ports, not the number per port.
    UnitQuota quota(plan.count);
    LineControl control;
    settings.ledger = where;
    settings.station = ledger.station();
    settings.firstMmsi = plan.first;
    settings.control = &control;
    settings.quota = &quota;
    settings.observer = &report;

    // Lasts until the summary below has been read: that waits for the ledger too.
    StopGrace grace(kStopGraceMs);
    // g_control is set before the handler is installed and cleared only after it is removed, so
    // the handler never sees a pointer to a LineControl that has gone.
    g_control = &control;
    std::signal(SIGINT, requestStop);
    const QList<LineEvent> ends = runLines(plan, settings, report, grace);
    std::signal(SIGINT, SIG_DFL);
    g_control = nullptr;

    outcome = report.outcome(ends);
    // After a ledger fault the ledger is not asked again: it would only make
    // the user wait a second time.
    bool ledgerFailed = false;
    // Any line that stopped on a ledger fault, or was cut off while waiting for the ledger, skips
    // the final query.
    for (const LineEvent &end : ends)
        ledgerFailed = ledgerFailed || end.stop == LineEvent::Stop::LedgerFault || end.ledgerCutOff();
    if (!ledgerFailed) {
        const LedgerResult asked = ledger.nextFree(&next);
        // There are three cases: the query failed, which gives "not known (reason)"; the result is
        // negative, which gives "none"; otherwise the number itself, so next 1234 prints "the next
        // MMSI is 1234".
        const QString nextText = !asked.ok() ? QStringLiteral("not known (%1)").arg(asked.message)
            : next < 0                       ? QStringLiteral("none (the range is used up)")
                                             : QString::number(next);
        printStatus(QStringLiteral("%1%2; the next MMSI is %3\n")
                        .arg(report.counts())
                        .arg(control.stopRequested() && control.reason() == LineEvent::Stop::Asked
                                 ? QStringLiteral(", stopped")
                                 : QString())
                        .arg(nextText));
    }
    // Each line has said why it stopped; the run's status says the rest.
    if (outcome.exitCode == ExitMmsiRangeUsedUp || outcome.exitCode == ExitUnitsFailed)
        return reportOutcome(outcome);
    // Other outcomes, success included, return their code with no further message.
    return outcome.exitCode;
}

} // namespace

CliCommand produceCli()
{
    CliCommand command;
    command.name = QStringLiteral("produce");
    command.synopsis = QStringLiteral("--first-mmsi N [--last-mmsi M] [--count K] [--password DIGITS] "
                                      "[--ledger URL] [--station NAME] [--port P ... | --all-ports] "
                                      "[field options]");
    command.summary = QStringLiteral("Factory line: give one locator after another consecutive MMSIs.");
    command.description = QStringLiteral(
        "For each unit: wait until a locator answers, read it, reserve the next MMSI in the ledger, "
        "write it with the MMSI as its name (plus any field options), read it back, record the "
        "outcome, and wait until it is taken off. Every MMSI is committed to the ledger before it is "
        "sent, so none is given twice, across restarts, processes and stations sharing the ledger. "
        "With several --port options (or --all-ports) one line runs on each port at once. A unit "
        "that fails (wrong password, unreadable, not confirmed, read back different) gets its row "
        "in the ledger and a FAIL line, and the line goes on once it is taken off; only a fault of "
        "the port or of the ledger stops a line. At the end the count per outcome is printed; the "
        "exit status is 12 when any unit failed, 7 when the range is used up. Without --count it "
        "runs until Ctrl+C (which lets the current units finish).");
    // --port may repeat; each value becomes one line.
    command.repeatable = QStringList{QStringLiteral("port")}; // one line per port
    command.addOptions = [](QCommandLineParser &parser) {
        addPortOptions(parser);
        parser.addOption({kAllPorts, QStringLiteral("One line on every serial port the system lists.")});
        parser.addOption({kFirstMmsiOption,
                          QStringLiteral("The first MMSI of the ledger's range, 0 to %1.").arg(kLastMmsi),
                          QStringLiteral("N")});
        parser.addOption({kLastMmsiOption,
                          QStringLiteral("The last MMSI of the range (default %1).").arg(kLastMmsi),
                          QStringLiteral("M")});
        parser.addOption({kCount, QStringLiteral("Stop after K locators in all (default: until Ctrl+C)."),
                          QStringLiteral("K")});
        addPasswordOption(parser, kLinePassword);
        addLedgerOptions(parser, true);
        parser.addOption(
            {kEvents,
             QStringLiteral("text (default): progress on stderr and one \"MMSI<TAB>port<TAB>battery\" "
                            "line per programmed unit on stdout; json: one JSON object per "
                            "event on stdout."),
             QStringLiteral("FORMAT")});
        produceFields().addTo(parser);
    };
    command.run = runProduce;
    return command;
}
