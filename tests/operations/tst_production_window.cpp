// The window's production mode on the ledger, through the real window and a
// simulated locator: the ledger dialog, the reservation before the frame,
// MMSIs given before, the read-back and what each unit's row says.
#include "DataFolderScope.h"
#include "ExampleRecord.h"
#include "MainWindow.h"
#include "MessageBoxCloser.h"

#include "ConfigFrame.h"
#include "DefaultLedger.h"
#include "Ledger.h"
#include "PortSource.h"
#include "SimulatedLocator.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSysInfo>
#include <QtTest>

#include <memory>

namespace {

// Exact bytes the window must send twice per write, first and again at the start of the read-back.
// Requests are compared to it byte for byte, so a change in how this request is encoded has to be
// matched here.
const QByteArray kVerify = QByteArray::fromHex("59014206303030303030");
const QByteArray kRead = QByteArray::fromHex("5140");

// Builds a location at defaultLedgerPath() and creates its folder first. The error text from
// makeLedgerFolder is dropped, so a failure only shows up later, when a caller's open() does not
// succeed.
LedgerLocation defaultLedger()
{
    LedgerLocation where;
    where.path = defaultLedgerPath();
    QString unused;
    makeLedgerFolder(where.path, &unused);
    return where;
}

// Reads every unit row through a fresh Ledger under the station name "check". If the ledger does
// not open, the list comes back empty, so an empty result can mean either no rows or an unusable
// ledger; the size checks in the tests catch both.
QList<LedgerUnit> rows()
{
    Ledger ledger(QStringLiteral("check"));
    QList<LedgerUnit> all;
    if (ledger.open(defaultLedger()).ok())
        (void)ledger.units(&all);
    return all;
}

// A row as another station (or an earlier run) left it.
void seedRow(quint32 mmsi, const QString &station, const QString &status, const ConfigRecord &record)
{
    // The ledger is opened under the given station, so the seeded row carries that station, as the
    // refusal text "by station east" expects.
    Ledger ledger(station);
    QVERIFY(ledger.open(defaultLedger()).ok());
    LedgerUnit unused;
    // The row keeps the record's name and its encoded bytes as hex, which are the same bytes
    // recordBytes gives for the record; the middle field is left empty.
    const UnitContent content{record.name, QString(), QString::fromLatin1(recordBytes(record).toHex())};
    // The row is reserved at port COM3, which reappears in the expected refusal text. The value 80
    // is passed as it stands.
    QVERIFY(ledger.reserveGiven(mmsi, QStringLiteral("COM3"), 80, content, &unused).ok());
    // A row asked for as reserved is left that way, which is how a write cut off before its record
    // is staged. Any other status is settled onto the row.
    if (status != UnitStatus::kReserved)
        QVERIFY(ledger.settle(mmsi, status).ok());
}

// For example, 412000005 gives a record whose name is also "412000005", so rows seeded from it
// match what the window writes for that MMSI.
ConfigRecord programmedAs(quint32 mmsi)
{
    ConfigRecord r = exampleRecord();
    r.mmsi = mmsi;
    r.name = QString::number(mmsi);
    return r;
}

} // namespace

// init() gives each slot a fresh data folder, simulated locator and main window. The window finds
// the locator only through the port lister, so the simulator's device path is the one port it can
// see.
class TestProductionWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void switchingOnShowsTheLedgerAndItsNextMmsi();
    void writeReservesThenReadsBackAndRecords();
    void anMmsiGivenBeforeIsRefused_data();
    void anMmsiGivenBeforeIsRefused();
    void aFailedUnitIsRecordedAndNotAdvanced_data();
    void aFailedUnitIsRecordedAndNotAdvanced();
    void aLedgerThatCannotBeOpenedSendsNothing();
    void anInterruptedWriteIsRecognised();

private:
    // Looks widgets up by object name in the current window. Tests replace window partway through,
    // so later lookups go to the newest one; the result is null if no child has that name.
    template <typename T>
    T *child(const char *name) const
    {
        return window->findChild<T *>(QLatin1String(name));
    }
    QLineEdit *edit(const char *name) const { return child<QLineEdit>(name); }
    void startProduction(quint32 mmsi);
    // Tests build a MessageBoxCloser before calling this, so the result box raised during the
    // click is recorded and closed rather than waiting for a user.
    void write() { child<QPushButton>("pushButton_2")->click(); }

    // cleanup() resets these in reverse order: the window before the simulator it talks to, and
    // the data folder last.
    std::unique_ptr<DataFolderScope> dataFolder;
    std::unique_ptr<SimulatedLocator> sim;
    std::unique_ptr<MainWindow> window;
};

