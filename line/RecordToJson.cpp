/*
 * Puts every catalogued field under its key and adds txTimer × 30 as seconds, so a txTimer of 4
 * gives 120.
 */
#include "RecordToJson.h"

#include "FieldCatalogue.h"

#include <QJsonValue>

QJsonObject recordToJson(const ConfigRecord &record)
{
    QJsonObject o;
    for (RecordField field : recordFields())
        o.insert(fieldKey(field), QJsonValue::fromVariant(fieldValue(record, field)));
    o.insert(kIntervalSecondsKey, record.txTimer * 30);
    return o;
}
