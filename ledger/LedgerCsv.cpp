#include "LedgerCsv.h"

#include <QDateTime>
#include <QStringList>

namespace {

QString csvField(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"'))
        && !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString localTime(const QString &utc)
{
    QDateTime time = QDateTime::fromString(utc, Qt::ISODateWithMs);
    if (!time.isValid())
        return utc;
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A spreadsheet runs a cell that starts with one of these as a formula.
QString inert(const QString &text)
{
    if (!text.isEmpty()
        && (text.front() == QLatin1Char('=') || text.front() == QLatin1Char('+')
            || text.front() == QLatin1Char('@')))
        return QLatin1Char('\'') + text;
    return text;
}

} // namespace

QString ledgerCsv(const QList<LedgerUnit> &units, CsvFlavour flavour)
{
    const bool spreadsheet = flavour == CsvFlavour::Spreadsheet;
    const QString end = spreadsheet ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString text = spreadsheet ? QString(QChar(0xFEFF)) : QString();
    text += QStringLiteral("time,station,port,mmsi,name,battery_percent,status,settled,note,fields") + end;
    for (const LedgerUnit &unit : units) {
        const QString time = spreadsheet ? localTime(unit.time) : unit.time;
        const QString settled = spreadsheet ? localTime(unit.settled) : unit.settled;
        const QStringList fields
            = {time,        unit.station,
               unit.port,   unit.mmsi < 0 ? QString() : QString::number(unit.mmsi),
               unit.name,   unit.batteryPercent < 0 ? QString() : QString::number(unit.batteryPercent),
               unit.status, settled,
               unit.note,   unit.fields};
        QStringList cells;
        for (const QString &field : fields)
            cells << csvField(spreadsheet ? inert(field) : field);
        text += cells.join(QLatin1Char(',')) + end;
    }
    return text;
}
