// Read, Write and the password operations through the real window, against a
// simulated locator on a pseudo-terminal: real QSerialPort, real bytes.
#include "DataFolderScope.h"
#include "ExampleRecord.h"
#include "FormProbe.h"
#include "HangCeiling.h"
#include "MainWindow.h"
#include "MessageBoxCloser.h"
#include "SimPorts.h"

#include "ConfigFrame.h"
#include "ConfigRecord.h"
#include "PortSource.h"
#include "SimulatedLocator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QPushButton>
#include <QSerialPort>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Every field at its largest value.
ConfigRecord extremeRecord()
{
    // Gives a record whose fields all differ from exampleRecord's, so the write case of
    // laterRequestGoesToTheUnitThatAnswered can tell from sim->record() which of the two records
    // reached the locator.
    ConfigRecord r;
    r.txTimer = 20;
    r.mmsi = 999999999;
    r.name = QStringLiteral("ABCDEFGHIJ0123456789");
    r.vendorMode = 15;
    r.vendorNum = 1048575;
    r.vendorId = QStringLiteral("ZZZ");
    r.shipAndCargo = 255;
    r.callSign = QStringLiteral("ZZ99999");
    r.dimA = 511;
    r.dimB = 511;
    r.dimC = 63;
    r.dimD = 63;
    return r;
}

// Short texts that travel padded, the first interval, zero distances.
ConfigRecord shortRecord()
{
    // Fields not set here keep ConfigRecord's defaults, so the distances travel at whatever those
    // defaults are; the read-then-write row named "zero distances" relies on that.
    ConfigRecord r;
    r.txTimer = 1;
    r.mmsi = 0;
    r.name = QStringLiteral("A");
    r.vendorMode = 7;
    r.vendorNum = 5;
    r.vendorId = QStringLiteral("Z");
    r.shipAndCargo = 0;
    r.callSign = QStringLiteral("A1");
    return r;
}

// Gives the exact request Write must send for exampleRecord: the hex bytes followed by 22 bytes of
// 0xFF. writeSendsTheFrame compares it byte for byte with the last request the locator received.
QByteArray exampleFrame()
{
    return QByteArray::fromHex("5540064EE593184E45542030312020202020202020202020202020"
                               "640000831000"
                               "1E"
                               "353DCBF12300"
                               "00A0A083")
        + QByteArray(22, char(0xFF));
}

// Records every change of the enabled state of the operation controls.
class ControlWatch : public QObject
{
public:
    // Each name in kOperationControls must name a child of window, because the result of findChild
    // is used without a check. Only these controls are watched, so enabled changes elsewhere in
    // the window are not recorded.
    explicit ControlWatch(QWidget *window)
    {
        for (const char *name : kOperationControls) {
            QWidget *control = window->findChild<QWidget *>(QLatin1String(name));
            control->installEventFilter(this);
        }
    }
    // Holds entries such as "pushButton off" in the order the events arrive. The tests compare the
    // whole list, so both the order and the count of changes matter.
    QStringList changes;

protected:
    // EnabledChange arrives once the state has changed, so isEnabled() already gives the new
    // state. Returning false lets every event go on to the control unchanged.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::EnabledChange) {
            const bool enabled = static_cast<QWidget *>(watched)->isEnabled();
            changes << watched->objectName() + (enabled ? QStringLiteral(" on") : QStringLiteral(" off"));
        }
        return false;
    }
};

// Counts the paints of one window's widgets, and whether the group box of
// the form was painted while locked.
class PaintWatch : public QObject
{
public:
    // Installs the filter on the application, so it sees the events of every object. Only paints
    // of widgets whose top-level window is the watched window are counted.
    explicit PaintWatch(QWidget *window)
        : m_window(window)
        , m_group(window->findChild<QWidget *>(QStringLiteral("groupBox")))
    {
        qApp->installEventFilter(this);
    }
    // Removes the application-wide filter. Without this, the application would go on calling a
    // destroyed stack object.
    ~PaintWatch() override { qApp->removeEventFilter(this); }
    // Counts every matching paint from construction on, including paints of child widgets.
    int paints = 0;
    // Once set, this stays true. It records that the disabled group box reached the screen at
    // least once.
    bool lockedPainted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window() == m_window) {
            ++paints;
            // The group box counts as locked while it is disabled, which is how the operations
            // show a running exchange.
            if (watched == m_group && !m_group->isEnabled())
                lockedPainted = true;
        }
        return false;
    }

private:
    QWidget *m_window;
    QWidget *m_group;
};

} // namespace

// QTest::addColumn<ConfigRecord> and QFETCH need ConfigRecord registered as a metatype.
Q_DECLARE_METATYPE(ConfigRecord)

class TestOperations : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readFillsFormAfterSuccessBox();
    void writeSendsTheFrame();
    void readThenWriteSendsRecordBack_data();
    void readThenWriteSendsRecordBack();
    void controlsLockAndUnlockInOrder();
    void windowPaintsWhileTheLineIsIdle_data();
    void windowPaintsWhileTheLineIsIdle();
    void failuresLeaveFormUnchanged_data();
    void failuresLeaveFormUnchanged();
    void unexpectedStatus_data();
    void unexpectedStatus();
    void laterRequestGoesToTheUnitThatAnswered_data();
    void laterRequestGoesToTheUnitThatAnswered();
    void productionModeAdvancesMmsi();
    void lastMmsiIsWrittenOnce_data();
    void lastMmsiIsWrittenOnce();
    void refusedBeforeAnythingIsSent_data();
    void refusedBeforeAnythingIsSent();
    void passwordChanges_data();
    void passwordChanges();
    void passwordsNeverTraced();
    void closeDuringWaitCutsItShort_data();
    void closeDuringWaitCutsItShort();
    void closeWhileSuccessBoxIsOpen();
    void programEndsOnceExchangeStops_data();
    void programEndsOnceExchangeStops();

