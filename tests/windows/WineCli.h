#pragma once

#include "CliHarness.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The Windows build of locator-cli under Wine, as a child process of a Linux
// test: LOCATOR_WINE_CLI names the exe (in its unpacked folder, so it finds
// its DLLs and plug-ins there), WINEPREFIX the Wine prefix, whose server the
// caller keeps running. Waiting keeps this process's event loop turning, so
// the simulated locators living here answer the child.
class WineCli
{
public:
    // True when the variables above name an exe and a prefix.
    static bool available();
    // The Unix path a Windows path of the prefix stands for (C:\ or Z:\).
    static QString unixPath(const QString &windowsPath);
    // The Windows name of a Unix path: C:\ inside the prefix's drive_c,
    // Z:\ and the path elsewhere.
    static QString windowsPath(const QString &unixPath);
    // Links a pseudo-terminal into the prefix as COM<number>. Only the
    // registry's serial map lists ports, so this one opens by name only.
    static bool linkComPort(int number, const QString &devicePath);
    static void unlinkComPort(int number);
    // Runs cmd's "echo <text>" in the prefix, e.g. to expand %APPDATA%.
    static QString echo(const QString &text);
    // A value of the prefix's registry, as reg.exe shows it ("" when
    // absent), and setting one (type REG_SZ, REG_EXPAND_SZ ...).
    static QString registryValue(const QString &key, const QString &name);
    static bool setRegistryValue(const QString &key, const QString &name, const QString &type,
                                 const QString &data);

    explicit WineCli(const QProcessEnvironment &environment);
    // Another Windows program than LOCATOR_WINE_CLI (before start()).
    void setProgram(const QString &exe) { m_exe = exe; }
    void start(const QStringList &arguments);
    bool waitForErr(const QString &text, int timeoutMs);
    void killNow(); // SIGKILL to the Windows process: no chance to clean up
    CliRun finish(int timeoutMs);

private:
    void collect();

    QProcess m_process;
    QString m_exe;
    QString m_out;
    QString m_err;
};

CliRun runWineCli(const QProcessEnvironment &environment, const QStringList &arguments,
                  int timeoutMs = 120000);
