#include "LedgerReport.h"

#include <QHash>

QDateTime unitTime(const LedgerUnit &unit)
{
    QDateTime time = QDateTime::fromString(unit.time, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QDateTime::fromString(unit.time, Qt::ISODate);
    return time;
}

bool LedgerFilter::matches(const LedgerUnit &unit) const
{
    if (!station.isEmpty() && unit.station != station)
        return false;
    if (!port.isEmpty() && unit.port != port)
        return false;
    if (!since.isValid() && !until.isValid())
        return true;
    const QDateTime time = unitTime(unit);
    if (!time.isValid())
        return false; // a row without a readable time belongs to no period
    return (!since.isValid() || time >= since) && (!until.isValid() || time < until);
}

QList<LedgerUnit> filteredUnits(const QList<LedgerUnit> &units, const LedgerFilter &filter)
{
    QList<LedgerUnit> kept;
    for (const LedgerUnit &unit : units) {
        if (filter.matches(unit))
            kept << unit;
    }
    return kept;
}

double LedgerSummary::yield() const { return units == 0 ? -1.0 : double(verified) / units; }

double LedgerSummary::unitsPerWorkingHour() const
{
    return perHour.isEmpty() ? 0.0 : double(units) / perHour.size();
}

namespace {

QDateTime startOfHour(const QDateTime &local)
{
    return QDateTime(local.date(), QTime(local.time().hour(), 0), Qt::LocalTime);
}

} // namespace

LedgerSummary summariseUnits(const QList<LedgerUnit> &units)
{
    LedgerSummary summary;
    for (const LedgerUnit &unit : units) {
        ++summary.units;
        ++summary.perStatus[unit.status];
        ++summary.perStation[unit.station];
        if (unit.status == UnitStatus::kOk) {
            ++summary.verified;
            ++summary.verifiedPerStation[unit.station];
        } else {
            summary.failed << unit;
        }
        if (unit.mmsi >= 0) {
            summary.firstMmsi = summary.firstMmsi < 0 ? unit.mmsi : qMin(summary.firstMmsi, unit.mmsi);
            summary.lastMmsi = qMax(summary.lastMmsi, unit.mmsi);
        }
        const QDateTime time = unitTime(unit).toLocalTime();
        if (!time.isValid())
            continue;
        ++summary.perHour[startOfHour(time)][unit.station];
        if (!summary.firstTime.isValid() || time < summary.firstTime)
            summary.firstTime = time;
        if (!summary.lastTime.isValid() || time > summary.lastTime)
            summary.lastTime = time;
    }
    return summary;
}

QString statusMeaning(const QString &status)
{
    static const QHash<QString, QString> meanings = {
        {UnitStatus::kReserved,
         QStringLiteral("outcome not recorded: the line stopped after reserving the MMSI")},
        {UnitStatus::kOk, QStringLiteral("written and verified")},
        {UnitStatus::kMismatch, QStringLiteral("written, but read back different")},
        {UnitStatus::kUnverified, QStringLiteral("written, not read back")},
        {UnitStatus::kUnconfirmed, QStringLiteral("sent, not confirmed by the locator")},
        {UnitStatus::kNotSent, QStringLiteral("failed before the frame was sent")},
        {UnitStatus::kWrongPassword, QStringLiteral("the locator refused the password")},
        {UnitStatus::kReadFailed, QStringLiteral("the locator could not be read")},
        {UnitStatus::kRefused, QStringLiteral("the values given do not fit this unit; nothing was written")},
    };
    return meanings.value(status, status);
}

QString failureReason(const LedgerUnit &unit)
{
    return unit.note.trimmed().isEmpty() ? statusMeaning(unit.status) : unit.note.trimmed();
}