private:
    template <typename T>
    T *child(const char *name) const
    {
        return window->findChild<T *>(QLatin1String(name));
    }
    QLineEdit *edit(const char *name) const { return child<QLineEdit>(name); }
    // After this click the boxes come in Chinese. The data rows flagged chinese expect those
    // titles and texts.
    void setChinese() { child<QPushButton>("pushButton_3")->click(); }
    // Every operation name other than read, write and clear presses the password-set button.
    void press(const QString &operation);
    void showInForm(const ConfigRecord &record);
    QStringList formState() const;
    void verifyControlsEnabled() const;

    // Reset between tests, so production-mode MMSIs recorded by one test never affect the next.
    std::unique_ptr<DataFolderScope> dataFolder; // production mode's ledger, fresh for each test
    // Each test gets its own locator on its own pseudo-terminal.
    std::unique_ptr<SimulatedLocator> sim;
    std::unique_ptr<MainWindow> window;
};

// The order of these steps matters: the port lister must point at the new locator's device before
// the window is built, so the window only ever finds that one port.
void TestOperations::init()
{
    dataFolder = std::make_unique<DataFolderScope>();
    sim = std::make_unique<SimulatedLocator>();
    QVERIFY(sim->start());
    const QString path = sim->devicePath();
    // Replaces the real port listing with a list holding only the simulated device.
    setPortLister([path] { return QStringList{path}; });
    window = std::make_unique<MainWindow>();
    window->show();
}

// Tears down in the reverse order of init. The window goes first, while the lister and the locator
// it uses still exist. The lister is then reset before the locator it names is destroyed.
void TestOperations::cleanup()
{
    window.reset();
    setPortLister({});
    sim.reset();
    dataFolder.reset();
}

void TestOperations::press(const QString &operation)
{
    // Maps operation names to buttons. "set", and any unknown name, press pushButton_4.
    const char *button = operation == QLatin1String("read") ? "pushButton"
        : operation == QLatin1String("write")               ? "pushButton_2"
        : operation == QLatin1String("clear")               ? "pushButton_5"
                                                            : "pushButton_4";
    child<QPushButton>(button)->click();
}

void TestOperations::showInForm(const ConfigRecord &r) { showRecordInWindow(window.get(), r); }

QStringList TestOperations::formState() const { return ::formState(window.get()); }

// A failing QVERIFY2 returns only from this helper. The test is still marked failed, and the
// message is the name of the first disabled control.
void TestOperations::verifyControlsEnabled() const
{
    for (const char *name : kOperationControls)
        QVERIFY2(child<QWidget>(name)->isEnabled(), name);
}

// Reads exampleRecord back through the window. The typed password must match the one the locator
// holds, or the read would stop at the password check.
void TestOperations::readFillsFormAfterSuccessBox()
{
    sim->setPassword(QStringLiteral("123456"));
    sim->setRecord(exampleRecord());
    edit("lineEdit_15")->setText(QStringLiteral("123456"));
    // Production mode on: Read must switch it off before the name arrives.
    child<QCheckBox>("checkBox")->setChecked(true);
    const QStringList before = formState();

    // The closer runs this while the success box is open, so atBox and progressAtBox capture the
    // window as it was during the box.
    QStringList atBox;
    int progressAtBox = -1;
    MessageBoxCloser closer([&] {
        atBox = formState();
        progressAtBox = child<QProgressBar>("progressBar")->value();
    });
    // The spy starts just before the click, so it sees only this read: 50 once the password is
    // accepted, then 100.
    QSignalSpy progress(child<QProgressBar>("progressBar"), &QProgressBar::valueChanged);
    press(QStringLiteral("read"));

    QCOMPARE(closer.boxes.size(), 1);
    QCOMPARE(closer.boxes[0].title, QStringLiteral("Success"));
    QCOMPARE(closer.boxes[0].text, QStringLiteral("Read the data successfully!"));
    QCOMPARE(atBox, before); // the form changes only after the box is closed
    QCOMPARE(progressAtBox, 100);
    QCOMPARE(progress.size(), 2);
    QCOMPARE(progress[0][0].toInt(), 50);
    QCOMPARE(progress[1][0].toInt(), 100);

    // These are the values of exampleRecord as the form shows them. Combo boxes are checked by
    // index and text fields by text.
    QCOMPARE(child<QComboBox>("comboBox")->currentIndex(), 5);
    QCOMPARE(edit("lineEdit")->text(), QStringLiteral("412345678"));
    QCOMPARE(edit("lineEdit_2")->text(), QStringLiteral("NET 01"));
    QCOMPARE(child<QComboBox>("comboBox_2")->currentIndex(), 30);
    QCOMPARE(edit("lineEdit_3")->text(), QStringLiteral("BO12345"));
    QCOMPARE(edit("lineEdit_8")->text(), QStringLiteral("ABC"));
    QCOMPARE(child<QComboBox>("comboBox_3")->currentIndex(), 0);
    QCOMPARE(edit("lineEdit_9")->text(), QStringLiteral("100"));
    QCOMPARE(edit("lineEdit_4")->text(), QStringLiteral("5"));
    QCOMPARE(edit("lineEdit_5")->text(), QStringLiteral("10"));
    QCOMPARE(edit("lineEdit_6")->text(), QStringLiteral("2"));
    QCOMPARE(edit("lineEdit_7")->text(), QStringLiteral("3"));
    QCOMPARE(edit("lineEdit_10")->text(), QStringLiteral("15"));
    QCOMPARE(edit("lineEdit_11")->text(), QStringLiteral("5"));
    // Reading switches production mode off, which enables the name field again.
    QVERIFY(!child<QCheckBox>("checkBox")->isChecked());
    QVERIFY(edit("lineEdit_2")->isEnabled());
    QCOMPARE(child<QProgressBar>("progressBar")->value(), 100);
    verifyControlsEnabled();

    // Exactly two requests are expected, the password request (0x59) and then the record request
    // (0x51). A re-send or an extra command would change the count.
    const QList<QByteArray> requests = sim->requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests[0], QByteArray::fromHex("59014206313233343536"));
    QCOMPARE(requests[1], QByteArray::fromHex("5140"));
    // The window must have closed the port once the operation ended.
    QVERIFY(portIsFree(sim->devicePath()));
}

