/*
 * Runs locator-cli as a child process for the tests and gathers what it printed. start() launches
 * it, and collect() appends whatever stdout and stderr hold so far to m_out and m_err.
 * waitForErr() and finish() poll through QTest::qWaitFor, so this process's event loop keeps
 * running while they wait. finish() packs the gathered text and the exit code into a CliRun, and
 * runCli() is simply start() followed by finish(). framedRecords() and framedMmsis() turn a
 * SimulatedLocator's logged requests into the records of those that begin with bytes 55 40.
 */
#include "CliHarness.h"
#include "ExampleRecord.h"

#include "ConfigFrame.h"
#include "SimulatedLocator.h"
#include "WireSizes.h"

#include <QtTest>

#include <csignal>

void CliProcess::start(const QStringList &arguments)
{
    // LOCATOR_CLI_PATH is a string-literal macro given at build time; the argument list excludes
    // the program name.
    m_process.setProgram(QStringLiteral(LOCATOR_CLI_PATH));
    m_process.setArguments(arguments);
    m_process.start();
    // If the child does not start within 10 s, the test is marked failed with QProcess's error
    // text and start() returns.
    QVERIFY2(m_process.waitForStarted(10000), qPrintable(m_process.errorString()));
}

void CliProcess::collect()
{
    // Reading drains QProcess's buffers, so text is appended rather than replaced; every poll of
    // both waiters goes through here.
    m_out += QString::fromUtf8(m_process.readAllStandardOutput());
    m_err += QString::fromUtf8(m_process.readAllStandardError());
}

bool CliProcess::waitForErr(const QString &text, int timeoutMs)
{
    (void)QTest::qWaitFor(
        [&] {
            collect();
            // Waiting also stops once the child has ended, since no more text can arrive after
            // that.
            return m_err.contains(text) || m_process.state() == QProcess::NotRunning;
        },
        timeoutMs);
    // A last collect picks up what arrived after the final poll. The result is false both on
    // timeout and when the child ended without printing the text.
    collect();
    return m_err.contains(text);
}

void CliProcess::signal(int number)
{
    // Once QProcess has seen the child end, processId() is 0 and kill(0)
    // would signal our own process group (ctest with it).
    const pid_t pid = pid_t(m_process.processId());
    if (m_process.state() == QProcess::Running && pid > 0)
        ::kill(pid, number);
}

void CliProcess::interrupt() { signal(SIGINT); }

void CliProcess::killNow() { signal(SIGKILL); }

void CliProcess::killAfter(int ms)
{
    // The timer belongs to the process object: it dies with it.
    QTimer::singleShot(ms, &m_process, [this] { killNow(); });
}

CliRun CliProcess::finish(int timeoutMs)
{
    CliRun run;
    // qWaitFor processes events between checks, which lets simulated locators living in this
    // process answer the child.
    run.finished = QTest::qWaitFor([&] { return m_process.state() == QProcess::NotRunning; }, timeoutMs);
    if (!run.finished) {
        // A run still going at the timeout is killed and given up to 5 s to be reaped;
        // run.finished stays false.
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    collect();
    // A crash or signal ends with CrashExit, which is mapped to -1 so it cannot be mistaken for a
    // status the tool returned.
    run.exitCode = m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    run.out = m_out;
    run.err = m_err;
    return run;
}

CliRun runCli(const QStringList &arguments, int timeoutMs)
{
    CliProcess process;
    process.start(arguments);
    return process.finish(timeoutMs);
}

QList<ConfigRecord> framedRecords(const SimulatedLocator &locator)
{
    QList<ConfigRecord> records;
    for (const QByteArray &request : locator.requests()) {
        // Only requests starting with 55 40 count as configuration frames; every other request is
        // skipped.
        if (request.startsWith("\x55\x40")) {
            // The record is cut out of the frame at WireSize::kRecordOffset, WireSize::kRecord
            // bytes long.
            records << recordFromBytes(request.mid(WireSize::kRecordOffset, WireSize::kRecord));
        }
    }
    return records;
}

QList<quint32> framedMmsis(const SimulatedLocator &locator)
{
    QList<quint32> mmsis;
    for (const ConfigRecord &record : framedRecords(locator))
        mmsis << record.mmsi;
    return mmsis;
}
