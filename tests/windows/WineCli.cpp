/*
 * Runs a Windows program under Wine's wine64 loader as a child of a Linux test. Static helpers map
 * paths between Unix and the prefix's drives, link devices in as COM ports, and read or set the
 * prefix's registry through cmd and reg via runTool. An instance takes its environment in the
 * constructor, is started with start(), and collect() appends its output and error to m_out and
 * m_err, which waitForErr and finish both read. finish() ends a run, killing the child on timeout;
 * runWineCli does construct, start and finish in one call.
 */
#include "WineCli.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <csignal>

namespace {
const QString kWine = QStringLiteral("/usr/lib/wine/wine64");

QString prefix() { return qEnvironmentVariable("WINEPREFIX"); }
// For example, number 3 gives $WINEPREFIX/dosdevices/com3.
QString comLink(int number) { return prefix() + QStringLiteral("/dosdevices/com%1").arg(number); }
} // namespace

bool WineCli::available()
{
    // system.reg exists only in a prefix Wine has already set up.
    return QFile::exists(qEnvironmentVariable("LOCATOR_WINE_CLI")) && QFile::exists(prefix() + "/system.reg")
        && QFile::exists(kWine);
}

QString WineCli::unixPath(const QString &windowsPath)
{
    QString path = windowsPath.trimmed();
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // mid(2) drops the drive letter and colon. For example, "Z:\tmp\a" becomes "/tmp/a", and
    // "C:\Users\x" becomes the prefix's drive_c/Users/x. Any other drive gives an empty string.
    if (path.startsWith(QLatin1String("Z:/"), Qt::CaseInsensitive))
        return path.mid(2);
    if (path.startsWith(QLatin1String("C:/"), Qt::CaseInsensitive))
        return prefix() + QStringLiteral("/drive_c") + path.mid(2);
    return QString();
}

QString WineCli::windowsPath(const QString &unixPath)
{
    // The trailing slash keeps a sibling such as drive_c2 from matching. For example,
    // drive_c/a.txt becomes C:\a.txt and /tmp/b becomes Z:\tmp\b.
    const QString driveC = QDir(prefix() + QStringLiteral("/drive_c")).canonicalPath() + QLatin1Char('/');
    const QString path = QFileInfo(unixPath).absoluteFilePath();
    QString windows = path.startsWith(driveC) ? QStringLiteral("C:/") + path.mid(driveC.size())
                                              : QStringLiteral("Z:") + path;
    return windows.replace(QLatin1Char('/'), QLatin1Char('\\'));
}

bool WineCli::linkComPort(int number, const QString &devicePath)
{
    // Removes any old link first because QFile::link fails when the name already exists.
    unlinkComPort(number);
    return QFile::link(devicePath, comLink(number));
}

void WineCli::unlinkComPort(int number) { QFile::remove(comLink(number)); }

namespace {
// A Windows program of the prefix (cmd, reg), its output; -1 in *status
// when it did not finish.
QString runTool(const QStringList &arguments, int *status = nullptr)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(environment);
    process.start(kWine, arguments);
    const bool finished = process.waitForFinished(60000);
    if (status)
        *status = finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Dropping CR lets callers split lines on \n alone.
    return QString::fromUtf8(process.readAllStandardOutput()).remove(QLatin1Char('\r'));
}
} // namespace

QString WineCli::echo(const QString &text)
{
    return runTool({QStringLiteral("cmd"), QStringLiteral("/c"), QStringLiteral("echo ") + text}).trimmed();
}

QString WineCli::registryValue(const QString &key, const QString &name)
{
    // reg query prints "    <name>    <type>    <data>".
    const QString shown
        = runTool({QStringLiteral("reg"), QStringLiteral("query"), key, QStringLiteral("/v"), name});
    for (const QString &line : shown.split(QLatin1Char('\n'))) {
        // Splits on four-space runs and rejoins everything after the type. For example, "Path
        // REG_SZ    C:\a" yields "C:\a", and data that itself holds four spaces comes back whole.
        // The name must match exactly.
        const QStringList parts = line.trimmed().split(QStringLiteral("    "));
        if (parts.size() >= 3 && parts[0] == name)
            return parts.mid(2).join(QStringLiteral("    "));
    }
    return QString();
}

bool WineCli::setRegistryValue(const QString &key, const QString &name, const QString &type,
                               const QString &data)
{
    int status = -1;
    // /f overwrites an existing value without asking.
    runTool({QStringLiteral("reg"), QStringLiteral("add"), key, QStringLiteral("/v"), name,
             QStringLiteral("/t"), type, QStringLiteral("/d"), data, QStringLiteral("/f")},
            &status);
    return status == 0;
}

WineCli::WineCli(const QProcessEnvironment &environment)
{
    QProcessEnvironment withWine = environment;
    withWine.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
    // Wine turns the Unix arguments into Windows' UTF-16 command line by the
    // locale's character set: UTF-8, so that Chinese paths arrive whole.
    withWine.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    m_process.setProcessEnvironment(withWine);
}

void WineCli::start(const QStringList &arguments)
{
    // A program set by setProgram takes precedence. The working folder is the exe's own folder.
    const QString exe = m_exe.isEmpty() ? qEnvironmentVariable("LOCATOR_WINE_CLI") : m_exe;
    m_process.setWorkingDirectory(QFileInfo(exe).absolutePath());
    m_process.setProgram(kWine);
    m_process.setArguments(QStringList{exe} + arguments);
    m_process.start();
    // On failure, QVERIFY2 records the failure in the running test and returns from start().
    QVERIFY2(m_process.waitForStarted(10000), qPrintable(m_process.errorString()));
}

void WineCli::collect()
{
    // Appending means repeated calls keep the whole stream, not just the latest chunk.
    m_out += QString::fromUtf8(m_process.readAllStandardOutput()).remove(QLatin1Char('\r'));
    m_err += QString::fromUtf8(m_process.readAllStandardError()).remove(QLatin1Char('\r'));
}

bool WineCli::waitForErr(const QString &text, int timeoutMs)
{
    (void)QTest::qWaitFor(
        [&] {
            collect();
            // Stops early when the child exits. The final collect picks up anything written just
            // before exit.
            return m_err.contains(text) || m_process.state() == QProcess::NotRunning;
        },
        timeoutMs);
    collect();
    return m_err.contains(text);
}

void WineCli::killNow()
{
    // Only a running child: a pid of 0 would be this whole process group.
    const qint64 pid = m_process.processId();
    // processId() is 0 once no child is running.
    if (pid > 0)
        ::kill(pid_t(pid), SIGKILL);
}

CliRun WineCli::finish(int timeoutMs)
{
    CliRun run;
    // qWaitFor keeps processing events while waiting.
    run.finished = QTest::qWaitFor([&] { return m_process.state() == QProcess::NotRunning; }, timeoutMs);
    if (!run.finished) {
        // After a kill, exitStatus is a crash, so exitCode below becomes -1.
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    collect();
    run.exitCode = m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    run.out = m_out;
    run.err = m_err;
    return run;
}

CliRun runWineCli(const QProcessEnvironment &environment, const QStringList &arguments, int timeoutMs)
{
    WineCli cli(environment);
    cli.start(arguments);
    return cli.finish(timeoutMs);
}