// Writes exampleRecord with an empty password field. The locator accepts it because its own
// password is empty.
void TestOperations::writeSendsTheFrame()
{
    sim->setPassword(QString()); // no password: the empty field is accepted
    showInForm(exampleRecord());
    child<QGroupBox>("groupBox_2")->setChecked(false); // its fields are written all the same
    MessageBoxCloser closer;
    QSignalSpy progress(child<QProgressBar>("progressBar"), &QProgressBar::valueChanged);
    press(QStringLiteral("write"));

    QCOMPARE(closer.boxes.size(), 1);
    QCOMPARE(closer.boxes[0].title, QStringLiteral("Success"));
    QCOMPARE(closer.boxes[0].text, QStringLiteral("Write the data successfully!"));
    const QList<QByteArray> requests = sim->requests();
    QCOMPARE(requests.size(), 2);
    // This password request differs from the one in the read test, because an empty field still
    // yields a fixed password request.
    QCOMPARE(requests[0], QByteArray::fromHex("59014206303030303030"));
    QCOMPARE(requests[1], exampleFrame());
    // The locator decodes the frame back into exactly the record that was shown in the form.
    QCOMPARE(sim->record(), exampleRecord());
    QCOMPARE(progress.size(), 2);
    QCOMPARE(progress[1][0].toInt(), 100);
    QCOMPARE(edit("lineEdit")->text(), QStringLiteral("412345678")); // not in production mode
    verifyControlsEnabled();
    QVERIFY(portIsFree(sim->devicePath()));
}

void TestOperations::readThenWriteSendsRecordBack_data()
{
    QTest::addColumn<ConfigRecord>("record");
    QTest::newRow("the example record") << exampleRecord();
    QTest::newRow("every field at its largest value") << extremeRecord();
    QTest::newRow("short texts, first interval, zero distances") << shortRecord();
}

// Reads a record into the form and writes it straight back. The record bytes inside the write
// frame must equal what the locator stored, so a round trip through the form loses nothing.
void TestOperations::readThenWriteSendsRecordBack()
{
    QFETCH(ConfigRecord, record);
    sim->setRecord(record);
    const QByteArray stored = sim->storedRecordBytes();
    MessageBoxCloser closer;
    press(QStringLiteral("read"));
    press(QStringLiteral("write"));

    QCOMPARE(closer.boxes.size(), 2);
    QCOMPARE(closer.boxes[1].text, QStringLiteral("Write the data successfully!"));
    const QByteArray frame = sim->requests().last();
    // A frame of any other length fails here, before the slice below is compared.
    QCOMPARE(frame.size(), 66);
    // Bytes 2 to 43 of the frame are compared as spaced hex, so a mismatch prints a readable
    // byte-by-byte difference.
    QCOMPARE(frame.mid(2, 42).toHex(' '), stored.toHex(' '));
    // The write must leave the stored bytes exactly as they were before the read.
    QCOMPARE(sim->storedRecordBytes(), stored);
}

// The expected order is every control off, in kOperationControls order, then every control on in
// the same order. Any other order, repeat or missing change fails the comparison.
void TestOperations::controlsLockAndUnlockInOrder()
{
    MessageBoxCloser closer;
    ControlWatch watch(window.get());
    press(QStringLiteral("read"));

    QStringList expected;
    for (const char *state : {" off", " on"}) {
        for (const char *name : kOperationControls)
            expected << QLatin1String(name) + QLatin1String(state);
    }
    QCOMPARE(watch.changes, expected);
}

void TestOperations::windowPaintsWhileTheLineIsIdle_data()
{
    // With silent set, the locator never answers, so Read gives up after its re-sends and shows
    // the not-found box.
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QString>("box");
    QTest::newRow("a locator that answers") << false << QStringLiteral("Read the data successfully!");
    QTest::newRow("a silent locator (three waits of 1 s)")
        << true << QStringLiteral("Can not find Dor ozavavi!");
}

// The window paints nothing between the click and the request (painting the
// form takes milliseconds, which the exchange would wait for), yet the locked
// controls are on screen during the first wait, also while nobody answers.
void TestOperations::windowPaintsWhileTheLineIsIdle()
{
    // Waits until the window is visible, then processes pending events. This flushes the first
    // paints before PaintWatch starts counting.
    QFETCH(bool, silent);
    QFETCH(QString, box);
    SimFaults faults;
    faults.silent = silent;
    sim->setFaults(faults);
    QTRY_VERIFY(window->isVisible());
    QCoreApplication::processEvents();

    PaintWatch paints(window.get());
    int paintsBeforeRequest = -1;
    bool lockedPaintedAtLastRequest = false;
    // paintsBeforeRequest is taken only at the first request, because of the < 0 guard.
    // lockedPaintedAtLastRequest is overwritten at every request, so it ends with the value at the
    // last one.
    connect(sim.get(), &SimulatedLocator::requestReceived, this, [&] {
        if (paintsBeforeRequest < 0)
            paintsBeforeRequest = paints.paints;
        lockedPaintedAtLastRequest = paints.lockedPainted;
    });
    MessageBoxCloser closer;
    press(QStringLiteral("read"));

    QCOMPARE(closer.boxes.size(), 1);
    QCOMPARE(closer.boxes.first().text, box);
    // A silent locator gets the command plus two re-sends, so 3 requests. An answering one gets 2:
    // the password request and the read.
    QCOMPARE(sim->requests().size(), silent ? 3 : 2);
    // Zero means no paint came between the click and the first request.
    QCOMPARE(paintsBeforeRequest, 0);
    // Painted during the first wait: before the read, or before the re-send.
    QVERIFY(lockedPaintedAtLastRequest);
    verifyControlsEnabled();
}

