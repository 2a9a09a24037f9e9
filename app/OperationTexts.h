#pragma once

#include "LanguageTexts.h"
#include "RecordCheck.h"

#include <QtGlobal>

// Messages of the device operations that go beyond the window's own text
// table: a value of the form that cannot travel to the locator. A language is the window's flag: 0
// selects Chinese, any other value English.
namespace OperationTexts {

// Write refuses a record whose field lies outside its range: the box names
// the field and the range ("ERROR" / "出错", like the empty-MMSI check).
LanguageTexts::MessageText outOfRange(const FieldProblem &problem, quint8 language);

} // namespace OperationTexts