void TestProductionWindow::init()
{
    dataFolder = std::make_unique<DataFolderScope>();
    sim = std::make_unique<SimulatedLocator>();
    // If the simulator cannot start, QVERIFY returns from init and the test fails before any
    // window is built.
    QVERIFY(sim->start());
    sim->setRecord(exampleRecord());
    const QString path = sim->devicePath();
    // The lister captures the path by value, so it stays valid until cleanup() clears it.
    setPortLister([path] { return QStringList{path}; });
    window = std::make_unique<MainWindow>();
    window->show();
}

void TestProductionWindow::cleanup()
{
    // The window goes first, so it is gone before its port lister is cleared and the simulator is
    // destroyed.
    window.reset();
    setPortLister({});
    sim.reset();
    dataFolder.reset();
}

// Production mode on without the dialog (the ledger remembered), at this MMSI.
void TestProductionWindow::startProduction(quint32 mmsi)
{
    child<QCheckBox>("checkBox")->setChecked(true);
    // The MMSI is typed after the box is ticked, so it overrides any next free MMSI the window may
    // fill in when production mode comes on.
    edit("lineEdit")->setText(QString::number(mmsi));
}

void TestProductionWindow::switchingOnShowsTheLedgerAndItsNextMmsi()
{
    // A row at 412000005 from another station makes the ledger's next free MMSI 412000006, which
    // the dialog and both fields must then show.
    seedRow(412000005, QStringLiteral("east"), UnitStatus::kOk, programmedAs(412000005));
    QString nextShown, stationHint;
    // The dialog is modal, so click() below blocks inside its event loop. This zero-delay timer
    // runs in that loop: it names the station, accepts, and reads the label while the dialog
    // object still exists.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->findChild<QLineEdit *>(QStringLiteral("stationEdit"))->setText(QStringLiteral("line 2"));
        dialog->accept();
        nextShown = dialog->findChild<QLabel *>(QStringLiteral("nextFreeLabel"))->text();
    });
    child<QCheckBox>("checkBox")->click();
    QVERIFY(child<QCheckBox>("checkBox")->isChecked());
    QCOMPARE(nextShown, QStringLiteral("412000006"));
    // The line goes on where the ledger stands, and the name follows.
    QCOMPARE(edit("lineEdit")->text(), QStringLiteral("412000006"));
    QCOMPARE(edit("lineEdit_2")->text(), QStringLiteral("412000006"));

    // Remembered: the next start writes under the station chosen.
    window = std::make_unique<MainWindow>();
    window->show();
    startProduction(412000006);
    MessageBoxCloser closer;
    write();
    QCOMPARE(closer.boxes.size(), 1);
    // The last row is the unit just written, and it carries the station typed in the dialog
    // instead of this machine's host name.
    QCOMPARE(rows().last().station, QStringLiteral("line 2"));

    // Cancel leaves production mode off.
    QTimer::singleShot(0, [] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    // The box is unticked without the click path first, so the click below is a switch-on, the
    // path that raises the dialog.
    child<QCheckBox>("checkBox")->setChecked(false);
    child<QCheckBox>("checkBox")->click();
    QVERIFY(!child<QCheckBox>("checkBox")->isChecked());
}

void TestProductionWindow::writeReservesThenReadsBackAndRecords()
{
    startProduction(412000001);
    // The closer's callback runs while the result box is up, so these two values capture the
    // ledger as it stood at that moment.
    int rowsAtBox = -1;
    QString statusAtBox;
    MessageBoxCloser closer([&] {
        const QList<LedgerUnit> now = rows();
        rowsAtBox = now.size();
        statusAtBox = now.isEmpty() ? QString() : now.last().status;
    });
    write();

    QCOMPARE(closer.boxes.size(), 1);
    QCOMPARE(closer.boxes[0].title, QStringLiteral("Success"));
    QCOMPARE(closer.boxes[0].text, QStringLiteral("Write the data successfully!"));
    QCOMPARE(rowsAtBox, 1);
    QCOMPARE(statusAtBox, UnitStatus::kOk); // recorded before success is shown
    const QList<LedgerUnit> all = rows();
    QCOMPARE(all[0].mmsi, qint64(412000001));
    // With no station chosen, the row records this machine's host name as the station and the
    // simulator's device path as the port.
    QCOMPARE(all[0].station, QSysInfo::machineHostName());
    QCOMPARE(all[0].port, sim->devicePath());
    QCOMPARE(all[0].name, QStringLiteral("412000001"));
    QCOMPARE(sim->record().mmsi, 412000001u);
    // Password, read, frame, then the read-back.
    const QList<QByteArray> requests = sim->requests();
    // Five requests: two before the frame, the frame itself, then the same two again to read the
    // unit back.
    QCOMPARE(requests.size(), 5);
    QCOMPARE(requests[0], kVerify);
    QCOMPARE(requests[1], kRead);
    // Only the frame's leading bytes are checked, because its body depends on the record being
    // written.
    QVERIFY(requests[2].startsWith("\x55\x40"));
    QCOMPARE(requests[3], kVerify);
    QCOMPARE(requests[4], kRead);
    // After a confirmed write the field moves on by one and the progress bar ends full.
    QCOMPARE(edit("lineEdit")->text(), QStringLiteral("412000002"));
    QCOMPARE(child<QProgressBar>("progressBar")->value(), 100);
}