// Needed for the SimFaults column and QFETCH in failuresLeaveFormUnchanged.
Q_DECLARE_METATYPE(SimFaults)

namespace {
// NoPort empties the port list. SilentAfterPassword answers the password request and then goes
// silent. Answering leaves the port list and the faults as given.
enum Setup { Answering, NoPort, SilentAfterPassword };
}
Q_DECLARE_METATYPE(Setup)

void TestOperations::failuresLeaveFormUnchanged_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<SimFaults>("faults");
    QTest::addColumn<QString>("typed"); // the password typed for the operation
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("progress");

    // Each of these fault sets differs from none in a single field: silent, wrong first byte, or
    // the read reply truncated to 20 bytes.
    const SimFaults none;
    SimFaults silent;
    silent.silent = true;
    SimFaults wrongByte;
    wrongByte.wrongFirstByte = true;
    SimFaults cutShort;
    cutShort.truncateReadTo = 20;
    // right matches the password the test gives the locator and wrong does not. Most failure rows
    // type right, so the failure comes from the setup or the faults instead.
    const QString right = QStringLiteral("246810");
    const QString wrong = QStringLiteral("135790");

    QTest::newRow("read: wrong password") << "read" << Answering << none << wrong << false << "Fail"
                                          << "Error Password!" << 0;
    QTest::newRow("read: wrong password, Chinese") << "read" << Answering << none << wrong << true << "失败"
                                                   << "密码错误！" << 0;
    QTest::newRow("write: wrong password, nothing written")
        << "write" << Answering << none << wrong << false << "Fail"
        << "Error Password!" << 0;
    QTest::newRow("write: wrong password, Chinese") << "write" << Answering << none << wrong << true << "失败"
                                                    << "密码错误！" << 0;
    QTest::newRow("read: no serial port at all") << "read" << NoPort << none << right << false << "Fail"
                                                 << "Can not find Dor ozavavi!" << 0;
    QTest::newRow("write: no serial port, Chinese") << "write" << NoPort << none << right << true << "失败"
                                                    << "找不到设备！" << 0;
    QTest::newRow("clear: no serial port") << "clear" << NoPort << none << right << false << "Fail"
                                           << "Can not find Dor ozavavi!" << 0;
    QTest::newRow("set: no serial port, Chinese") << "set" << NoPort << none << right << true << "失败"
                                                  << "找不到设备！" << 0;
    QTest::newRow("read: silent locator, asked three times")
        << "read" << Answering << silent << right << false << "Fail"
        << "Can not find Dor ozavavi!" << 0;
    QTest::newRow("write: locator answers with the wrong code")
        << "write" << Answering << wrongByte << right << false << "Fail"
        << "Can not find Dor ozavavi!" << 0;
    // A progress of 50 shows that the password step succeeded and the data step then failed.
    QTest::newRow("read: password accepted, read unanswered, Chinese")
        << "read" << SilentAfterPassword << none << right << true << "失败"
        << "读取数据失败！" << 50;
    QTest::newRow("write: password accepted, frame unanswered")
        << "write" << SilentAfterPassword << none << right << false << "Fail"
        << "Failed to write data!" << 50;
    QTest::newRow("read: reply cut short is no record")
        << "read" << Answering << cutShort << right << false << "Fail"
        << "Failed to read data!" << 50;
    QTest::newRow("clear: wrong old password") << "clear" << Answering << none << wrong << false << "Fail"
                                               << "Error Password!" << 0;
    QTest::newRow("set: wrong old password, Chinese") << "set" << Answering << none << wrong << true << "失败"
                                                      << "原密码错误！" << 0;
}

// Every failure must leave the form, the locator's record and the locator's password unchanged,
// and must leave the controls enabled and the port closed.
void TestOperations::failuresLeaveFormUnchanged()
{
    QFETCH(QString, operation);
    QFETCH(Setup, setup);
    QFETCH(SimFaults, faults);
    QFETCH(QString, typed);
    QFETCH(bool, chinese);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(int, progress);

    sim->setPassword(QStringLiteral("246810"));
    sim->setRecord(exampleRecord());
    sim->setFaults(faults);
    const QByteArray stored = sim->storedRecordBytes();
    // With an empty list the window finds no port at all, so nothing reaches the locator.
    if (setup == NoPort)
        setPortLister([] { return QStringList(); });
    if (setup == SilentAfterPassword) {
        SimulatedLocator *locator = sim.get();
        // From the first request that is not a password request (0x59) on, the locator keeps
        // silent. The locator is the connection's context, so the connection ends with it in
        // cleanup.
        connect(locator, &SimulatedLocator::requestReceived, locator, [locator](const QByteArray &request) {
            if (request.at(0) != char(0x59)) {
                SimFaults silent;
                silent.silent = true;
                locator->setFaults(silent);
            }
        });
    }
    if (chinese)
        setChinese();
    // The typed password goes into all four password fields, so each operation finds it in
    // whichever field it reads.
    for (const char *field : {"lineEdit_15", "lineEdit_12", "lineEdit_13", "lineEdit_14"})
        edit(field)->setText(typed);
    child<QProgressBar>("progressBar")->setValue(100); // every run starts from 0
    // Taken after the progress preset, so the comparison below covers everything except the
    // progress, which is checked on its own.
    const QStringList before = formState();

    MessageBoxCloser closer;
    press(operation);

    QCOMPARE(closer.boxes.size(), 1);
    QCOMPARE(closer.boxes[0].title, title);
    QCOMPARE(closer.boxes[0].text, text);
    QCOMPARE(child<QProgressBar>("progressBar")->value(), progress);
    QCOMPARE(formState(), before);
    verifyControlsEnabled();
    QCOMPARE(sim->storedRecordBytes(), stored);
    QCOMPARE(sim->password(), QStringLiteral("246810"));
    // A frame (0x55) must never follow a refused password. Only in SilentAfterPassword was the
    // password accepted, so only there may a frame have been sent.
    for (const QByteArray &request : sim->requests())
        QVERIFY2(request.at(0) != char(0x55) || setup == SilentAfterPassword, "frame sent after a refusal");
    // NoPort: not a single byte may reach the locator.
    if (setup == NoPort)
        QVERIFY(sim->receivedBytes().isEmpty());
    if (faults.silent)
        QCOMPARE(sim->requests().size(), 3); // the command and two re-sends
    QVERIFY(portIsFree(sim->devicePath()));
}

