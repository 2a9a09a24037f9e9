#include "RecordPatch.h"

#include "ConfigFrame.h"
#include "Console.h"
#include "FieldRules.h"
#include "RecordBits.h"

#include <limits>

namespace {

int toIntField(qint64 value)
{
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max(); // above every int field's range
    return int(value);
}

quint32 toUnsignedField(qint64 value)
{
    if (value < 0 || value > qint64(std::numeric_limits<quint32>::max()))
        return std::numeric_limits<quint32>::max(); // above the MMSI and serial ranges
    return quint32(value);
}

void setField(ConfigRecord &r, RecordField field, const QVariant &v)
{
    const qint64 n = v.toLongLong();
    switch (field) {
    case RecordField::TxTimer: r.txTimer = toIntField(n); break;
    case RecordField::Mmsi: r.mmsi = toUnsignedField(n); break;
    case RecordField::Name: r.name = v.toString(); break;
    case RecordField::VendorMode: r.vendorMode = toIntField(n); break;
    case RecordField::VendorNum: r.vendorNum = toUnsignedField(n); break;
    case RecordField::VendorId: r.vendorId = v.toString(); break;
    case RecordField::ShipAndCargo: r.shipAndCargo = toIntField(n); break;
    case RecordField::CallSign: r.callSign = v.toString(); break;
    case RecordField::DimA: r.dimA = toIntField(n); break;
    case RecordField::DimB: r.dimB = toIntField(n); break;
    case RecordField::DimC: r.dimC = toIntField(n); break;
    case RecordField::DimD: r.dimD = toIntField(n); break;
    }
}

} // namespace

void RecordPatch::set(RecordField field, const QVariant &value, const QString &origin)
{
    m_values.insert(field, {value, origin});
}

ConfigRecord RecordPatch::appliedTo(ConfigRecord base) const
{
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        setField(base, it.key(), it.value().value);
    return base;
}

QByteArray RecordPatch::appliedToBytes(const QByteArray &locatorBytes) const
{
    return patchRecordBytes(locatorBytes, appliedTo(ConfigRecord()), fields());
}

QStringList RecordPatch::refusals(const ConfigRecord &base) const
{
    return describe(appliedTo(base), false);
}

QStringList RecordPatch::refusalsOfOwnValues() const
{
    return describe(appliedTo(formDefaults()), true);
}

QStringList RecordPatch::describe(const ConfigRecord &record, bool ownOnly) const
{
    QStringList messages;
    for (const FieldProblem &problem : checkRecord(record)) {
        const bool own = m_values.contains(problem.field);
        if (ownOnly && !own)
            continue;
        const QString rule = problem.badCharacters
            ? textRule(problem.field)
            : QStringLiteral("give a whole number from %1 to %2")
                  .arg(problem.minimum).arg(problem.maximum);
        if (own) {
            messages << QStringLiteral("%1: %2").arg(m_values.value(problem.field).origin, rule);
        } else {
            messages << QStringLiteral("the locator's %1 %2 cannot be written back (%3): "
                                       "give a valid value with --%4")
                            .arg(fieldKey(problem.field), quoted(fieldValueText(record, problem.field)),
                                 rule, optionName(problem.field));
        }
    }
    return messages;
}

ConfigRecord formDefaults()
{
    ConfigRecord r;
    r.txTimer = 4;
    r.mmsi = 1234567;
    r.name = QStringLiteral("KV000001");
    r.vendorMode = 0;
    r.vendorNum = 100;
    r.vendorId = QString();
    r.shipAndCargo = 0;
    r.callSign = QStringLiteral("BO12345");
    r.dimA = r.dimB = r.dimC = r.dimD = 0;
    return r;
}

QString fieldValueText(const ConfigRecord &r, RecordField field)
{
    switch (field) {
    case RecordField::TxTimer: return QString::number(r.txTimer);
    case RecordField::Mmsi: return QString::number(r.mmsi);
    case RecordField::Name: return r.name;
    case RecordField::VendorMode: return QString::number(r.vendorMode);
    case RecordField::VendorNum: return QString::number(r.vendorNum);
    case RecordField::VendorId: return r.vendorId;
    case RecordField::ShipAndCargo: return QString::number(r.shipAndCargo);
    case RecordField::CallSign: return r.callSign;
    case RecordField::DimA: return QString::number(r.dimA);
    case RecordField::DimB: return QString::number(r.dimB);
    case RecordField::DimC: return QString::number(r.dimC);
    case RecordField::DimD: return QString::number(r.dimD);
    }
    return QString();
}