void TestProductionWindow::anMmsiGivenBeforeIsRefused_data()
{
    // givenBy picks who held 412000001 first: a seeded row from station east, or a write by this
    // window before it was rebuilt. text is the expected refusal with %1 standing for the time it
    // was given.
    QTest::addColumn<QString>("givenBy");
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("text");
    QTest::newRow("another station") << "station" << false
                                     << "MMSI 412000001 was already given on %1 by station east (port COM3). "
                                        "Nothing was written.\nThe next free MMSI is 412000002.";
    QTest::newRow("another station, in Chinese")
        << "station" << true
        << "MMSI 412000001 已于 %1 由工位 east（端口 COM3）分配过，本次未写"
           "入。\n下一个可用的 MMSI：412000002";
    // This row has no fixed text, since the station and port then come from this machine and the
    // simulator; only parts of the message are checked.
    QTest::newRow("this window before a restart") << "window" << false << "";
}

void TestProductionWindow::anMmsiGivenBeforeIsRefused()
{
    QFETCH(QString, givenBy);
    QFETCH(bool, chinese);
    QFETCH(QString, text);
    if (givenBy == QLatin1String("station")) {
        seedRow(412000001, QStringLiteral("east"), UnitStatus::kOk, programmedAs(412000001));
    } else {
        startProduction(412000001);
        MessageBoxCloser first;
        write();
        QCOMPARE(first.boxes.size(), 1);
        window = std::make_unique<MainWindow>(); // the window restarted: the field starts over
        window->show();
        sim->setRecord(exampleRecord()); // the next unit
    }
    // Clearing the log leaves only what the refused attempt sends, which must be nothing.
    sim->clearLog();
    if (chinese)
        child<QPushButton>("pushButton_3")->click();
    startProduction(412000001);
    MessageBoxCloser closer;
    write();

    QCOMPARE(closer.boxes.size(), 1);
    QCOMPARE(closer.boxes[0].title, chinese ? QStringLiteral("失败") : QStringLiteral("Fail"));
    if (!text.isEmpty()) {
        // The ledger stores the time as an ISO string with milliseconds, while the box shows it in
        // local time to the second, so the expected text is rebuilt the same way from the stored
        // row.
        const QDateTime given = QDateTime::fromString(rows().first().time, Qt::ISODateWithMs).toLocalTime();
        QCOMPARE(closer.boxes[0].text, text.arg(given.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    } else {
        QVERIFY2(closer.boxes[0].text.contains("412000001 was already given")
                     && closer.boxes[0].text.contains("The next free MMSI is 412000002."),
                 qPrintable(closer.boxes[0].text));
    }
    QVERIFY(sim->requests().isEmpty()); // nothing sent at all
    // No new row and an unchanged field: the refused MMSI stays in the field for the operator to
    // change.
    QCOMPARE(rows().size(), 1);
    QCOMPARE(edit("lineEdit")->text(), QStringLiteral("412000001"));
}

void TestProductionWindow::aFailedUnitIsRecordedAndNotAdvanced_data()
{
    // fault selects how the simulator misbehaves, status is what the reserved row must end as, and
    // text is the start of the box text.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("text");
    QTest::newRow("read back different") << "corrupt" << UnitStatus::kMismatch
                                         << "The locator did not store the data (read back different: mmsi)";
    QTest::newRow("frame not confirmed") << "silent-frame" << UnitStatus::kUnconfirmed
                                         << "Failed to write data!\nThe locator did not confirm the data.";
    QTest::newRow("no read-back") << "silent-after-frame" << UnitStatus::kUnverified
                                  << "The data was written, but could not be read back";
}

void TestProductionWindow::aFailedUnitIsRecordedAndNotAdvanced()
{
    QFETCH(QString, fault);
    QFETCH(QString, status);
    QFETCH(QString, text);
    SimFaults faults;
    // Only the corrupt case sets a fault up front; the two silent cases are switched on by the
    // request handler below.
    faults.corruptStore = fault == QLatin1String("corrupt");
    sim->setFaults(faults);
    // Silent from the frame on, or from the request after it.
    connect(sim.get(), &SimulatedLocator::requestReceived, sim.get(), [&](const QByteArray &request) {
        // Checked on each incoming request. silent-frame goes quiet when the frame arrives;
        // silent-after-frame goes quiet on the first non-frame request after a write has been
        // stored, which is the read-back.
        const bool frame = request.startsWith("\x55\x40");
        if ((fault == QLatin1String("silent-frame") && frame)
            || (fault == QLatin1String("silent-after-frame") && !frame && sim->writesStored() > 0)) {
            SimFaults silent;
            silent.silent = true;
            sim->setFaults(silent);
        }
    });
    startProduction(412000001);
    MessageBoxCloser closer;
    write();

    QCOMPARE(closer.boxes.size(), 1);
    QCOMPARE(closer.boxes[0].title, QStringLiteral("Fail"));
    QVERIFY2(closer.boxes[0].text.startsWith(text), qPrintable(closer.boxes[0].text));
    const QList<LedgerUnit> all = rows();
    // There is a single row, the reserved one, and it now carries the failure status rather than
    // being removed.
    QCOMPARE(all.size(), 1);
    QCOMPARE(all[0].mmsi, qint64(412000001));
    QCOMPARE(all[0].status, status);
    QCOMPARE(edit("lineEdit")->text(), QStringLiteral("412000001"));
    QVERIFY(child<QProgressBar>("progressBar")->value() < 100);

    // The MMSI that went out is never offered again.
    sim->setFaults(SimFaults());
    sim->setRecord(exampleRecord());
    write();
    QCOMPARE(closer.boxes.size(), 2);
    QVERIFY2(closer.boxes[1].text.contains("The next free MMSI is 412000002."),
             qPrintable(closer.boxes[1].text));
}

void TestProductionWindow::aLedgerThatCannotBeOpenedSendsNothing()
{
    QTemporaryDir dir;
    // A plain file stands where a folder would need to be, so the ledger path built on it below
    // cannot be used.
    QFile blocker(dir.filePath(QStringLiteral("not-a-folder")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The window is pointed at that path directly, with an empty second argument, so no dialog is
    // involved.
    window->useLedger(
        ProductionLedgerChoice::fromText(blocker.fileName() + QStringLiteral("/ledger.sqlite"), QString()));
    startProduction(412000001);
    MessageBoxCloser closer;
    write();

    QCOMPARE(closer.boxes.size(), 1);
    QCOMPARE(closer.boxes[0].title, QStringLiteral("Fail"));
    QVERIFY2(closer.boxes[0].text.startsWith("The production ledger cannot be used, so nothing was written:"),
             qPrintable(closer.boxes[0].text));
    // No request, an empty bar and an enabled write button: the attempt stops before the locator
    // is touched and leaves the window ready to try again.
    QVERIFY(sim->requests().isEmpty());
    QCOMPARE(child<QProgressBar>("progressBar")->value(), 0);
    QVERIFY(child<QPushButton>("pushButton_2")->isEnabled());
}

// Killed between the frame and its record: the next start finds the unit
// holding the reserved MMSI and records it, without writing it again.
void TestProductionWindow::anInterruptedWriteIsRecognised()
{
    const ConfigRecord onUnit = programmedAs(412000001);
    // The locator already holds the record reserved on this host under 412000001, while the field
    // says 412000002, the next number after it.
    seedRow(412000001, QSysInfo::machineHostName(), UnitStatus::kReserved, onUnit);
    sim->setRecord(onUnit);
    startProduction(412000002);
    MessageBoxCloser closer;
    write();

    QCOMPARE(closer.boxes.size(), 1);
    QCOMPARE(closer.boxes[0].title, QStringLiteral("Success"));
    QVERIFY2(
        closer.boxes[0].text.startsWith("This locator holds MMSI 412000001, whose write was interrupted."),
        qPrintable(closer.boxes[0].text));
    const QList<LedgerUnit> all = rows();
    // The reserved row is settled as ok in place, and no second row appears.
    QCOMPARE(all.size(), 1);
    QCOMPARE(all[0].status, UnitStatus::kOk);
    for (const QByteArray &request : sim->requests())
        QVERIFY(!request.startsWith("\x55\x40")); // no frame
    // The field was already at the next number and stays there.
    QCOMPARE(edit("lineEdit")->text(), QStringLiteral("412000002"));
}

QTEST_MAIN(TestProductionWindow)
#include "tst_production_window.moc"