void TestOperations::unexpectedStatus_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("progress");

    // Read and Write go ahead with the progress at 0, then jump to 100.
    QTest::newRow("read goes ahead") << "read" << 1 << "Read the data successfully!" << 100;
    QTest::newRow("write goes ahead") << "write" << 1 << "Write the data successfully!" << 100;
    // The password operations end without a box.
    QTest::newRow("clear says nothing") << "clear" << 0 << QString() << 0;
    QTest::newRow("set says nothing") << "set" << 0 << QString() << 0;
}

// The locator answers with status 0x22. Read and Write still go ahead, while Clear and Set end
// silently.
void TestOperations::unexpectedStatus()
{
    QFETCH(QString, operation);
    QFETCH(int, boxes);
    QFETCH(QString, text);
    QFETCH(int, progress);

    SimFaults odd;
    odd.statusByte = 0x22;
    sim->setFaults(odd);
    // A start of 77 makes both possible endings, 0 and 100, show up as changes.
    child<QProgressBar>("progressBar")->setValue(77);
    QSignalSpy values(child<QProgressBar>("progressBar"), &QProgressBar::valueChanged);
    MessageBoxCloser closer;
    press(operation);

    QCOMPARE(closer.boxes.size(), boxes);
    if (boxes)
        QCOMPARE(closer.boxes[0].text, text);
    QCOMPARE(child<QProgressBar>("progressBar")->value(), progress);
    // No emitted value may be 50, the value that marks an accepted password.
    for (const QList<QVariant> &value : values)
        QVERIFY2(value[0].toInt() != 50, "progress showed an accepted password");
    verifyControlsEnabled();
}

void TestOperations::laterRequestGoesToTheUnitThatAnswered_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("unitStaysThere");
    QTest::addColumn<QString>("text");
    QTest::newRow("write") << "write" << true << "Write the data successfully!";
    QTest::newRow("read") << "read" << true << "Read the data successfully!";
    QTest::newRow("write, unit gone quiet") << "write" << false << "Failed to write data!";
    QTest::newRow("read, unit gone quiet") << "read" << false << "Failed to read data!";
}

// Two locators are listed. The earlier one is held open by holder and knows another password, so
// the window must prove the password on the later one and then keep sending to it.
void TestOperations::laterRequestGoesToTheUnitThatAnswered()
{
    QFETCH(QString, operation);
    QFETCH(bool, unitStaysThere);
    QFETCH(QString, text);

    // Two locators. The one on the earlier port is busy (held by another
    // program) while the password is proved on the later one, which alone
    // knows the typed password, and free again for the data request.
    auto other = startedLocator({}, QStringLiteral("654321"));
    QVERIFY(other);
    other->setRecord(shortRecord());
    // While holder keeps this port open, the window's search cannot use the earlier locator.
    auto holder = std::make_unique<QSerialPort>(other->devicePath());
    QVERIFY(holder->open(QIODevice::ReadWrite));
    sim->setPassword(QStringLiteral("123456"));
    sim->setRecord(exampleRecord());
    SimFaults quiet;
    quiet.silent = true;
    QObject scope;
    // The first request reaching sim releases the earlier port, so it is free again when the data
    // request is sent. scope is destroyed before the locals the lambda captures by reference,
    // which ends the connection in time.
    connect(sim.get(), &SimulatedLocator::requestReceived, &scope, [&](const QByteArray &request) {
        holder.reset();
        if (!unitStaysThere && request.at(0) != char(0x59))
            sim->setFaults(quiet); // silent from the data request on
    });
    // The earlier port is listed first, so the search tries it before sim.
    PortListScope ports({other->devicePath(), sim->devicePath()});

    edit("lineEdit_15")->setText(QStringLiteral("123456"));
    if (operation == QLatin1String("write"))
        showInForm(extremeRecord());
    const QStringList before = formState();
    MessageBoxCloser closer;
    press(operation);

    QCOMPARE(closer.boxes.size(), 1);
    QCOMPARE(closer.boxes[0].text, text);
    // Confirms the handler ran, so the earlier port really was free during the data request.
    QVERIFY(!holder);
    // The unit that never accepted the password got nothing after the search.
    QVERIFY2(other->requests().isEmpty(), qPrintable(hexOf(other->requests().value(0))));
    // The unit that never accepted the password keeps the record set above.
    QCOMPARE(other->record(), shortRecord());
    if (operation == QLatin1String("write"))
        QCOMPARE(sim->record(), unitStaysThere ? extremeRecord() : exampleRecord());
    else if (unitStaysThere)
        QCOMPARE(edit("lineEdit")->text(), QStringLiteral("412345678"));
    else
        QCOMPARE(formState(), before);
    verifyControlsEnabled();
}

