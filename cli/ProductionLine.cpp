/*
 * Drives one port's factory line. run() repeats waiting for a locator, programming it and waiting
 * for its removal, until a stop is requested, the shared quota is used up or a step returns
 * Unit::Failed. program() checks the password, reads the record and lets recognise() handle units
 * this ledger already knows. It then reserves the next MMSI together with the exact bytes to be
 * written, sends them, reads them back and settles the ledger row. m_failure carries the latest
 * step's outcome between these methods; noted() and settled() record it in the ledger, and on
 * Unit::Failed run() returns it.
 */
#include "ProductionLine.h"

#include "ConfigFrame.h"
#include "Console.h"
#include "Ledger.h"
#include "LedgerOptions.h"
#include "LineBoard.h"
#include "LocatorLink.h"
#include "RecordBits.h"
#include "RecordJson.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QTimer>

namespace {

// Pause between two probes of the port, in both waits.
constexpr int kPollPauseMs = 300;

// Waits on a local event loop rather than sleeping, so events queued for this thread are still
// delivered during the pause.
void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Compact JSON of the decoded record, as stored with the reserved ledger row.
QString fieldsJson(const QByteArray &record)
{
    const ConfigRecord fields = recordFromBytes(record);
    return QString::fromUtf8(QJsonDocument(recordToJson(fields)).toJson(QJsonDocument::Compact));
}

// Two reads of one unit: the battery level it reports may move in between,
// unless it is one of the fields the line writes.
bool sameUnitRecord(const QByteArray &a, const QByteArray &b, const RecordPatch &written)
{
    // differingFields also reports, through unusedDiffer, bits outside the known fields; any such
    // difference means a different record.
    bool unusedDiffer = false;
    QVector<RecordField> differing = differingFields(a, b, &unusedDiffer);
    // VendorNum holds the battery level (program() reads it as the battery), so a change there is
    // ignored unless the patch writes that field.
    if (!written.has(RecordField::VendorNum))
        differing.removeAll(RecordField::VendorNum);
    return differing.isEmpty() && !unusedDiffer;
}

} // namespace

ProductionLine::ProductionLine(const QString &port, const LineSettings &settings)
    : m_settings(settings)
    , m_fixedPort(port)
{ }

ProductionLine::~ProductionLine() = default;

// Once the link has found a port, that port; otherwise the given name, or "any port" when none was
// given.
QString ProductionLine::port() const
{
    if (m_link && !m_link->port().isEmpty())
        return m_link->port();
    return boardName();
}

QString ProductionLine::boardName() const
{
    return m_fixedPort.isEmpty() ? QStringLiteral("any port") : m_fixedPort;
}

void ProductionLine::setState(const QString &state) { m_settings.board->setState(boardName(), state); }

Outcome ProductionLine::run()
{
    // Made here, on the line's own thread: serial ports and database
    // connections belong to the thread that made them.
    m_link = std::make_unique<LocatorLink>(m_fixedPort);
    m_ledger = std::make_unique<Ledger>(m_settings.station);
    // A ledger that cannot be opened ends the line before any locator is probed.
    const Outcome opened = ledgerOutcome(m_ledger->open(m_settings.ledger));
    if (!opened.ok())
        return opened;

    // Starts at Done so the first pass waits for a locator. NewUnit from waitForRemoval skips that
    // wait, because the next unit is already on.
    Wait arrival = Wait::Done;
    while (!m_settings.stopRequested()) {
        if (arrival != Wait::NewUnit) {
            setState(QStringLiteral("waiting for a locator"));
            arrival = waitForArrival();
            if (arrival == Wait::Failed)
                return m_failure;
            if (arrival == Wait::Stopped)
                break;
        }
        QByteArray recordOnUnit;
        const Unit unit = program(&recordOnUnit);
        if (unit == Unit::Failed)
            return m_failure;
        // It also stops after any unit when the shared quota is used up, whether by this line or
        // another.
        if (unit == Unit::QuotaReached || m_settings.quota->exhausted())
            break;
        // The locator left before it could be asked; go back to waiting.
        if (unit == Unit::Gone) {
            arrival = Wait::Done;
            continue;
        }
        setState(QStringLiteral("take the locator off"));
        printStatus(QStringLiteral("take the locator off %1\n").arg(port()));
        // recordOnUnit holds the bytes the unit now carries: the written frame, or the record as
        // read when nothing was written.
        arrival = waitForRemoval(recordOnUnit);
        if (arrival == Wait::Failed)
            return m_failure;
        if (arrival == Wait::Stopped)
            break;
    }
    setState(QStringLiteral("stopped"));
    return Outcome::success();
}

ProductionLine::Wait ProductionLine::waitForArrival()
{
    while (!m_settings.stopRequested()) {
        // Any answer other than Absent counts as an arrival; program() then finds out whether the
        // password fits.
        if (m_link->probe(m_settings.password) != LocatorLink::Presence::Absent)
            return Wait::Done;
        // A port that cannot even be opened will not bring a locator.
        const Outcome usable = m_link->checkPortsOpen();
        if (!usable.ok()) {
            m_failure = usable;
            return Wait::Failed;
        }
        pause(kPollPauseMs);
    }
    return Wait::Stopped;
}

