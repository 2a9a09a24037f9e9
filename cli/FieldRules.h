#pragma once

#include "FieldCatalogue.h"

#include <QString>
#include <QVector>

// What the tool says about each field of a record: its option name, its help
// line and the rule a refused value broke. Ranges, lengths and keys come
// from the protocol's field catalogue.

bool isTextField(RecordField field);

// The command-line option of a field: its JSON key in kebab case
// ("txTimer" -> "tx-timer", "dimA" -> "dim-a").
QString optionName(RecordField field);

// One line for --help.
QString fieldHelp(RecordField field);
QString fieldValueName(RecordField field);

// What a valid value of a text field looks like, for refusals.
QString textRule(RecordField field);

// The window's start-up values, as the help of commands that start from
// them lists them ("txTimer 4, mmsi 1234567, ..., dimensions 0").
QString formDefaultsText();
