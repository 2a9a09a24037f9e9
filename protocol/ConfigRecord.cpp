/*
 * Two records are equal when every catalogue field reads back the same value through its getter,
 * so equality covers exactly the catalogue's fields.
 */
#include "ConfigRecord.h"

#include "FieldCatalogue.h"

bool ConfigRecord::operator==(const ConfigRecord &other) const
{
    for (RecordField field : recordFields()) {
        if (fieldValue(*this, field) != fieldValue(other, field))
            return false;
    }
    return true;
}
