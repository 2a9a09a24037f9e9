#pragma once

#include "ConfigRecord.h"
#include "ExampleRecord.h"
#include "RecordText.h"

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

class SimulatedLocator;

// What one run of locator-cli left behind.
struct CliRun
{
    bool finished = false;
    int exitCode = -1;
    QString out;
    QString err;
};

// locator-cli as a child process. Waiting keeps this process's event loop
// turning, so the simulated locators living here answer the child.
class CliProcess
{
public:
    // stdout goes to this file instead of being collected (before start()).
    void sendOutputTo(const QString &path) { m_process.setStandardOutputFile(path); }
    // The child's environment (before start()); by default this process's.
    void setEnvironment(const QProcessEnvironment &environment)
    {
        m_process.setProcessEnvironment(environment);
    }
    void start(const QStringList &arguments);
    // True once stderr holds text (or the child has ended: false then).
    bool waitForErr(const QString &text, int timeoutMs);
    // Both signal the child only while it runs: once it has ended its pid is
    // 0 or may belong to another process, and kill(0) would hit our own group.
    void interrupt(); // SIGINT, as Ctrl+C
    void killNow();   // SIGKILL: no chance to clean up
    // killNow() after ms, unless this object has gone by then.
    void killAfter(int ms);
    CliRun finish(int timeoutMs);

private:
    void collect();
    void signal(int number);

    QProcess m_process;
    QString m_out;
    QString m_err;
};

CliRun runCli(const QStringList &arguments, int timeoutMs = 60000);

// The record of the frame example: 412345678, "NET 01", ABC, BO12345, ...

// The records of the configuration frames a simulator received, in order,
// and their MMSIs.
QList<ConfigRecord> framedRecords(const SimulatedLocator &locator);
QList<quint32> framedMmsis(const SimulatedLocator &locator);
