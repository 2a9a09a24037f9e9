#include "RecordCheck.h"

namespace {

bool textFits(const QString &text, int maxLength, bool (*allowed)(QChar))
{
    if (text.size() > maxLength)
        return false;
    for (QChar c : text) {
        if (!allowed(c))
            return false;
    }
    return true;
}

bool isNameChar(QChar c) { return c.unicode() >= 0x20 && c.unicode() <= 0x5F; }
bool isCapital(QChar c) { return c.unicode() >= 'A' && c.unicode() <= 'Z'; }
bool isCapitalOrDigit(QChar c) { return isCapital(c) || (c.unicode() >= '0' && c.unicode() <= '9'); }

} // namespace

QVector<FieldProblem> checkRecord(const ConfigRecord &r)
{
    QVector<FieldProblem> problems;
    auto range = [&problems](RecordField field, qint64 value, qint64 minimum, qint64 maximum) {
        if (value < minimum || value > maximum)
            problems.append({field, minimum, maximum, false});
    };
    auto text = [&problems](RecordField field, bool fits) {
        if (!fits)
            problems.append({field, 0, 0, true});
    };
    range(RecordField::TxTimer, r.txTimer, 1, 20);
    range(RecordField::Mmsi, r.mmsi, 0, 999999999);
    text(RecordField::Name, textFits(r.name, 20, isNameChar));
    range(RecordField::VendorMode, r.vendorMode, 0, 15);
    range(RecordField::VendorNum, r.vendorNum, 0, 1048575);
    text(RecordField::VendorId, textFits(r.vendorId, 3, isCapital));
    range(RecordField::ShipAndCargo, r.shipAndCargo, 0, 255);
    text(RecordField::CallSign, textFits(r.callSign, 7, isCapitalOrDigit));
    range(RecordField::DimA, r.dimA, 0, 511);
    range(RecordField::DimB, r.dimB, 0, 511);
    range(RecordField::DimC, r.dimC, 0, 63);
    range(RecordField::DimD, r.dimD, 0, 63);
    return problems;
}

QString fieldKey(RecordField field)
{
    switch (field) {
    case RecordField::TxTimer: return QStringLiteral("txTimer");
    case RecordField::Mmsi: return QStringLiteral("mmsi");
    case RecordField::Name: return QStringLiteral("name");
    case RecordField::VendorMode: return QStringLiteral("vendorMode");
    case RecordField::VendorNum: return QStringLiteral("vendorNum");
    case RecordField::VendorId: return QStringLiteral("vendorId");
    case RecordField::ShipAndCargo: return QStringLiteral("shipAndCargo");
    case RecordField::CallSign: return QStringLiteral("callSign");
    case RecordField::DimA: return QStringLiteral("dimA");
    case RecordField::DimB: return QStringLiteral("dimB");
    case RecordField::DimC: return QStringLiteral("dimC");
    case RecordField::DimD: return QStringLiteral("dimD");
    }
    return QString();
}
