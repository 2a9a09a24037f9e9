/*
 * Holds one constant table entry per record field, pairing its key, range or character set and
 * form start-up value with a getter and setter generated from a member pointer. The public
 * functions index that table by the enum value, and a compile-time check ties each enum value to
 * its position in the table, so every lookup is a plain array index. Values cross in QVariants:
 * numbers as qint64 that saturate into the member's type, text through toString(). formDefaults()
 * runs every setter with its start-up value, and checkRecord() reads minimum, maximum, maxLength
 * and allowed from the same entries.
 */
#include "FieldCatalogue.h"

#include "FieldCodec.h"

#include <iterator>
#include <limits>
#include <type_traits>

namespace {

// Space to underscore: the 64 printable six-bit characters.
bool isNameChar(QChar c) { return c.unicode() >= 0x20 && c.unicode() <= 0x5F; }
bool isCapital(QChar c) { return c.unicode() >= 'A' && c.unicode() <= 'Z'; }
bool isCapitalOrDigit(QChar c) { return isCapital(c) || (c.unicode() >= '0' && c.unicode() <= '9'); }

// Clamps instead of letting the conversion wrap: for a quint32 member, 5000000000 becomes
// 4294967295 rather than 705032704, a value still above every quint32 field's maximum, so
// checkRecord() refuses it.
template <typename Member>
Member saturated(const QVariant &value)
{
    const qint64 number = value.toLongLong();
    if (number > qint64(std::numeric_limits<Member>::max()))
        return std::numeric_limits<Member>::max();
    // A negative number for an unsigned member goes to the maximum, not to 0: mmsi -1 becomes
    // 4294967295, above kLastMmsi and refused, whereas 0 would lie inside mmsi's range and pass
    // unnoticed.
    if (number < qint64(std::numeric_limits<Member>::min()))
        return std::numeric_limits<Member>::is_signed ? std::numeric_limits<Member>::min()
                                                      : std::numeric_limits<Member>::max();
    return Member(number);
}

// The getter and setter of one member of the record.
template <auto member>
QVariant number(const ConfigRecord &record)
{
    // Widening to qint64 gives int and quint32 members one QVariant type, so operator== and
    // checkRecord() compare them as numbers of the same kind.
    return QVariant(qint64(record.*member));
}

template <auto member>
void setNumber(ConfigRecord &record, const QVariant &value)
{
    // record.*member yields a reference; decay_t strips it, so saturated is instantiated for the
    // member's plain type, int or quint32.
    record.*member = saturated<std::decay_t<decltype(record.*member)>>(value);
}

template <auto member>
QVariant text(const ConfigRecord &record)
{
    return QVariant(record.*member);
}

template <auto member>
void setText(ConfigRecord &record, const QVariant &value)
{
    record.*member = value.toString();
}

template <auto member>
constexpr FieldInfo numberField(RecordField field, const char *key, qint64 minimum, qint64 maximum,
                                qint64 start)
{
    // The text-only slots stay empty for a number: maxLength 0, allowed null, startText "".
    return {field, key, FieldKind::Number, minimum,          maximum, 0, nullptr,
            start, "",  number<member>,    setNumber<member>};
}

template <auto member>
constexpr FieldInfo textField(RecordField field, const char *key, int maxLength, bool (*allowed)(QChar),
                              const char *start)
{
    // The number-only slots stay zero for a text: minimum, maximum and startNumber.
    return {field, key, FieldKind::Text, 0, 0, maxLength, allowed, 0, start, text<member>, setText<member>};
}

// The ranges are those of the fields' bits (ITU-R M.1371 message 24 part B),
// but for the interval (1 to 20 steps of 30 s) and the MMSI (nine digits).
constexpr FieldInfo kCatalogue[] = {
    // member; field, key, minimum, maximum, the form's start-up value
    numberField<&ConfigRecord::txTimer>(RecordField::TxTimer, "txTimer", 1, 20, 4),
    numberField<&ConfigRecord::mmsi>(RecordField::Mmsi, "mmsi", 0, kLastMmsi, 1234567),
    // member; field, key, length, characters, the form's start-up value
    textField<&ConfigRecord::name>(RecordField::Name, "name", kNameLength, isNameChar, "KV000001"),
    numberField<&ConfigRecord::vendorMode>(RecordField::VendorMode, "vendorMode", 0, 15, 0),
    numberField<&ConfigRecord::vendorNum>(RecordField::VendorNum, "vendorNum", 0, 1048575, 100),
    textField<&ConfigRecord::vendorId>(RecordField::VendorId, "vendorId", kVendorIdLength, isCapital, ""),
    numberField<&ConfigRecord::shipAndCargo>(RecordField::ShipAndCargo, "shipAndCargo", 0, 255, 0),
    textField<&ConfigRecord::callSign>(RecordField::CallSign, "callSign", kCallSignLength, isCapitalOrDigit,
                                       "BO12345"),
    numberField<&ConfigRecord::dimA>(RecordField::DimA, "dimA", 0, 511, 0),
    numberField<&ConfigRecord::dimB>(RecordField::DimB, "dimB", 0, 511, 0),
    numberField<&ConfigRecord::dimC>(RecordField::DimC, "dimC", 0, 63, 0),
    numberField<&ConfigRecord::dimD>(RecordField::DimD, "dimD", 0, 63, 0),
};

// Entry i must carry the field whose enum value is i, and there must be one entry per enumerator;
// fieldInfo() indexes the table directly and relies on both. Reordering the table, or adding an
// enumerator without an entry, stops the build.
constexpr bool inEnumOrder()
{
    for (int i = 0; i < int(std::size(kCatalogue)); ++i) {
        if (int(kCatalogue[i].field) != i)
            return false;
    }
    // The count is taken against DimD, so DimD has to remain the last enumerator for this check to
    // hold.
    return int(std::size(kCatalogue)) == int(RecordField::DimD) + 1;
}
static_assert(inEnumOrder(), "one entry per field, in the order of RecordField");

} // namespace