// The unit that was programmed is gone once nobody answers, or once the
// locator that answers holds another record: the next unit may be put on
// faster than one poll notices the line empty.
ProductionLine::Wait ProductionLine::waitForRemoval(const QByteArray &recordOnUnit)
{
    while (!m_settings.stopRequested()) {
        if (m_link->probe(m_settings.password) == LocatorLink::Presence::Absent) {
            m_link->forgetPort();
            return Wait::Done;
        }
        ConfigRecord now;
        QByteArray nowBytes;
        // A failed read counts as the same unit, and polling goes on.
        if (m_link->readRecord(&now, &nowBytes).ok()
            && !sameUnitRecord(nowBytes, recordOnUnit, m_settings.fields))
            return Wait::NewUnit;
        pause(kPollPauseMs);
    }
    return Wait::Stopped;
}

ProductionLine::Unit ProductionLine::noted(const QString &status, int battery)
{
    // The row records the unit's failure, with battery -1 when it was never read. A ledger write
    // error is only printed, and the line still ends with the unit's own failure.
    const Outcome written = ledgerOutcome(m_ledger->noteUnit(port(), battery, status, m_failure.message));
    if (!written.ok())
        printError(written.message);
    return Unit::Failed;
}

ProductionLine::Unit ProductionLine::ledgerFailure(const LedgerResult &result)
{
    m_failure = ledgerOutcome(result);
    // The port is added so the user can tell which of several lines stopped.
    m_failure.message += QStringLiteral("; the line on %1 stopped").arg(port());
    return Unit::Failed;
}

ProductionLine::Unit ProductionLine::settled(quint32 mmsi, const QString &status, const QString &note)
{
    // settle gives the reserved row its final status. On failure, the unit's own failure is
    // printed first, because ledgerFailure replaces m_failure.
    const LedgerResult result = m_ledger->settle(mmsi, status, note);
    if (!result.ok()) {
        // The row stays "reserved": the MMSI is never given again.
        if (!m_failure.ok())
            printError(m_failure.message);
        return ledgerFailure(result);
    }
    // Programmed only when the step that led here succeeded; a row settled with a failure status
    // returns Failed.
    return m_failure.ok() ? Unit::Programmed : Unit::Failed;
}

// A unit that holds an MMSI of this ledger, named after it, was programmed
// by this line before (for instance before a restart). One whose outcome was
// never recorded is verified against the ledger's record and recorded now.
ProductionLine::Unit ProductionLine::recognise(const ConfigRecord &current, const QByteArray &currentBytes,
                                               bool *recognised)
{
    *recognised = false;
    // Only a unit named by its MMSI in decimal is looked up: MMSI 123456789 named "123456789". Any
    // other unit is not recognised, and program() writes it.
    if (current.name != QString::number(current.mmsi))
        return Unit::AlreadyProgrammed;
    LedgerUnit row;
    bool found = false;
    const LedgerResult result = m_ledger->find(current.mmsi, &row, &found);
    if (!result.ok())
        return ledgerFailure(result);
    // An MMSI this ledger does not hold is also left for program() to write.
    if (!found)
        return Unit::AlreadyProgrammed;
    *recognised = true;
    // A row already settled means the unit was finished before. It is counted as recognised, not
    // rewritten, and run() goes on to wait for its removal.
    if (row.status != UnitStatus::kReserved) {
        printStatus(QStringLiteral("the locator on %1 already holds MMSI %2 from this line; "
                                   "it is not written again\n")
                        .arg(port())
                        .arg(current.mmsi));
        return Unit::AlreadyProgrammed;
    }
    // The ledger keeps the reserved bytes as hex; the unit must hold them, battery aside unless
    // written.
    if (!sameUnitRecord(currentBytes, QByteArray::fromHex(row.recordHex.toLatin1()), m_settings.fields)) {
        m_failure
            = Outcome::failure(ExitMismatch,
                               QStringLiteral("the locator on %1 holds MMSI %2, whose write was interrupted, "
                                              "but not the record the ledger has for it: write it again "
                                              "with 'locator-cli write', and replace the locator if this "
                                              "repeats")
                                   .arg(port())
                                   .arg(current.mmsi));
        return settled(current.mmsi, UnitStatus::kMismatch, m_failure.message);
    }
    printStatus(QStringLiteral("the locator on %1 holds MMSI %2, whose write was interrupted; it is "
                               "verified and recorded, not written again\n")
                    .arg(port())
                    .arg(current.mmsi));
    const Unit unit = settled(current.mmsi, UnitStatus::kOk, QStringLiteral("verified after a restart"));
    // The unit counts toward the quota and the progress, but returns AlreadyProgrammed, so
    // program() prints no output line for it.
    if (unit == Unit::Programmed) {
        // A unit done, for --count as for the progress.
        (void)m_settings.quota->take();
        ++m_programmed;
        m_settings.board->unitDone(boardName());
        return Unit::AlreadyProgrammed;
    }
    return unit;
}

