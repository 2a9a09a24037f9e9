#include "ProductionLine.h"

#include "ConfigFrame.h"
#include "Ledger.h"
#include "LineBoard.h"
#include "LinkNote.h"
#include "LocatorLink.h"
#include "RecordToJson.h"
#include "UnitDifferences.h"

#include <QJsonDocument>

namespace {

QString fieldsJson(const QByteArray &record)
{
    const ConfigRecord fields = recordFromBytes(record);
    return QString::fromUtf8(QJsonDocument(recordToJson(fields)).toJson(QJsonDocument::Compact));
}

// Two reads of one unit: the battery level it reports may move in between,
// unless it is one of the fields the line writes.
bool sameUnitRecord(const QByteArray &a, const QByteArray &b, const RecordPatch &written)
{
    bool unusedDiffer = false;
    return unitDifferences(a, b, written.has(RecordField::VendorNum), &unusedDiffer).isEmpty()
        && !unusedDiffer;
}

} // namespace

ProductionLine::ProductionLine(const QString &port, const LineSettings &settings)
    : m_settings(settings)
    , m_fixedPort(port)
{ }

ProductionLine::~ProductionLine() = default;

QString ProductionLine::lineName() const
{
    return m_fixedPort.isEmpty() ? QStringLiteral("any port") : m_fixedPort;
}

QString ProductionLine::port() const
{
    if (m_link && !m_link->port().isEmpty())
        return m_link->port();
    return lineName();
}

LineEvent ProductionLine::event(LineEvent::Kind kind, qint64 mmsi) const
{
    LineEvent e;
    e.kind = kind;
    e.line = lineName();
    e.port = port();
    e.mmsi = mmsi;
    return e;
}

void ProductionLine::report(const LineEvent &event) const
{
    if (m_settings.observer)
        m_settings.observer->lineEvent(event);
}

LineEvent ProductionLine::run()
{
    // Made here, on the line's own thread, and gone before run() returns:
    // serial ports and database connections belong to the thread that made them.
    m_link = std::make_unique<LocatorLink>(m_fixedPort);
    m_ledger = std::make_unique<Ledger>(m_settings.station);
    m_end = event(LineEvent::Kind::Stopped);
    const LedgerResult opened = m_ledger->open(m_settings.ledger);
    if (!opened.ok()) {
        ledgerStop(opened);
    } else {
        Next next = Next::Search;
        while (next != Next::Stop) {
            if (m_settings.control->stopRequested()) {
                m_end.stop = m_settings.control->reason();
                break;
            }
            if (next == Next::TakeOff && m_settings.quota->exhausted()) {
                m_settings.control->requestStop(LineEvent::Stop::Quota);
                continue;
            }
            if (next == Next::TakeOff) {
                report(event(LineEvent::Kind::TakeOff));
                const Wait removal = waitForRemoval();
                next = removal == Wait::Stop   ? Next::Stop
                    : removal == Wait::NewUnit ? Next::NewUnit
                                               : Next::Search;
                continue;
            }
            if (next == Next::Search) {
                report(event(LineEvent::Kind::Waiting));
                if (waitForArrival() == Wait::Stop)
                    break;
            }
            next = program();
        }
    }
    m_link.reset();
    m_ledger.reset();
    report(m_end);
    return m_end;
}

ProductionLine::Next ProductionLine::portStop(const LinkResult &link)
{
    m_end = event(LineEvent::Kind::Stopped);
    m_end.stop = LineEvent::Stop::PortFault;
    m_end.link = link;
    // The other lines of the station go on: each port is a line of its own.
    return Next::Stop;
}

ProductionLine::Next ProductionLine::ledgerStop(const LedgerResult &result)
{
    m_end = event(LineEvent::Kind::Stopped);
    m_end.ledger = result;
    if (m_ledger->cancelled()) {
        // A stop that could not wait for the ledger: what was cut off stays
        // "reserved", and its MMSI is never given again.
        m_end.stop = LineEvent::Stop::Asked;
    } else if (result.fault == LedgerFault::RangeUsedUp) {
        m_end.stop = LineEvent::Stop::RangeUsedUp;
        m_settings.control->requestStop(LineEvent::Stop::RangeUsedUp);
    } else {
        // Nothing may be sent once the ledger fails: every line stops.
        m_end.stop = LineEvent::Stop::LedgerFault;
        m_settings.control->requestStop(LineEvent::Stop::LedgerFault);
    }
    return Next::Stop;
}

