// What locator-cli leaves in a Windows console: the characters a user sees,
// read back from the console's screen buffer.
//
// The test opens a console of its own, runs locator-cli.exe (beside the
// test) in it, the way cmd would, and reads the screen buffer with
// ReadConsoleOutputCharacterW. Text that reached the console through the C
// runtime's byte conversion in the wrong code page shows there as mojibake.

#include <QCoreApplication>
#include <QDir>
#include <QtTest>

#include <windows.h>

namespace {

// Runs locator-cli with the arguments in this process's console; returns its
// exit status, or -1 when it could not be started or did not end in time.
int runInConsole(const QString &arguments)
{
    const QString program = QDir::toNativeSeparators(QCoreApplication::applicationDirPath()
                                                     + QStringLiteral("/locator-cli.exe"));
    std::wstring commandLine
        = (QLatin1Char('"') + program + QStringLiteral("\" ") + arguments).toStdWString();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // No handles given: the child writes to the console it inherits.
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return -1;
    DWORD status = DWORD(-1);
    if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return int(status);
}

// Every character of the console's screen buffer, row after row.
QString screenText()
{
    HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    if (screen == INVALID_HANDLE_VALUE)
        return QString();
    CONSOLE_SCREEN_BUFFER_INFO info{};
    QString text;
    if (GetConsoleScreenBufferInfo(screen, &info)) {
        const DWORD size = DWORD(info.dwSize.X) * DWORD(info.dwSize.Y);
        std::wstring cells(size, L' ');
        DWORD read = 0;
        if (ReadConsoleOutputCharacterW(screen, cells.data(), size, COORD{0, 0}, &read))
            text = QString::fromWCharArray(cells.data(), int(read));
    }
    CloseHandle(screen);
    return text;
}

// A fresh, empty console for each row.
bool openFreshConsole()
{
    FreeConsole();
    return AllocConsole();
}

} // namespace

class TestConsoleText : public QObject
{
    Q_OBJECT
private slots:
    void textReachesConsoleIntact_data();
    void textReachesConsoleIntact();
    void cleanupTestCase() { FreeConsole(); }
};

void TestConsoleText::textReachesConsoleIntact_data()
{
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QString>("expected");
    // A port that does not exist: the port layer's Chinese trace, on stderr.
    QTest::newRow("Chinese trace on stderr")
        << QStringLiteral("read --port COM42 --verbose") << QStringLiteral("串口 COM42:打开失败");
    QTest::newRow("version on stdout")
        << QStringLiteral("--version") << QStringLiteral("locator-cli " LOCATOR_VERSION);
}

void TestConsoleText::textReachesConsoleIntact()
{
    QFETCH(QString, arguments);
    QFETCH(QString, expected);
    QVERIFY(openFreshConsole());
    QVERIFY(runInConsole(arguments) >= 0);
    const QString screen = screenText();
    QVERIFY2(screen.contains(expected),
             qPrintable(QStringLiteral("the console shows: ") + screen.simplified()));
}

QTEST_GUILESS_MAIN(TestConsoleText)
#include "tst_console_text.moc"
