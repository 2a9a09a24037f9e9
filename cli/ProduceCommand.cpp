#include "CliCommand.h"

#include "Console.h"
#include "DeviceOptions.h"
#include "FieldOptions.h"
#include "LocatorLink.h"
#include "ProductionLog.h"
#include "RecordPatch.h"

#include <QCommandLineParser>
#include <QEventLoop>
#include <QTimer>

#include <csignal>
#include <memory>

namespace {

constexpr quint32 kLastMmsi = 999999999;
constexpr int kPollPauseMs = 300;

const QString kFirstMmsi = QStringLiteral("first-mmsi");
const QString kCount = QStringLiteral("count");
const QString kLog = QStringLiteral("log");

// Ctrl+C asks the line to stop between units; a unit being written is
// finished first. A second Ctrl+C ends the program at once.
volatile std::sig_atomic_t g_stopRequested = 0;

extern "C" void requestStop(int)
{
    g_stopRequested = 1;
    std::signal(SIGINT, SIG_DFL);
}

bool stopRequested() { return g_stopRequested != 0; }

void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// The name and MMSI are the unit's own; everything else may be given.
const FieldOptions &produceFields()
{
    static const FieldOptions options(false, {RecordField::Mmsi, RecordField::Name});
    return options;
}

class ProductionRun
{
public:
    enum class Unit { Programmed, AlreadyProgrammed, Gone, Failed };

    ProductionRun(LocatorLink &link, ProductionLog *log, const QString &password,
                  const RecordPatch &fields)
        : m_link(link), m_log(log), m_password(password), m_fields(fields)
    {
    }

    // False when asked to stop first.
    bool waitForArrival()
    {
        while (!stopRequested()) {
            if (m_link.probe(m_password) != LocatorLink::Presence::Absent)
                return true;
            pause(kPollPauseMs);
        }
        return false;
    }

    bool waitForRemoval()
    {
        printErr(QStringLiteral("take the locator off %1\n").arg(m_link.port()));
        while (!stopRequested()) {
            if (m_link.probe(m_password) == LocatorLink::Presence::Absent) {
                m_link.forgetPort();
                return true;
            }
            pause(kPollPauseMs);
        }
        return false;
    }

    Unit program(quint32 mmsi)
    {
        m_failure = m_link.verifyPassword(m_password);
        if (m_failure.exitCode == ExitNoLocator)
            return Unit::Gone; // it left before it could be asked again
        if (!m_failure.ok())
            return logged({}, {}, {}, QStringLiteral("wrong-password"));

        ConfigRecord current;
        QByteArray currentBytes;
        m_failure = m_link.readRecord(&current, &currentBytes);
        if (!m_failure.ok())
            return logged({}, {}, {}, QStringLiteral("read-failed"));
        const QString battery = QString::number(current.vendorNum);
        if (isFromThisLine(current)) {
            printErr(QStringLiteral("the locator on %1 already holds MMSI %2 from this line; "
                                    "it is not written again\n").arg(m_link.port()).arg(current.mmsi));
            return Unit::AlreadyProgrammed;
        }

        const QString mmsiText = QString::number(mmsi);
        RecordPatch unit = m_fields;
        unit.set(RecordField::Mmsi, qint64(mmsi), QStringLiteral("the next MMSI %1").arg(mmsiText));
        unit.set(RecordField::Name, mmsiText, QStringLiteral("the name %1").arg(mmsiText));
        const QStringList refusals = unit.refusalsOfOwnValues();
        if (!refusals.isEmpty()) {
            m_failure = Outcome::failure(ExitBadArguments, QStringLiteral("nothing was written: ")
                                                               + refusals.join(QStringLiteral("; ")));
            return logged({}, {}, battery, QStringLiteral("refused"));
        }
        const QByteArray wanted = unit.appliedToBytes(currentBytes);

        m_failure = m_link.sendFrame(wanted);
        if (!m_failure.ok())
            return logged(mmsiText, mmsiText, battery, QStringLiteral("unconfirmed"));
        m_failure = m_link.verifyWritten(m_password, wanted, unit.fields());
        if (m_failure.exitCode == ExitMismatch)
            return logged(mmsiText, mmsiText, battery, QStringLiteral("mismatch"));
        if (!m_failure.ok())
            return logged(mmsiText, mmsiText, battery, QStringLiteral("unverified"));

        const Unit done = logged(mmsiText, mmsiText, battery, QStringLiteral("ok"));
        if (done == Unit::Programmed) {
            printOut(QStringLiteral("%1\t%2\t%3\n").arg(mmsiText, m_link.port(), battery));
            printErr(QStringLiteral("programmed MMSI %1 on %2 (battery %3 %)\n")
                         .arg(mmsiText, m_link.port(), battery));
        }
        return done;
    }

    Outcome failure() const { return m_failure; }

private:
    // A unit that holds an MMSI this line gave out, named after it, was
    // programmed here already (for instance before a restart).
    bool isFromThisLine(const ConfigRecord &record) const
    {
        const bool given = m_given.contains(record.mmsi)
            || (m_log && m_log->sentMmsis().contains(record.mmsi));
        return given && record.name == QString::number(record.mmsi);
    }

    Unit logged(const QString &mmsi, const QString &name, const QString &battery,
                const QString &result)
    {
        if (!mmsi.isEmpty())
            m_given.insert(mmsi.toUInt());
        if (m_log) {
            const Outcome written = m_log->append({m_link.port(), mmsi, name, battery, result});
            if (!written.ok()) {
                if (m_failure.ok())
                    m_failure = written;
                else
                    printError(written.message);
            }
        }
        return m_failure.ok() ? Unit::Programmed : Unit::Failed;
    }