// No MMSI left once a unit is done: the station's lines all stop, also
// those that wait for a unit that may never come.
bool ProductionLine::checkRangeLeft()
{
    qint64 next = -1;
    const LedgerResult result = m_ledger->nextFree(&next);
    if (!result.ok()) {
        ledgerStop(result);
        return false;
    }
    if (next >= 0)
        return true;
    ledgerStop(LedgerResult::failure(
        LedgerFault::RangeUsedUp,
        QStringLiteral("the MMSI range of the ledger %1 is used up").arg(m_settings.ledger.displayName())));
    return false;
}

ProductionLine::Wait ProductionLine::waitForArrival()
{
    while (!m_settings.control->stopRequested()) {
        const LocatorLink::Presence presence = m_link->probe(m_settings.password, LocatorLink::Probe::Quick);
        if (presence != LocatorLink::Presence::Absent)
            return Wait::Arrived;
        // A port that cannot even be opened will not bring a locator.
        const LinkResult usable = m_link->checkPortsOpen();
        if (!usable.ok()) {
            portStop(usable);
            return Wait::Stop;
        }
    }
    m_end.stop = m_settings.control->reason();
    return Wait::Stop;
}

// The unit that was worked on is gone once nobody answers, or once the
// locator that answers is another one: one that takes the password where
// the last refused it, or holds a record this unit was never seen to hold
// (the next unit may be put on faster than one poll notices the line empty).
ProductionLine::Wait ProductionLine::waitForRemoval()
{
    while (!m_settings.control->stopRequested()) {
        const LocatorLink::Presence presence = m_link->probe(m_settings.password, LocatorLink::Probe::Quick);
        if (presence == LocatorLink::Presence::Absent) {
            m_link->forgetPort();
            return Wait::Arrived;
        }
        if (m_unitRefused != (presence == LocatorLink::Presence::Refused))
            return Wait::NewUnit;
        ConfigRecord now;
        QByteArray nowBytes;
        if (!m_unitRefused && m_link->readRecord(&now, &nowBytes).ok()) {
            bool known = false;
            for (const QByteArray &seen : qAsConst(m_unitRecords))
                known = known || sameUnitRecord(nowBytes, seen, m_settings.fields);
            if (!known && !m_unitRecords.isEmpty())
                return Wait::NewUnit;
        }
    }
    m_end.stop = m_settings.control->reason();
    return Wait::Stop;
}

ProductionLine::Next ProductionLine::failed(const QString &status, const LinkResult &link, int battery,
                                            qint64 mmsi)
{
    const QString note = linkNote(link);
    LedgerResult written = mmsi >= 0 ? m_ledger->settle(quint32(mmsi), status, note)
                                     : m_ledger->noteUnit(port(), battery, status, note);
    LineEvent e = event(LineEvent::Kind::UnitFailed, mmsi);
    e.status = status;
    e.link = link;
    e.batteryPercent = battery;
    e.ledger = written;
    report(e);
    if (!written.ok())
        return ledgerStop(written); // a reserved row stays "reserved": its MMSI is never given again
    // A port that has gone away will not bring the next unit.
    const LinkResult usable = m_link->checkPortsOpen();
    if (!usable.ok())
        return portStop(usable);
    return Next::TakeOff;
}

bool ProductionLine::settle(quint32 mmsi, const QString &status, const LinkResult &link)
{
    const LedgerResult result = m_ledger->settle(mmsi, status, linkNote(link));
    if (!result.ok())
        ledgerStop(result);
    return result.ok();
}

