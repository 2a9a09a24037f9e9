#pragma once

#include <QString>

class QSqlQuery;

// How long a process waits for another one's turn at the ledger.
constexpr int kBusyTimeoutMs = 30000;

// Executes statement, waiting (without spinning) while another connection
// has the SQLite file locked. SQLite's busy handler covers most statements,
// but some answer "busy" at once: switching a new file to the write-ahead
// log, which needs it to itself, and starting a transaction while another
// process is recovering the log. Two stations starting on a new ledger
// together wait here for each other. False on any other error, or after
// kBusyTimeoutMs.
bool execWhileBusy(QSqlQuery &query, const QString &statement);