ProductionLine::Unit ProductionLine::program(QByteArray *recordOnUnit)
{
    setState(QStringLiteral("reading"));
    // ExitNoLocator means the unit left; any other failure is recorded as a wrong password.
    m_failure = m_link->verifyPassword(m_settings.password);
    if (m_failure.exitCode == ExitNoLocator)
        return Unit::Gone; // it left before it could be asked again
    if (!m_failure.ok())
        return noted(UnitStatus::kWrongPassword, -1);

    ConfigRecord current;
    QByteArray currentBytes;
    m_failure = m_link->readRecord(&current, &currentBytes);
    if (!m_failure.ok())
        return noted(UnitStatus::kReadFailed, -1);
    *recordOnUnit = currentBytes;
    // The battery level is read from VendorNum.
    const int battery = int(current.vendorNum);

    bool recognised = false;
    const Unit known = recognise(current, currentBytes, &recognised);
    if (known == Unit::Failed || recognised)
        return known;

    RecordPatch unit = m_settings.fields;
    // Any MMSI of the range fits its field; the other values are judged here.
    const qint64 sample = m_settings.firstMmsi;
    unit.set(RecordField::Mmsi, sample, QStringLiteral("the next MMSI"));
    unit.set(RecordField::Name, QString::number(sample), QStringLiteral("the name"));
    const QStringList refusals = unit.refusalsOfOwnValues();
    if (!refusals.isEmpty()) {
        m_failure = Outcome::failure(
            ExitBadArguments, QStringLiteral("nothing was written: ") + refusals.join(QStringLiteral("; ")));
        return noted(UnitStatus::kRefused, battery);
    }
    // A share of the quota is taken before reserving; it is given back if the reservation fails,
    // so a ledger fault does not use up --count.
    if (!m_settings.quota->take())
        return Unit::QuotaReached;

    QByteArray wanted;
    quint32 mmsi = 0;
    setState(QStringLiteral("reserving an MMSI"));
    // The ledger hands the next free MMSI to the callback, which builds the frame and its JSON and
    // hex. The row is committed with that content before the frame is sent, and mmsi receives the
    // number.
    const LedgerResult reserved = m_ledger->reserve(
        port(), battery,
        [&](quint32 next) {
            RecordPatch own = m_settings.fields;
            own.set(RecordField::Mmsi, qint64(next), QStringLiteral("the next MMSI"));
            own.set(RecordField::Name, QString::number(next), QStringLiteral("the name"));
            // Only the given fields' bits change; the rest goes back as it came.
            wanted = own.appliedToBytes(currentBytes);
            return UnitContent{QString::number(next), fieldsJson(wanted),
                               QString::fromLatin1(wanted.toHex())};
        },
        &mmsi);
    if (!reserved.ok()) {
        m_settings.quota->giveBack();
        return ledgerFailure(reserved);
    }

    setState(QStringLiteral("writing %1").arg(mmsi));
    m_failure = m_link->sendFrame(wanted);
    if (!m_failure.ok()) {
        // A port that cannot be opened never carried the frame.
        const Outcome usable = m_link->checkPortsOpen();
        if (!usable.ok()) {
            m_failure = usable;
            return settled(mmsi, UnitStatus::kNotSent, usable.message);
        }
        return settled(mmsi, UnitStatus::kUnconfirmed, m_failure.message);
    }
    *recordOnUnit = wanted;
    RecordPatch written = m_settings.fields;
    written.set(RecordField::Mmsi, qint64(mmsi), QString());
    written.set(RecordField::Name, QString::number(mmsi), QString());
    // Only the fields this line wrote are checked. A mismatch gets its own status; any other
    // failed check is recorded as unverified.
    m_failure = m_link->verifyWritten(m_settings.password, wanted, written.fields());
    if (m_failure.exitCode == ExitMismatch)
        return settled(mmsi, UnitStatus::kMismatch, m_failure.message);
    if (!m_failure.ok())
        return settled(mmsi, UnitStatus::kUnverified, m_failure.message);

    // On success, stdout gets "MMSI<TAB>port<TAB>battery", for example "201000001\tCOM3\t87", and
    // the status stream gets a readable line.
    const Unit done = settled(mmsi, UnitStatus::kOk);
    if (done == Unit::Programmed) {
        ++m_programmed;
        m_settings.board->unitDone(boardName());
        printOut(QStringLiteral("%1\t%2\t%3\n").arg(mmsi).arg(port()).arg(battery));
        printStatus(
            QStringLiteral("programmed MMSI %1 on %2 (battery %3 %)\n").arg(mmsi).arg(port()).arg(battery));
    }
    return done;
}