// In production mode, Write sends the MMSI shown and uses it as the name as well. After the box
// closes, both fields move on by one: 412345678 is written, and the form then shows 412345679.
void TestOperations::productionModeAdvancesMmsi()
{
    showInForm(exampleRecord());
    child<QCheckBox>("checkBox")->setChecked(true);
    QString mmsiAtBox;
    MessageBoxCloser closer([&] { mmsiAtBox = edit("lineEdit")->text(); });
    press(QStringLiteral("write"));

    QCOMPARE(closer.boxes.size(), 1);
    QCOMPARE(closer.boxes[0].text, QStringLiteral("Write the data successfully!"));
    QCOMPARE(mmsiAtBox, QStringLiteral("412345678")); // advanced only once the box is closed
    QCOMPARE(sim->record().mmsi, 412345678u);
    QCOMPARE(sim->record().name, QStringLiteral("412345678"));
    QCOMPARE(edit("lineEdit")->text(), QStringLiteral("412345679"));
    QCOMPARE(edit("lineEdit_2")->text(), QStringLiteral("412345679"));
    QVERIFY(child<QCheckBox>("checkBox")->isChecked());
    // In production mode the name is taken from the MMSI, so its field stays disabled while the
    // group stays enabled.
    QVERIFY(child<QGroupBox>("groupBox_2")->isEnabled());
    QVERIFY(!edit("lineEdit_2")->isEnabled());

    // The same locator again is not written again: it holds an MMSI of the ledger.
    press(QStringLiteral("write"));
    // Only the start of the text is checked. No write happens, so the locator and the form keep
    // their MMSIs.
    QVERIFY2(closer.boxes.last().text.startsWith("This locator already holds MMSI 412345678"),
             qPrintable(closer.boxes.last().text));
    QCOMPARE(sim->record().mmsi, 412345678u);
    QCOMPARE(edit("lineEdit")->text(), QStringLiteral("412345679"));

    // The next locator on the line gets the next MMSI.
    sim->setRecord(exampleRecord());
    press(QStringLiteral("write"));
    QCOMPARE(sim->record().mmsi, 412345679u);
    QCOMPARE(edit("lineEdit")->text(), QStringLiteral("412345680"));

    // A failed write does not advance.
    sim->setPassword(QStringLiteral("999999"));
    press(QStringLiteral("write"));
    QCOMPARE(closer.boxes.last().text, QStringLiteral("Error Password!"));
    QCOMPARE(edit("lineEdit")->text(), QStringLiteral("412345680"));
    QCOMPARE(edit("lineEdit_2")->text(), QStringLiteral("412345680"));
}

void TestOperations::lastMmsiIsWrittenOnce_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("emptyMmsiText");
    QTest::newRow("English")
        << false << "Success"
        << "Write the data successfully!\nThat was the last MMSI: the MMSI field is now empty. "
           "Type a new MMSI for the next locator."
        << "Please input the MMSI！！！";
    QTest::newRow("Chinese")
        << true << "成功"
        << "写入数据成功！\n这是最后一个MMSI：MMSI栏已清空，请为下一个网位仪输入新的MMSI。"
        << "MMSI不能为空！！！";
}

// 999999999 is the top of the MMSI range, so there is no next MMSI. Once the box closes, the field
// is emptied instead of advanced.
void TestOperations::lastMmsiIsWrittenOnce()
{
    QFETCH(bool, chinese);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QString, emptyMmsiText);
    if (chinese)
        setChinese();
    child<QCheckBox>("checkBox")->setChecked(true);
    edit("lineEdit")->setText(QStringLiteral("999999999"));
    QString mmsiAtBox;
    MessageBoxCloser closer([&] { mmsiAtBox = edit("lineEdit")->text(); });
    press(QStringLiteral("write"));

    QCOMPARE(closer.boxes.size(), 1);
    QCOMPARE(closer.boxes[0].title, title);
    QCOMPARE(closer.boxes[0].text, text);
    QCOMPARE(mmsiAtBox, QStringLiteral("999999999")); // emptied once the box is closed
    QCOMPARE(sim->record().mmsi, 999999999u);
    QCOMPARE(edit("lineEdit")->text(), QString());
    QCOMPARE(edit("lineEdit_2")->text(), QString()); // the name follows the MMSI
    verifyControlsEnabled();

    // The next Write stops at the empty MMSI: the last MMSI is not sent again.
    const int requestsBefore = sim->requests().size();
    press(QStringLiteral("write"));
    QCOMPARE(closer.boxes.size(), 2);
    QCOMPARE(closer.boxes[1].text, emptyMmsiText);
    QCOMPARE(sim->requests().size(), requestsBefore);

    // A new MMSI typed in starts the line again, on the next locator.
    sim->setRecord(exampleRecord());
    // Typed key by key, as a user would, into the field that was emptied above.
    QTest::keyClicks(edit("lineEdit"), QStringLiteral("412000000"));
    press(QStringLiteral("write"));
    QCOMPARE(closer.boxes.size(), 3);
    QCOMPARE(sim->record().mmsi, 412000000u);
    QCOMPARE(edit("lineEdit")->text(), QStringLiteral("412000001"));
}

void TestOperations::refusedBeforeAnythingIsSent_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    // Each row puts one field just outside its range, or leaves the MMSI empty. Write must refuse
    // before touching the port.
    QTest::newRow("A far above 511") << "lineEdit_4"
                                     << "999" << false << "ERROR"
                                     << "Reference point A must be 0 to 511 m!";
    QTest::newRow("A above 511, Chinese") << "lineEdit_4"
                                          << "999" << true << "出错"
                                          << "天线位置参考点A必须在0到511米之间！";
    QTest::newRow("B one above 511") << "lineEdit_5"
                                     << "512" << false << "ERROR"
                                     << "Reference point B must be 0 to 511 m!";
    QTest::newRow("C one above 63, Chinese") << "lineEdit_6"
                                             << "64" << true << "出错"
                                             << "天线位置参考点C必须在0到63米之间！";
    QTest::newRow("D above 63") << "lineEdit_7"
                                << "99" << false << "ERROR"
                                << "Reference point D must be 0 to 63 m!";
    QTest::newRow("MMSI one past the range") << "lineEdit"
                                             << "1000000000" << false << "ERROR"
                                             << "MMSI must be 0 to 999999999!";
    QTest::newRow("MMSI past 32 bits, Chinese") << "lineEdit"
                                                << "99999999999" << true << "出错"
                                                << "MMSI必须在0到999999999之间！";
    QTest::newRow("empty MMSI") << "lineEdit"
                                << "" << false << "ERROR"
                                << "Please input the MMSI！！！";
    QTest::newRow("empty MMSI, Chinese") << "lineEdit"
                                         << "" << true << "出错"
                                         << "MMSI不能为空！！！";
}

