/*
 * Builds the wording the tool uses about record fields: option names, help lines, value
 * placeholders, rules for text fields and a list of the form defaults. Ranges, lengths and keys
 * come from fieldInfo and fieldKey, so the text follows the field catalogue. FieldOptions uses
 * these to declare and refuse options, and the command help uses formDefaultsText.
 */
#include "FieldRules.h"

#include <QStringList>

namespace {

// "1 to 20", a numeric field's admitted range.
QString range(RecordField field)
{
    const FieldInfo &info = fieldInfo(field);
    // A minimum of 1 and a maximum of 20 give "1 to 20".
    return QStringLiteral("%1 to %2").arg(info.minimum).arg(info.maximum);
}

int maxLength(RecordField field) { return fieldInfo(field).maxLength; }

bool isDimension(RecordField field)
{
    return field == RecordField::DimA || field == RecordField::DimB || field == RecordField::DimC
        || field == RecordField::DimD;
}

} // namespace

bool isTextField(RecordField field) { return fieldInfo(field).kind == FieldKind::Text; }

QString optionName(RecordField field)
{
    QString option;
    for (QChar c : fieldKey(field)) {
        // Each capital becomes a hyphen and its lower case: "txTimer" gives "tx-timer", "dimA"
        // gives "dim-a".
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
    // Every help line ends with a full stop, which FieldOptions::collect removes before quoting
    // it.
    switch (field) {
    case RecordField::TxTimer:
        return QStringLiteral("Transmission interval in steps of 30 s, %1 (4 = every 2 minutes).")
            .arg(range(field));
    case RecordField::Mmsi: return QStringLiteral("MMSI, %1.").arg(range(field));
    case RecordField::Name:
        return QStringLiteral("Name, up to %1 characters: capital letters, digits, space and ! to _.")
            .arg(maxLength(field));
    case RecordField::VendorMode: return QStringLiteral("Unit model code, %1.").arg(range(field));
    case RecordField::VendorNum:
        return QStringLiteral(
                   "Unit serial number, which the locator uses for its battery level in percent, %1.")
            .arg(range(field));
    case RecordField::VendorId:
        return QStringLiteral("Manufacturer id, up to %1 capital letters.").arg(maxLength(field));
    case RecordField::ShipAndCargo: return QStringLiteral("AIS ship and cargo type, %1.").arg(range(field));
    case RecordField::CallSign:
        return QStringLiteral("Call sign, up to %1 capital letters and digits.").arg(maxLength(field));
    case RecordField::DimA: return QStringLiteral("Reference point to bow, metres, %1.").arg(range(field));
    case RecordField::DimB: return QStringLiteral("Reference point to stern, metres, %1.").arg(range(field));
    case RecordField::DimC:
        return QStringLiteral("Reference point to port side, metres, %1.").arg(range(field));
    case RecordField::DimD:
        return QStringLiteral("Reference point to starboard, metres, %1.").arg(range(field));
    }
    // Reached only for a value outside the enumerators, which gets an empty help.
    return QString();
}

QString fieldValueName(RecordField field)
{
    // TEXT or N is the value placeholder shown in --help.
    return isTextField(field) ? QStringLiteral("TEXT") : QStringLiteral("N");
}

QString textRule(RecordField field)
{
    switch (field) {
    case RecordField::Name:
        return QStringLiteral("a name takes at most %1 characters from space to underscore: "
                              "capital letters A-Z, digits 0-9, space and !\"#$%&'()*+,-./:;<=>?@[\\]^_ "
                              "(no lower case)")
            .arg(maxLength(field));
    case RecordField::VendorId:
        return QStringLiteral("a manufacturer id takes at most %1 capital letters A-Z").arg(maxLength(field));
    case RecordField::CallSign:
        return QStringLiteral("a call sign takes at most %1 capital letters A-Z and digits 0-9")
            .arg(maxLength(field));
    // Numeric fields have no text rule, so they get an empty string.
    default: return QString();
    }
}

QString formDefaultsText()
{
    const ConfigRecord defaults = formDefaults();
    QStringList parts;
    for (RecordField field : recordFields()) {
        // Dimensions are left out here so that equal ones can be shown as one entry.
        if (isDimension(field))
            continue;
        const QString value = fieldValueText(defaults, field);
        // An empty text default is shown as "empty" rather than as nothing.
        parts << fieldKey(field) + QLatin1Char(' ') + (value.isEmpty() ? QStringLiteral("empty") : value);
    }
    const bool dimensionsEqual
        = defaults.dimA == defaults.dimB && defaults.dimA == defaults.dimC && defaults.dimA == defaults.dimD;
    // All four equal gives one entry such as "dimensions 0"; otherwise each dimension is listed by
    // its key, in catalogue order.
    if (dimensionsEqual) {
        parts << QStringLiteral("dimensions %1").arg(defaults.dimA);
    } else {
        for (RecordField field : recordFields()) {
            if (isDimension(field))
                parts << fieldKey(field) + QLatin1Char(' ') + fieldValueText(defaults, field);
        }
    }
    return parts.join(QStringLiteral(", "));
}
