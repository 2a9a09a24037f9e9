#include "FieldCatalogue.h"

#include <iterator>
#include <limits>
#include <type_traits>

namespace {

// Space to underscore: the 64 printable six-bit characters.
bool isNameChar(QChar c) { return c.unicode() >= 0x20 && c.unicode() <= 0x5F; }
bool isCapital(QChar c) { return c.unicode() >= 'A' && c.unicode() <= 'Z'; }
bool isCapitalOrDigit(QChar c) { return isCapital(c) || (c.unicode() >= '0' && c.unicode() <= '9'); }

template <typename Member>
Member saturated(const QVariant &value)
{
    const qint64 number = value.toLongLong();
    if (number > qint64(std::numeric_limits<Member>::max()))
        return std::numeric_limits<Member>::max();
    if (number < qint64(std::numeric_limits<Member>::min()))
        return std::numeric_limits<Member>::is_signed ? std::numeric_limits<Member>::min()
                                                      : std::numeric_limits<Member>::max();
    return Member(number);
}

// The getter and setter of one member of the record.
template <auto member>
QVariant number(const ConfigRecord &record)
{
    return QVariant(qint64(record.*member));
}

template <auto member>
void setNumber(ConfigRecord &record, const QVariant &value)
{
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

// key, kind, minimum, maximum, length, characters, form's start-up value, access.
// The ranges are those of the fields' bits (ITU-R M.1371 message 24 part B),
// but for the interval (1 to 20 steps of 30 s) and the MMSI (nine digits).
constexpr FieldInfo catalogue[] = {
    {RecordField::TxTimer, "txTimer", FieldKind::Number, 1, 20, 0, nullptr, 4, "", number<&ConfigRecord::txTimer>, setNumber<&ConfigRecord::txTimer>},
    {RecordField::Mmsi, "mmsi", FieldKind::Number, 0, LastMmsi, 0, nullptr, 1234567, "", number<&ConfigRecord::mmsi>, setNumber<&ConfigRecord::mmsi>},
    {RecordField::Name, "name", FieldKind::Text, 0, 0, 20, isNameChar, 0, "KV000001", text<&ConfigRecord::name>, setText<&ConfigRecord::name>},
    {RecordField::VendorMode, "vendorMode", FieldKind::Number, 0, 15, 0, nullptr, 0, "", number<&ConfigRecord::vendorMode>, setNumber<&ConfigRecord::vendorMode>},
    {RecordField::VendorNum, "vendorNum", FieldKind::Number, 0, 1048575, 0, nullptr, 100, "", number<&ConfigRecord::vendorNum>, setNumber<&ConfigRecord::vendorNum>},
    {RecordField::VendorId, "vendorId", FieldKind::Text, 0, 0, 3, isCapital, 0, "", text<&ConfigRecord::vendorId>, setText<&ConfigRecord::vendorId>},
    {RecordField::ShipAndCargo, "shipAndCargo", FieldKind::Number, 0, 255, 0, nullptr, 0, "", number<&ConfigRecord::shipAndCargo>, setNumber<&ConfigRecord::shipAndCargo>},
    {RecordField::CallSign, "callSign", FieldKind::Text, 0, 0, 7, isCapitalOrDigit, 0, "BO12345", text<&ConfigRecord::callSign>, setText<&ConfigRecord::callSign>},
    {RecordField::DimA, "dimA", FieldKind::Number, 0, 511, 0, nullptr, 0, "", number<&ConfigRecord::dimA>, setNumber<&ConfigRecord::dimA>},
    {RecordField::DimB, "dimB", FieldKind::Number, 0, 511, 0, nullptr, 0, "", number<&ConfigRecord::dimB>, setNumber<&ConfigRecord::dimB>},
    {RecordField::DimC, "dimC", FieldKind::Number, 0, 63, 0, nullptr, 0, "", number<&ConfigRecord::dimC>, setNumber<&ConfigRecord::dimC>},
    {RecordField::DimD, "dimD", FieldKind::Number, 0, 63, 0, nullptr, 0, "", number<&ConfigRecord::dimD>, setNumber<&ConfigRecord::dimD>},
};

constexpr bool inEnumOrder()
{
    for (int i = 0; i < int(std::size(catalogue)); ++i) {
        if (int(catalogue[i].field) != i)
            return false;
    }
    return int(std::size(catalogue)) == int(RecordField::DimD) + 1;
}
static_assert(inEnumOrder(), "one entry per field, in the order of RecordField");

} // namespace

const QVector<RecordField> &recordFields()
{
    static const QVector<RecordField> fields = [] {
        QVector<RecordField> all;
        for (const FieldInfo &info : catalogue)
            all << info.field;
        return all;
    }();
    return fields;
}

const FieldInfo &fieldInfo(RecordField field)
{
    return catalogue[int(field)];
}

QString fieldKey(RecordField field)
{
    return QString::fromLatin1(fieldInfo(field).key);
}

QVariant fieldValue(const ConfigRecord &record, RecordField field)
{
    return fieldInfo(field).get(record);
}

void setFieldValue(ConfigRecord &record, RecordField field, const QVariant &value)
{
    fieldInfo(field).set(record, value);
}

QString fieldValueText(const ConfigRecord &record, RecordField field)
{
    const QVariant value = fieldValue(record, field);
    return fieldInfo(field).kind == FieldKind::Number ? QString::number(value.toLongLong())
                                                      : value.toString();
}

ConfigRecord formDefaults()
{
    ConfigRecord record;
    for (const FieldInfo &info : catalogue) {
        if (info.kind == FieldKind::Number)
            info.set(record, info.startNumber);
        else
            info.set(record, QString::fromLatin1(info.startText));
    }
    return record;
}
