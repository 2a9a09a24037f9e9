#pragma once

#include "FieldCatalogue.h"

#include <QByteArray>
#include <QVector>

// The fields in which two reads of a unit's 42 record bytes differ, as a
// line judges them: the battery level, which the locator reports in
// vendorNum, moves on its own and counts only when batteryWritten.
// otherBits (may be null) tells whether bits outside every field differ.
QVector<RecordField> unitDifferences(const QByteArray &a, const QByteArray &b, bool batteryWritten,
                                     bool *otherBits = nullptr);
