#include "LedgerSummaryOutput.h"

#include "Console.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QString localMinute(const QDateTime &time)
{
    return time.isValid() ? time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString();
}

QString localSecond(const QDateTime &time)
{
    return time.isValid() ? time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

QString yieldText(double yield)
{
    return yield < 0 ? QStringLiteral("-") : QStringLiteral("%1 %").arg(100.0 * yield, 0, 'f', 1);
}

QString utcOffsetText(const QDateTime &time)
{
    const int offset = time.toLocalTime().offsetFromUtc();
    const int minutes = qAbs(offset) / 60;
    return QStringLiteral("UTC%1%2:%3")
        .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

namespace {

QString orAll(const QString &text) { return text.isEmpty() ? QStringLiteral("all") : text; }

QString periodText(const LedgerFilter &filter)
{
    const QString from = filter.since.isValid() ? localMinute(filter.since) : QStringLiteral("start");
    const QString to = filter.until.isValid() ? localMinute(filter.until) : QStringLiteral("now");
    return QStringLiteral("%1 to %2").arg(from, to);
}

QString nextText(const ReportFrame &frame)
{
    if (frame.nextFree >= 0)
        return QString::number(frame.nextFree);
    return frame.rangeKnown ? QStringLiteral("none (range used up)") : QStringLiteral("none (no range yet)");
}

QStringList stationsOf(const LedgerSummary &summary) { return summary.perStation.keys(); }

QString isoLocal(const QDateTime &time)
{
    return time.isValid()
        ? time.toLocalTime().toOffsetFromUtc(time.toLocalTime().offsetFromUtc()).toString(Qt::ISODate)
        : QString();
}

QJsonValue isoOrNull(const QDateTime &time)
{
    return time.isValid() ? QJsonValue(isoLocal(time)) : QJsonValue();
}

QJsonValue textOrNull(const QString &text) { return text.isEmpty() ? QJsonValue() : QJsonValue(text); }

QJsonValue numberOrNull(qint64 number) { return number < 0 ? QJsonValue() : QJsonValue(double(number)); }

} // namespace

QString summaryText(const LedgerSummary &summary, const ReportFrame &frame)
{
    QString text;
    auto line = [&](const QString &key, const QString &value) {
        text += key + QLatin1Char('\t') + escapedText(value) + QLatin1Char('\n');
    };
    line(QStringLiteral("ledger"), frame.ledgerName);
    line(QStringLiteral("period"),
         periodText(frame.filter) + QStringLiteral(" (local time, %1)").arg(utcOffsetText(frame.made)));
    line(QStringLiteral("station"), orAll(frame.filter.station));
    line(QStringLiteral("port"), orAll(frame.filter.port));
    if (frame.rangeKnown)
        line(QStringLiteral("range"), QStringLiteral("%1-%2").arg(frame.firstOfRange).arg(frame.lastOfRange));
    line(QStringLiteral("units"), QString::number(summary.units));
    for (auto it = summary.perStatus.cbegin(); it != summary.perStatus.cend(); ++it)
        line(it.key(), QString::number(it.value()));
    line(QStringLiteral("yield"), yieldText(summary.yield()));
    line(QStringLiteral("units per hour"),
         QStringLiteral("%1 (%2 units in %3 working hours)")
             .arg(summary.unitsPerWorkingHour(), 0, 'f', 1)
             .arg(summary.units)
             .arg(summary.perHour.size()));
    if (summary.firstTime.isValid()) {
        line(QStringLiteral("first unit"), localSecond(summary.firstTime));
        line(QStringLiteral("last unit"), localSecond(summary.lastTime));
    }
    if (summary.firstMmsi >= 0) {
        line(QStringLiteral("first mmsi"), QString::number(summary.firstMmsi));
        line(QStringLiteral("last mmsi"), QString::number(summary.lastMmsi));
    }
    line(QStringLiteral("next"), nextText(frame));

    const QStringList stations = stationsOf(summary);
    if (!stations.isEmpty()) {
        text += QStringLiteral("\nstation\tunits\tverified\tyield\n");
        for (const QString &station : stations) {
            const int units = summary.perStation.value(station);
            const int verified = summary.verifiedPerStation.value(station);
            text += QStringLiteral("%1\t%2\t%3\t%4\n")
                        .arg(escapedText(station))
                        .arg(units)
                        .arg(verified)
                        .arg(yieldText(double(verified) / units));
        }
        QStringList header{QStringLiteral("hour")};
        for (const QString &station : stations)
            header << escapedText(station);
        text += QLatin1Char('\n') + header.join(QLatin1Char('\t')) + QStringLiteral("\ttotal\n");
        for (auto hour = summary.perHour.cbegin(); hour != summary.perHour.cend(); ++hour) {
            QStringList cells{localMinute(hour.key())};
            int total = 0;
            for (const QString &station : stations) {
                cells << QString::number(hour.value().value(station));
                total += hour.value().value(station);
            }
            text += cells.join(QLatin1Char('\t')) + QStringLiteral("\t%1\n").arg(total);
        }
    }
    return text;
}

QString summaryJson(const LedgerSummary &summary, const ReportFrame &frame)
{
    QJsonObject statuses;
    for (auto it = summary.perStatus.cbegin(); it != summary.perStatus.cend(); ++it)
        statuses.insert(it.key(), it.value());
    QJsonArray stations;
    for (const QString &station : stationsOf(summary)) {
        stations.append(QJsonObject{{QStringLiteral("station"), station},
                                    {QStringLiteral("units"), summary.perStation.value(station)},
                                    {QStringLiteral("verified"), summary.verifiedPerStation.value(station)}});
    }
    QJsonArray hours;
    for (auto hour = summary.perHour.cbegin(); hour != summary.perHour.cend(); ++hour) {
        QJsonObject perStation;
        for (auto it = hour.value().cbegin(); it != hour.value().cend(); ++it)
            perStation.insert(it.key(), it.value());
        hours.append(QJsonObject{{QStringLiteral("hour"), isoLocal(hour.key())},
                                 {QStringLiteral("units"), perStation}});
    }
    QJsonArray failed;
    for (const LedgerUnit &unit : summary.failed) {
        failed.append(QJsonObject{{QStringLiteral("time"), isoOrNull(unitTime(unit))},
                                  {QStringLiteral("station"), unit.station},
                                  {QStringLiteral("port"), unit.port},
                                  {QStringLiteral("mmsi"), numberOrNull(unit.mmsi)},
                                  {QStringLiteral("status"), unit.status},
                                  {QStringLiteral("reason"), failureReason(unit)}});
    }
    const double yield = summary.yield();
    const QJsonObject object{
        {QStringLiteral("ledger"), frame.ledgerName},
        {QStringLiteral("since"), isoOrNull(frame.filter.since)},
        {QStringLiteral("until"), isoOrNull(frame.filter.until)},
        {QStringLiteral("station"), textOrNull(frame.filter.station)},
        {QStringLiteral("port"), textOrNull(frame.filter.port)},
        {QStringLiteral("range"),
         frame.rangeKnown ? QJsonValue(QJsonObject{{QStringLiteral("first"), double(frame.firstOfRange)},
                                                   {QStringLiteral("last"), double(frame.lastOfRange)}})
                          : QJsonValue()},
        {QStringLiteral("units"), summary.units},
        {QStringLiteral("verified"), summary.verified},
        {QStringLiteral("yield"), yield < 0 ? QJsonValue() : QJsonValue(yield)},
        {QStringLiteral("statuses"), statuses},
        {QStringLiteral("unitsPerHour"), summary.unitsPerWorkingHour()},
        {QStringLiteral("workingHours"), summary.perHour.size()},
        {QStringLiteral("firstUnitTime"), isoOrNull(summary.firstTime)},
        {QStringLiteral("lastUnitTime"), isoOrNull(summary.lastTime)},
        {QStringLiteral("firstMmsi"), numberOrNull(summary.firstMmsi)},
        {QStringLiteral("lastMmsi"), numberOrNull(summary.lastMmsi)},
        {QStringLiteral("nextFreeMmsi"), numberOrNull(frame.nextFree)},
        {QStringLiteral("stations"), stations},
        {QStringLiteral("hours"), hours},
        {QStringLiteral("failed"), failed},
    };
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented));
}
