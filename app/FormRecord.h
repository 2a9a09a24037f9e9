#pragma once

#include "ConfigRecord.h"

#include <QString>

namespace Ui {
class MainWindow;
}

// The form's fields and the locator's record, both ways.
//
// The form keeps the object names its widgets were first given, because the
// slots are connected to them by name (on_<object>_<signal>). What they hold:
//   lineEdit     MMSI                      comboBox    transmission interval (index + 1)
//   lineEdit_2   name                      comboBox_2  ship and cargo type (index = value)
//   lineEdit_3   call sign                 comboBox_3  unit model code (vendorMode)
//   lineEdit_4   reference point A         checkBox    production mode
//   lineEdit_5   reference point B         pushButton    Read
//   lineEdit_6   reference point C         pushButton_2  Write
//   lineEdit_7   reference point D         pushButton_3  language switch
//   lineEdit_8   manufacturer id           pushButton_4  set password
//   lineEdit_9   unit serial number        pushButton_5  clear password
//   lineEdit_10  ship length (A + B)       groupBox    basic data
//   lineEdit_11  ship width (C + D)        groupBox_2  extended data
//   lineEdit_12  old password              groupBox_3  password
//   lineEdit_13  new password              progressBar operation progress
//   lineEdit_14  new password again
//   lineEdit_15  read/write password

// A field's text as a number; empty or unparsable text counts as 0.
qint64 decimalValue(const QString &text);

// The record as the form shows it now. Numbers are decimal parses of the
// field texts; a number too large for its record field is stored as the
// catalogue's setter stores it, so that checkRecord() refuses it instead of
// a silent wrap-around.
ConfigRecord recordFromForm(const Ui::MainWindow &ui);

// Puts a record into the form, field by field in the order the Read
// operation fills it. Setting the reference points runs the window's field
// rules, so length and width follow.
void showRecordInForm(Ui::MainWindow &ui, const ConfigRecord &record);