const QVector<RecordField> &recordFields()
{
    // Built from the table on the first call, as a function-local static; the returned reference
    // stays valid for the rest of the program.
    static const QVector<RecordField> fields = [] {
        QVector<RecordField> all;
        for (const FieldInfo &info : kCatalogue)
            all << info.field;
        return all;
    }();
    return fields;
}

// A direct index by the enum value, which the static_assert above keeps in step with the table.
const FieldInfo &fieldInfo(RecordField field) { return kCatalogue[int(field)]; }

QString fieldKey(RecordField field) { return QString::fromLatin1(fieldInfo(field).key); }

QVariant fieldValue(const ConfigRecord &record, RecordField field) { return fieldInfo(field).get(record); }

void setFieldValue(ConfigRecord &record, RecordField field, const QVariant &value)
{
    fieldInfo(field).set(record, value);
}

QString fieldValueText(const ConfigRecord &record, RecordField field)
{
    const QVariant value = fieldValue(record, field);
    // Numbers go through toLongLong, so mmsi 1234567 prints as "1234567"; text keeps its QString
    // unchanged.
    return fieldInfo(field).kind == FieldKind::Number ? QString::number(value.toLongLong())
                                                      : value.toString();
}

ConfigRecord formDefaults()
{
    ConfigRecord record;
    // Every field is overwritten from the table, so the struct's own initialisers do not show
    // here: mmsi becomes 1234567, name "KV000001", vendorNum 100.
    for (const FieldInfo &info : kCatalogue) {
        // The start-up number goes through the setter like any other input, so it is saturated in
        // the same way.
        if (info.kind == FieldKind::Number)
            info.set(record, info.startNumber);
        else
            info.set(record, QString::fromLatin1(info.startText));
    }
    return record;
}
