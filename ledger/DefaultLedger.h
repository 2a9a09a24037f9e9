#pragma once

#include <QString>

// The ledger used when none is named: one SQLite file per user, in the
// platform's data folder (Linux ~/.local/share/locator-writer, Windows
// %LOCALAPPDATA%\locator-writer), shared by the window and the command line.
QString defaultLedgerPath();
// The same place as a help text names it, the same for every user.
QString defaultLedgerPlace();

// Creates the folder of a ledger file if it is not there; false with the
// reason in *problem when it cannot be made.
bool makeLedgerFolder(const QString &path, QString *problem);

// Where release 1.0.0 kept its ledger: this name in the current folder.
inline const QString kEarlierLedgerFile = QStringLiteral("production-ledger.sqlite");
