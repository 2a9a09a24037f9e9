#pragma once

#include "ConfigRecord.h"
#include "FieldCatalogue.h"

#include <QVector>

// Which values of a record would not survive the trip to the locator: a
// number above its bit field would spill into its neighbours, a character
// outside a field's set would be sent as something else. Callers refuse such
// a record before anything is sent. The ranges and sets are the catalogue's.

struct FieldProblem
{
    RecordField field;
    qint64 minimum = 0; // the admitted range, for numeric fields
    qint64 maximum = 0;
    bool badCharacters = false; // a text field holds a character outside its set, or is too long
};

// The problems of a record, in record order; empty when the record can be
// sent as it is. Never fails.
QVector<FieldProblem> checkRecord(const ConfigRecord &record);
