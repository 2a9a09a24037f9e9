/*
 * Takes the differing fields of two reads and drops the battery field unless the line writes it.
 */
#include "UnitDifferences.h"

#include "RecordBits.h"

QVector<RecordField> unitDifferences(const QByteArray &a, const QByteArray &b, bool batteryWritten,
                                     bool *otherBits)
{
    QVector<RecordField> differing = differingFields(a, b, otherBits);
    if (!batteryWritten)
        differing.removeAll(RecordField::VendorNum);
    return differing;
}