// A unit that holds an MMSI of this ledger, named after it, was programmed
// by this line before (for instance before a restart). One whose outcome was
// never recorded is verified against the ledger's record and recorded now.
ProductionLine::Next ProductionLine::recognise(const ConfigRecord &current, const QByteArray &currentBytes,
                                               bool *recognised)
{
    *recognised = false;
    if (current.name != QString::number(current.mmsi))
        return Next::TakeOff;
    LedgerUnit row;
    bool found = false;
    const LedgerResult result = m_ledger->find(current.mmsi, &row, &found);
    if (!result.ok())
        return ledgerStop(result);
    if (!found)
        return Next::TakeOff;
    *recognised = true;
    LineEvent e = event(LineEvent::Kind::Recognised, current.mmsi);
    e.batteryPercent = int(current.vendorNum);
    if (row.status != UnitStatus::kReserved) {
        e.kind = LineEvent::Kind::AlreadyProgrammed;
        e.status = row.status;
        report(e);
        return Next::TakeOff;
    }
    if (!sameUnitRecord(currentBytes, QByteArray::fromHex(row.recordHex.toLatin1()), m_settings.fields)) {
        LinkResult differs;
        differs.fault = LinkFault::Mismatch;
        differs.port = port();
        return failed(UnitStatus::kMismatch, differs, e.batteryPercent, current.mmsi);
    }
    const LedgerResult settled
        = m_ledger->settle(current.mmsi, UnitStatus::kOk, QStringLiteral("verified after a restart"));
    if (!settled.ok())
        return ledgerStop(settled);
    (void)m_settings.quota->take(); // a unit done, for the count as for the progress
    ++m_programmed;
    e.status = UnitStatus::kOk;
    report(e);
    return Next::TakeOff;
}

ProductionLine::Next ProductionLine::program()
{
    m_unitRecords.clear();
    m_unitRefused = false;
    report(event(LineEvent::Kind::UnitArrived));
    LinkResult step = m_link->verifyPassword(m_settings.password);
    if (step.fault == LinkFault::NoLocator || step.fault == LinkFault::NoPorts)
        return Next::Search; // it left before it could be asked again
    if (step.fault == LinkFault::PortUnusable)
        return portStop(step);
    if (!step.ok()) {
        m_unitRefused = true;
        return failed(UnitStatus::kWrongPassword, step, -1);
    }

    ConfigRecord current;
    QByteArray currentBytes;
    step = m_link->readRecord(&current, &currentBytes);
    if (!step.ok())
        return failed(UnitStatus::kReadFailed, step, -1);
    m_unitRecords << currentBytes;
    const int battery = int(current.vendorNum);

    bool recognised = false;
    const Next known = recognise(current, currentBytes, &recognised);
    if (known == Next::Stop || recognised)
        return known;

    if (!m_settings.quota->take()) {
        m_settings.control->requestStop(LineEvent::Stop::Quota);
        m_end.stop = LineEvent::Stop::Quota;
        return Next::Stop;
    }
    QByteArray wanted;
    quint32 mmsi = 0;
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
        return ledgerStop(reserved);
    }
    LineEvent reservation = event(LineEvent::Kind::Reserved, mmsi);
    reservation.batteryPercent = battery;
    report(reservation);

    // Whatever reached the port may be on the unit: a frame that was not
    // confirmed counts as sent.
    m_unitRecords << wanted;
    step = m_link->sendFrame(wanted);
    if (!step.ok())
        return failed(UnitStatus::kUnconfirmed, step, battery, mmsi);
    report(event(LineEvent::Kind::Written, mmsi));

    RecordPatch written = m_settings.fields;
    written.set(RecordField::Mmsi, qint64(mmsi), QString());
    written.set(RecordField::Name, QString::number(mmsi), QString());
    step = m_link->verifyWritten(m_settings.password, wanted, written.fields());
    if (step.fault == LinkFault::Mismatch)
        return failed(UnitStatus::kMismatch, step, battery, mmsi);
    if (!step.ok())
        return failed(UnitStatus::kUnverified, step, battery, mmsi);

    if (!settle(mmsi, UnitStatus::kOk, step))
        return Next::Stop;
    // It holds what was written: a unit that holds anything else is the next one.
    m_unitRecords = {wanted};
    ++m_programmed;
    LineEvent done = event(LineEvent::Kind::Programmed, mmsi);
    done.batteryPercent = battery;
    done.status = UnitStatus::kOk;
    report(done);
    if (!checkRangeLeft())
        return Next::Stop;
    return Next::TakeOff;
}
