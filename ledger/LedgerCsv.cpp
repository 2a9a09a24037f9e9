#include "LedgerCsv.h"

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

} // namespace

QString ledgerCsv(const QList<LedgerUnit> &units)
{
    QString text = QStringLiteral("time,station,port,mmsi,name,battery_percent,status,settled,note,fields\n");
    for (const LedgerUnit &unit : units) {
        const QStringList fields
            = {unit.time,   unit.station,
               unit.port,   unit.mmsi < 0 ? QString() : QString::number(unit.mmsi),
               unit.name,   unit.batteryPercent < 0 ? QString() : QString::number(unit.batteryPercent),
               unit.status, unit.settled,
               unit.note,   unit.fields};
        QStringList cells;
        for (const QString &field : fields)
            cells << csvField(field);
        text += cells.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return text;
}