    LocatorLink &m_link;
    ProductionLog *m_log;
    QString m_password;
    RecordPatch m_fields;
    Outcome m_failure;
    QSet<quint32> m_given;
};

Outcome parseArguments(const QCommandLineParser &parser, quint32 *first, int *count)
{
    if (!parser.isSet(kFirstMmsi)) {
        return Outcome::failure(ExitBadArguments,
                                QStringLiteral("--first-mmsi is missing: give the first MMSI of the range"));
    }
    bool ok = false;
    const qulonglong value = parser.value(kFirstMmsi).toULongLong(&ok);
    if (!ok || value > kLastMmsi) {
        return Outcome::failure(ExitBadArguments,
                                QStringLiteral("--first-mmsi \"%1\": give a whole number from 0 to %2")
                                    .arg(parser.value(kFirstMmsi)).arg(kLastMmsi));
    }
    *first = quint32(value);
    *count = 0;
    if (parser.isSet(kCount)) {
        *count = parser.value(kCount).toInt(&ok);
        if (!ok || *count < 1) {
            return Outcome::failure(ExitBadArguments,
                                    QStringLiteral("--count \"%1\": give the number of locators, 1 or more")
                                        .arg(parser.value(kCount)));
        }
    }
    return Outcome::success();
}

int runProduce(const QCommandLineParser &parser)
{
    quint32 first = 0;
    int count = 0;
    QString password;
    RecordPatch fields;
    Outcome outcome = parseArguments(parser, &first, &count);
    if (outcome.ok())
        outcome = passwordOption(parser, QStringLiteral("password"), false, &password);
    if (outcome.ok())
        outcome = produceFields().collect(parser, fields);
    if (!outcome.ok())
        return finish(outcome);
    const QStringList refusals = fields.refusalsOfOwnValues();
    if (!refusals.isEmpty())
        return finish(Outcome::failure(ExitBadArguments, refusals.join(QStringLiteral("; "))));

    std::unique_ptr<ProductionLog> log;
    qint64 next = first;
    if (parser.isSet(kLog)) {
        log = std::make_unique<ProductionLog>(parser.value(kLog));
        outcome = log->open();
        if (!outcome.ok())
            return finish(outcome);
        if (log->hasSent() && qint64(log->highestSent()) >= next) {
            next = qint64(log->highestSent()) + 1;
            printErr(QStringLiteral("the log gave MMSIs up to %1; going on from %2\n")
                         .arg(log->highestSent()).arg(next));
        }
    }

    g_stopRequested = 0;
    std::signal(SIGINT, requestStop);
    LocatorLink link(portOption(parser));
    // Waiting for a locator on a port that cannot be opened would never end.
    const Outcome usable = link.checkPortsOpen();
    if (!usable.ok())
        return finish(usable);
    ProductionRun run(link, log.get(), password, fields);
    int programmed = 0;
    while (!stopRequested() && (count == 0 || programmed < count)) {
        if (next > kLastMmsi) {
            return finish(Outcome::failure(
                ExitMmsiRangeUsedUp,
                QStringLiteral("the MMSI range is used up: %1 was the last MMSI; start a new range with "
                               "--first-mmsi and a new --log").arg(kLastMmsi)));
        }
        printErr(QStringLiteral("waiting for a locator (next MMSI %1)\n").arg(next));
        if (!run.waitForArrival())
            break;
        const ProductionRun::Unit unit = run.program(quint32(next));
        if (unit == ProductionRun::Unit::Failed)
            return finish(run.failure());
        if (unit == ProductionRun::Unit::Gone)
            continue;
        if (unit == ProductionRun::Unit::Programmed) {
            ++programmed;
            ++next;
            if (count != 0 && programmed == count)
                break;
        }
        if (!run.waitForRemoval())
            break;
    }
    printErr(QStringLiteral("%1 locator(s) programmed%2; the next MMSI is %3\n")
                 .arg(programmed)
                 .arg(stopRequested() ? QStringLiteral(", stopped") : QString())
                 .arg(next));
    return ExitSuccess;
}

} // namespace

CliCommand produceCli()
{
    CliCommand command;
    command.name = QStringLiteral("produce");
    command.synopsis = QStringLiteral("--first-mmsi N [--count K] [--password DIGITS] [--log FILE.csv] "
                                      "[--port P] [field options]");
    command.summary = QStringLiteral("Factory line: give one locator after another consecutive MMSIs.");
    command.description = QStringLiteral(
        "For each unit: wait until a locator answers, read it, write the next MMSI with the MMSI "
        "as its name (plus any field options), read it back, log it, and wait until it is taken "
        "off. With an existing log the line goes on after the highest MMSI the log records as "
        "sent, so no MMSI is given twice. A failed unit stops the line with its exit status. "
        "Without --count it runs until Ctrl+C (which lets the current unit finish).\n"
        "Log columns: time,port,mmsi,name,battery_percent,result; result is ok, mismatch, "
        "unverified, unconfirmed (MMSI used) or wrong-password, read-failed, refused (no MMSI used).");
    command.addOptions = [](QCommandLineParser &parser) {
        addPortOptions(parser);
        parser.addOption({kFirstMmsi, QStringLiteral("The first MMSI of the range, 0 to 999999999."),
                          QStringLiteral("N")});
        parser.addOption({kCount, QStringLiteral("Stop after K locators (default: until Ctrl+C)."),
                          QStringLiteral("K")});
        addPasswordOption(parser, QStringLiteral("password"),
                          QStringLiteral("The locators' read/write password, 0 to 6 digits (default: none)."));
        parser.addOption({kLog, QStringLiteral("Append one CSV line per locator, and go on from it."),
                          QStringLiteral("FILE.csv")});
        produceFields().addTo(parser);
    };
    command.run = runProduce;
    return command;
}
