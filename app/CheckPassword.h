#pragma once

#include <QtGlobal>

class OperationRun;
namespace Ui {
class MainWindow;
}

// Proves the check password before Read and Write touch the data. False when
// the run has ended: stopped, no locator, or a wrong password (its box shown).
// Any status other than "wrong" lets the data request go ahead; only
// "accepted" moves the progress to 50.
bool proveCheckPassword(OperationRun &run, Ui::MainWindow &ui, quint8 language);
