#pragma once

#include "RecordCheck.h"

#include <QString>
#include <QVector>

// What the tool knows about each field of a record beyond the protocol:
// its option name, its help line and the rule a refused value broke.

// Every field, in the order of the record.
const QVector<RecordField> &allFields();

bool isTextField(RecordField field);

// The command-line option of a field: its JSON key in kebab case
// ("txTimer" -> "tx-timer", "dimA" -> "dim-a").
QString optionName(RecordField field);

// One line for --help.
QString fieldHelp(RecordField field);
QString fieldValueName(RecordField field);

// What a valid value of a text field looks like, for refusals.
QString textRule(RecordField field);