void TestOperations::refusedBeforeAnythingIsSent()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(bool, chinese);
    QFETCH(QString, title);
    QFETCH(QString, text);

    if (chinese)
        setChinese();
    window->findChild<QLineEdit *>(field)->setText(value); // set text passes no validator
    child<QProgressBar>("progressBar")->setValue(100);
    const QStringList before = formState();
    // Created after the form is set up, so only changes made by the refused Write are recorded.
    ControlWatch watch(window.get());
    MessageBoxCloser closer;
    press(QStringLiteral("write"));

    QCOMPARE(closer.boxes.size(), 1);
    QCOMPARE(closer.boxes[0].title, title);
    QCOMPARE(closer.boxes[0].text, text);
    QVERIFY(sim->receivedBytes().isEmpty());
    QCOMPARE(watch.changes, QStringList()); // no control was ever locked
    QCOMPARE(formState(), before);
    // Even a refusal resets the progress, which the preset value of 100 makes visible.
    QCOMPARE(child<QProgressBar>("progressBar")->value(), 0);
}

// An empty request means nothing may be sent. storedAfter is the password the locator must hold
// afterwards.
void TestOperations::passwordChanges_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("oldPassword");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("repeated");
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QString>("storedAfter");

    QTest::newRow("clear with six digits")
        << "clear"
        << "123456"
        << "123456"
        << ""
        << "" << false << "Success"
        << "Clear the password successfully!" << QByteArray::fromHex("59024206313233343536") << "";
    QTest::newRow("clear with three digits, padded, Chinese")
        << "clear"
        << "123"
        << "123"
        << ""
        << "" << true << "成功"
        << "清空密码成功！" << QByteArray::fromHex("59024206313233303030") << "";
    QTest::newRow("set six digits over six digits")
        << "set"
        << "123456"
        << "123456"
        << "654321"
        << "654321" << false << "Success"
        << "Set the password successfully!" << QByteArray::fromHex("59034206313233343536363534333231")
        << "654321";
    QTest::newRow("set a first password, Chinese")
        << "set"
        << ""
        << ""
        << "135790"
        << "135790" << true << "成功"
        << "设置密码成功！" << QByteArray::fromHex("59034206303030303030313335373930") << "135790";
    // The repetition matches the first five characters of the new password, so the comparison must
    // cover the whole text.
    QTest::newRow("set, repetition a prefix of the new password: nothing sent")
        << "set"
        << "123456"
        << "123456"
        << "654321"
        << "65432" << false << "Fail"
        << "The PSW1 not the same as PSW2 !" << QByteArray() << "123456";
    QTest::newRow("set differing repetition, Chinese")
        << "set"
        << "123456"
        << "123456"
        << "654321"
        << "654320" << true << "错误"
        << "两次输入的新密码不一致!" << QByteArray() << "123456";
}

// The box appears while the progress is still 0, and the progress reaches 100 once the box is
// closed. A refusal sends nothing and locks no control.
void TestOperations::passwordChanges()
{
    QFETCH(QString, operation);
    QFETCH(QString, stored);
    QFETCH(QString, oldPassword);
    QFETCH(QString, newPassword);
    QFETCH(QString, repeated);
    QFETCH(bool, chinese);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QByteArray, request);
    QFETCH(QString, storedAfter);

    sim->setPassword(stored);
    if (chinese)
        setChinese();
    edit("lineEdit_12")->setText(oldPassword);
    edit("lineEdit_13")->setText(newPassword);
    edit("lineEdit_14")->setText(repeated);
    const QStringList before = formState();
    ControlWatch watch(window.get());
    int progressAtBox = -1;
    MessageBoxCloser closer([&] { progressAtBox = child<QProgressBar>("progressBar")->value(); });
    press(operation);

    QCOMPARE(closer.boxes.size(), 1);
    QCOMPARE(closer.boxes[0].title, title);
    QCOMPARE(closer.boxes[0].text, text);
    QCOMPARE(sim->password(), storedAfter);
    QCOMPARE(formState(), before); // the typed passwords stay
    verifyControlsEnabled();
    if (request.isEmpty()) {
        QVERIFY(sim->receivedBytes().isEmpty());
        QCOMPARE(watch.changes, QStringList());
    } else {
        // Clear and Set each send exactly one request, with no separate password request before
        // it.
        QCOMPARE(sim->requests(), QList<QByteArray>{request});
        QCOMPARE(progressAtBox, 0); // 100 only once the box is closed
        QCOMPARE(child<QProgressBar>("progressBar")->value(), 100);
    }
}

namespace {
// A global, because a Qt message handler is a plain function with no context argument. While it is
// null, caught messages are dropped.
QStringList *tracedLines = nullptr;
void traceCatcher(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (tracedLines)
        tracedLines->append(message);
}
} // namespace

