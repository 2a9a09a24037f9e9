#pragma once

#include "ConfigRecord.h"

namespace Ui {
class MainWindow;
}

// The form's fields and the locator's record, both ways.

// The record as the form shows it now. Numbers are decimal parses of the
// field texts (empty or unparsable text counts as 0); a number too large for
// its record field comes out as the largest value that field holds, so that
// checkRecord() refuses it instead of a silent wrap-around.
ConfigRecord recordFromForm(const Ui::MainWindow &ui);

// Puts a record into the form, field by field in the order the Read
// operation fills it. Setting the reference points runs the window's field
// rules, so length and width follow.
void showRecordInForm(Ui::MainWindow &ui, const ConfigRecord &record);
