// The locator's password without putting it on the command line: from a
// file, from the environment, from the terminal without echo; and the
// refusals when it is given twice or cannot be read.
#include "CliHarness.h"

#include "SimulatedLocator.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString kPassword = QStringLiteral("246802");
} // namespace

// Each row of sources runs locator-cli's read command against the one simulated locator, with the
// password given by option, file or environment, and checks the exit code and standard error;
// promptWithoutEcho runs it inside a pseudo-terminal instead.
class TestCliSecrets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sources_data();
    void sources();
    void promptWithoutEcho();

private:
    // Writes content under the temporary folder and returns the path whether or not the file could
    // be opened and written.
    QString writeFile(const QString &name, const QByteArray &content)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
        return path;
    }

    // Started once in initTestCase and shared by every row, so all rows talk to the same locator
    // holding kPassword.
    SimulatedLocator m_sim;
    // Holds the password files written by sources_data; they disappear with the test object.
    QTemporaryDir m_dir;
};

void TestCliSecrets::initTestCase()
{
    QVERIFY(m_sim.start());
    // Rows that expect exit code 0 rely on the locator accepting exactly this password.
    m_sim.setPassword(kPassword);
}

void TestCliSecrets::sources_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("variable"); // LOCATOR_PASSWORD, when not empty
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    // The CRLF ending makes the row pass only if the program strips a Windows line end, not just a
    // newline.
    const QString right = writeFile("right", kPassword.toUtf8() + "\r\n");
    const QString wrong = writeFile("wrong", "111111\n");
    const QString junk = writeFile("junk", "secret words\n");
    QTest::newRow("option, as before") << QStringList{"--password", kPassword} << QString() << 0 << QString();
    QTest::newRow("file (a Windows line end)")
        << QStringList{"--password-file", right} << QString() << 0 << QString();
    QTest::newRow("environment") << QStringList{} << kPassword << 0 << QString();
    // The environment holds a different password, so exit code 0 proves the option was used
    // instead.
    QTest::newRow("option wins over the environment")
        << QStringList{"--password", kPassword} << "111111" << 0 << QString();
    QTest::newRow("wrong password in the file")
        << QStringList{"--password-file", wrong} << QString() << 4 << "refused the password";
    // The expected message names the option; the check at the end of sources proves the file's
    // words are not echoed.
    QTest::newRow("not digits: not repeated")
        << QStringList{"--password-file", junk} << QString() << 2 << "--password-file";
    QTest::newRow("no such file") << QStringList{"--password-file", m_dir.filePath("none")} << QString() << 2
                                  << "cannot read";
    QTest::newRow("two ways at once")
        << QStringList{"--password", kPassword, "--password-file", right} << QString() << 2 << "one way only";
    QTest::newRow("prompt without a terminal")
        << QStringList{"--password-prompt"} << QString() << 2 << "needs a terminal";
}

void TestCliSecrets::sources()
{
    QFETCH(QStringList, options);
    QFETCH(QString, variable);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Removed first so that a LOCATOR_PASSWORD in the runner's own environment cannot reach rows
    // meant to have none.
    environment.remove("LOCATOR_PASSWORD");
    if (!variable.isEmpty())
        environment.insert("LOCATOR_PASSWORD", variable);
    CliProcess cli;
    cli.setEnvironment(environment);
    cli.start(QStringList{"read", "--port", m_sim.devicePath()} + options);
    const CliRun run = cli.finish(30000);
    QVERIFY2(run.exitCode == exitCode, qPrintable(run.err));
    // An empty expected message means only the exit code is checked.
    if (!said.isEmpty())
        QVERIFY2(run.err.contains(said), qPrintable(run.err));
    // No row may repeat the junk file's contents in its error output.
    QVERIFY(!run.err.contains("secret words"));
}

// On a terminal the password is asked for and not shown as it is typed.
void TestCliSecrets::promptWithoutEcho()
{
    // This fails rather than skips, so a machine without script cannot pass this test.
    if (QStandardPaths::findExecutable("script").isEmpty())
        QFAIL("script (util-linux) is needed to give locator-cli a terminal");
    QProcess terminal;
    terminal.setProcessChannelMode(QProcess::MergedChannels);
    // The paths are single-quoted because script -c hands the command line to a shell.
    const QString command = QStringLiteral("'%1' read --port '%2' --password-prompt")
                                .arg(QStringLiteral(LOCATOR_CLI_PATH), m_sim.devicePath());
    // script -q keeps its own banner out of the output, -e returns the child's exit code, and
    // /dev/null discards the typescript.
    terminal.start("script", {"-qec", command, "/dev/null"});
    QVERIFY(terminal.waitForStarted(10000));
    QByteArray seen;
    // The password is written only after the prompt appears, so it reaches the program after it
    // has asked.
    QVERIFY(QTest::qWaitFor(
        [&] {
            seen += terminal.readAll();
            return seen.contains("password:");
        },
        10000));
    terminal.write(kPassword.toUtf8() + "\n");
    QVERIFY(QTest::qWaitFor([&] { return terminal.state() == QProcess::NotRunning; }, 30000));
    seen += terminal.readAll();
    QVERIFY2(terminal.exitCode() == 0, seen.constData());
    // A pseudo-terminal echoes typed input by default, so the password's absence from the merged
    // output shows echo was off.
    QVERIFY2(!seen.contains(kPassword.toUtf8()), seen.constData());
}

QTEST_GUILESS_MAIN(TestCliSecrets)
#include "tst_cli_secrets.moc"
