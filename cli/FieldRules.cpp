#include "FieldRules.h"

const QVector<RecordField> &allFields()
{
    static const QVector<RecordField> fields = {
        RecordField::TxTimer, RecordField::Mmsi, RecordField::Name, RecordField::VendorMode,
        RecordField::VendorNum, RecordField::VendorId, RecordField::ShipAndCargo,
        RecordField::CallSign, RecordField::DimA, RecordField::DimB, RecordField::DimC,
        RecordField::DimD};
    return fields;
}

bool isTextField(RecordField field)
{
    return field == RecordField::Name || field == RecordField::VendorId
        || field == RecordField::CallSign;
}

QString optionName(RecordField field)
{
    QString option;
    for (QChar c : fieldKey(field)) {
        if (c.isUpper()) {
            option += QLatin1Char('-');
            option += c.toLower();
        } else {
            option += c;
        }
    }
    return option;
}

QString fieldHelp(RecordField field)
{
    switch (field) {
    case RecordField::TxTimer:
        return QStringLiteral("Transmission interval in steps of 30 s, 1 to 20 (4 = every 2 minutes).");
    case RecordField::Mmsi: return QStringLiteral("MMSI, 0 to 999999999.");
    case RecordField::Name:
        return QStringLiteral("Name, up to 20 characters: capital letters, digits, space and ! to _.");
    case RecordField::VendorMode: return QStringLiteral("Unit model code, 0 to 15.");
    case RecordField::VendorNum:
        return QStringLiteral("Unit serial number, which the locator uses for its battery level in percent, 0 to 1048575.");
    case RecordField::VendorId: return QStringLiteral("Manufacturer id, up to 3 capital letters.");
    case RecordField::ShipAndCargo: return QStringLiteral("AIS ship and cargo type, 0 to 255.");
    case RecordField::CallSign: return QStringLiteral("Call sign, up to 7 capital letters and digits.");
    case RecordField::DimA: return QStringLiteral("Reference point to bow, metres, 0 to 511.");
    case RecordField::DimB: return QStringLiteral("Reference point to stern, metres, 0 to 511.");
    case RecordField::DimC: return QStringLiteral("Reference point to port side, metres, 0 to 63.");
    case RecordField::DimD: return QStringLiteral("Reference point to starboard, metres, 0 to 63.");
    }
    return QString();
}

QString fieldValueName(RecordField field)
{
    return isTextField(field) ? QStringLiteral("TEXT") : QStringLiteral("N");
}

QString textRule(RecordField field)
{
    switch (field) {
    case RecordField::Name:
        return QStringLiteral("a name takes at most 20 characters from space to underscore: "
                              "capital letters A-Z, digits 0-9, space and !\"#$%&'()*+,-./:;<=>?@[\\]^_ "
                              "(no lower case)");
    case RecordField::VendorId:
        return QStringLiteral("a manufacturer id takes at most 3 capital letters A-Z");
    case RecordField::CallSign:
        return QStringLiteral("a call sign takes at most 7 capital letters A-Z and digits 0-9");
    default:
        return QString();
    }
}