// Runs Read, Write and Set with every locator trace switched on. No caught line may contain the
// typed passwords, in any of the listed forms.
void TestOperations::passwordsNeverTraced()
{
    sim->setPassword(QStringLiteral("987654"));
    edit("lineEdit_15")->setText(QStringLiteral("987654"));
    edit("lineEdit_12")->setText(QStringLiteral("987654"));
    edit("lineEdit_13")->setText(QStringLiteral("135790"));
    edit("lineEdit_14")->setText(QStringLiteral("135790"));
    MessageBoxCloser closer;
    QStringList lines;
    tracedLines = &lines;
    // Every trace the program has, switched on as a user would.
    QLoggingCategory::setFilterRules(QStringLiteral("locator.*.debug=true"));
    // Installed only around the three presses, and restored before tracedLines is cleared, so no
    // message reaches a list that no longer exists.
    const QtMessageHandler previous = qInstallMessageHandler(traceCatcher);
    press(QStringLiteral("read"));
    press(QStringLiteral("write"));
    press(QStringLiteral("set"));
    qInstallMessageHandler(previous);
    // An empty rule string drops the rule set above, so later tests run with the default
    // filtering.
    QLoggingCategory::setFilterRules(QString());
    tracedLines = nullptr;

    QCOMPARE(closer.boxes.size(), 3);
    QCOMPARE(closer.boxes[2].text, QStringLiteral("Set the password successfully!"));
    const QString all = lines.join(QLatin1Char('\n'));
    // The record request appears in the trace, which proves that tracing was really on.
    QVERIFY2(all.contains(QLatin1String("5140")), "the commands are traced");
    // Case-insensitive, so these strings count in upper or lower case.
    for (const char *secret : {"987654", "135790", "393837363534", "313335373930"})
        QVERIFY2(!all.contains(QLatin1String(secret), Qt::CaseInsensitive), secret);
}

void TestOperations::closeDuringWaitCutsItShort_data()
{
    QTest::addColumn<QString>("operation");
    // The first bytes used here are those of the password request (0x59), the record request
    // (0x51) and the frame (0x55).
    QTest::addColumn<char>("awaited"); // the first byte of the request left unanswered
    QTest::newRow("read, password unanswered") << "read" << char(0x59);
    QTest::newRow("read, record unanswered") << "read" << char(0x51);
    QTest::newRow("write, frame unanswered") << "write" << char(0x55);
    QTest::newRow("set password unanswered") << "set" << char(0x59);
}

void TestOperations::closeDuringWaitCutsItShort()
{
    QFETCH(QString, operation);
    QFETCH(char, awaited);
    child<QCheckBox>("checkBox")->setChecked(true); // a write would advance the MMSI
    const QStringList before = formState();
    SimulatedLocator *locator = sim.get();
    MainWindow *shown = window.get();
    // The user closes the window while the locator keeps silent.
    connect(locator, &SimulatedLocator::requestReceived, locator,
            [locator, shown, awaited](const QByteArray &request) {
                if (request.at(0) != awaited)
                    return;
                SimFaults silent;
                silent.silent = true;
                locator->setFaults(silent);
                shown->close();
            });
    MessageBoxCloser closer;
    press(operation);

    // No box may appear: neither a failure box nor a success box.
    QCOMPARE(closer.boxes.size(), 0);
    QCOMPARE(sim->requests().last().at(0), awaited);            // nothing sent after it ...
    QCOMPARE(sim->requests().count(sim->requests().last()), 1); // ... not even a re-send
    QVERIFY(window->isVisible()); // the close comes once the operation has returned
    QTRY_VERIFY(!window->isVisible());
    QCOMPARE(formState(), before);
    verifyControlsEnabled();
    QVERIFY(portIsFree(sim->devicePath()));
}

// The closer closes the window while the success box is still open. The read must then leave the
// form untouched and release the port.
void TestOperations::closeWhileSuccessBoxIsOpen()
{
    sim->setRecord(exampleRecord());
    const QStringList before = formState();
    MessageBoxCloser closer([this] { window->close(); });
    press(QStringLiteral("read"));

    QCOMPARE(closer.boxes.size(), 1);
    QCOMPARE(closer.boxes[0].text, QStringLiteral("Read the data successfully!"));
    QTRY_VERIFY(!window->isVisible());
    QCOMPARE(formState(), before); // a closing window is not filled
    QVERIFY(portIsFree(sim->devicePath()));
}

void TestOperations::programEndsOnceExchangeStops_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("requests");
    // The quit row leaves the request count unchecked, since an empty string skips the check.
    QTest::newRow("window closed") << "close"
                                   << "requests: 1"; // not even a re-send
    QTest::newRow("quit event posted") << "quitEvent"
                                       << "requests: 1";
    QTest::newRow("QCoreApplication::quit()") << "quit" << QString();
}

void TestOperations::programEndsOnceExchangeStops()
{
    QFETCH(QString, mode);
    QFETCH(QString, requests);
    // A program of its own: the application's event loop must run, and quit()
    // would leave this test's loops unusable.
    QProcess program;
    // Runs the helper binary, whose path comes from EXIT_HELPER_PATH, with the mode as its only
    // argument.
    program.start(QStringLiteral(EXIT_HELPER_PATH), {mode});
    QVERIFY(program.waitForStarted());
    // A hang detector, not a measure: the program ends within about a second.
    const bool ended = program.waitForFinished(hangCeilingMs(15000));
    // A hung helper is killed, so it does not outlive the test.
    if (!ended)
        program.kill();
    QVERIFY2(ended, "the program did not end");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    // The helper returns the event loop's exit code, so 0 means the loop ended normally.
    QCOMPARE(program.exitCode(), 0);
    const QString output = QString::fromLocal8Bit(program.readAllStandardOutput());
    // The helper prints "box:" for every message box it sees, so any such line is a failure.
    QVERIFY2(!output.contains(QLatin1String("box:")), qPrintable(output));
    // The helper probes the port after the event loop ends. "yes" means the window closed it.
    QVERIFY2(output.contains(QLatin1String("port free: yes")), qPrintable(output));
    if (!requests.isEmpty())
        QVERIFY2(output.contains(requests), qPrintable(output));
}

QTEST_MAIN(TestOperations)
#include "tst_operations.moc"
