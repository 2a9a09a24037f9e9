// Every way the simulated locator can misbehave, against Read, Write, set
// password and clear password of the real window: the box shown, the
// progress, the requests that reached the locator, what the locator holds
// afterwards, the form, the controls, and that nothing stays open or hangs.
#include "ExampleRecord.h"
#include "FormProbe.h"
#include "HangCeiling.h"
#include "MainWindow.h"
#include "MessageBoxCloser.h"
#include "SimPorts.h"

#include "ConfigRecord.h"
#include "PortSource.h"
#include "SimulatedLocator.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSerialPort>
#include <QtTest>

#include <memory>

namespace {

const QString kPassword = QStringLiteral("246810");
const QString kNewPassword = QStringLiteral("135790");
// The slowest row (a silent locator, three waits of 1 s) takes about 3 s.
constexpr int kHangLimitMs = hangCeilingMs(20000);

enum class Fault {
    Silent,         // answers nothing
    SilentFirst,    // ignores the first two sends, answers the third
    WrongFirstByte, // every reply starts with an unexpected code
    SplitReply,     // replies in two halves, 50 ms apart
    OddStatus,      // password replies end in 0x22
    TruncatedRead,  // the read reply is cut to 20 bytes
    Oversize,       // 1100 bytes of 0xEE after every reply
    Vanish,         // half of the first reply, then the adapter is gone
    PortHeld,       // another program has the port open
};

// What the locator holds once the operation has ended.
enum class Holds { Unchanged, FormWritten, PasswordCleared, kNewPassword };

SimFaults simFaults(Fault fault)
{
    SimFaults f;
    switch (fault) {
    case Fault::Silent: f.silent = true; break;
    case Fault::SilentFirst: f.silentFirst = 2; break;
    case Fault::WrongFirstByte: f.wrongFirstByte = true; break;
    case Fault::SplitReply: f.splitGapMs = 50; break;
    case Fault::OddStatus: f.statusByte = 0x22; break;
    case Fault::TruncatedRead: f.truncateReadTo = 20; break;
    case Fault::Oversize: f.oversizeBytes = 1100; break;
    case Fault::Vanish: f.vanishMidReply = true; break;
    case Fault::PortHeld: break;
    }
    return f;
}

// The record in the locator, and a different one in the form.
ConfigRecord locatorRecord()
{
    ConfigRecord r = exampleRecord();
    r.vendorNum = 87;
    return r;
}

ConfigRecord formRecord()
{
    ConfigRecord r;
    r.txTimer = 2;
    r.mmsi = 413000001;
    r.name = QStringLiteral("LINE 7");
    r.vendorMode = 3;
    r.vendorNum = 55;
    r.vendorId = QStringLiteral("XYZ");
    r.shipAndCargo = 37;
    r.callSign = QStringLiteral("CQ7");
    r.dimA = 1;
    r.dimB = 2;
    r.dimC = 3;
    r.dimD = 4;
    return r;
}

// Open files, devices and pipes of this process. The toolkit's wake-up
// descriptors (anon_inode:[eventfd]) come and go with its pooled threads,
// which smooth-scale the window icon for the first box and expire when idle.
int openFileDescriptors()
{
    int count = 0;
    const QFileInfoList fds
        = QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::NoDotAndDotDot | QDir::System);
    for (const QFileInfo &fd : fds) {
        if (!fd.symLinkTarget().contains(QLatin1String("anon_inode:")))
            ++count;
    }
    return count;
}

} // namespace

Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Holds)

class TestFaults : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void faultMatrix_data();
    void faultMatrix();

private:
    template <typename T>
    T *child(const char *name) const
    {
        return window->findChild<T *>(QLatin1String(name));
    }
    QLineEdit *edit(const char *name) const { return child<QLineEdit>(name); }
    void showInForm(const ConfigRecord &r);
    QStringList formState() const;

    std::unique_ptr<SimulatedLocator> sim;
    std::unique_ptr<MainWindow> window;
};

void TestFaults::init()
{
    sim = std::make_unique<SimulatedLocator>();
    QVERIFY(sim->start());
    // Like the system's list: an adapter that is gone is no longer listed
    // (its pseudo-terminal number may already belong to someone else).
    SimulatedLocator *locator = sim.get();
    const QString path = sim->devicePath();
    setPortLister([locator, path] { return locator->isPlugged() ? QStringList{path} : QStringList(); });
    window = std::make_unique<MainWindow>();
    window->show();
}

void TestFaults::cleanup()
{
    window.reset();
    setPortLister({});
    sim.reset();
}

void TestFaults::showInForm(const ConfigRecord &r) { showRecordInWindow(window.get(), r); }

QStringList TestFaults::formState() const { return ::formState(window.get()); }

void TestFaults::faultMatrix_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("title"); // empty: no box at all
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("progress");
    QTest::addColumn<int>("requests"); // complete requests that reached the locator
    QTest::addColumn<Holds>("holds");

    struct Outcome
    {
        const char *title;
        const char *text;
        int progress;
        int requests;
        Holds holds;
    };
    const char *const notFound = "Can not find Dor ozavavi!";
    const Outcome readOk{"Success", "Read the data successfully!", 100, 2, Holds::Unchanged};
    const Outcome writeOk{"Success", "Write the data successfully!", 100, 2, Holds::FormWritten};
    const Outcome clearOk{"Success", "Clear the password successfully!", 100, 1, Holds::PasswordCleared};
    const Outcome setOk{"Success", "Set the password successfully!", 100, 1, Holds::kNewPassword};

    struct Row
    {
        Fault fault;
        const char *name;
        Outcome read, write, clear, set;
    };
    const Row rows[] = {
        // Asked three times on the port, then given up.
        {Fault::Silent,
         "silent",
         {"Fail", notFound, 0, 3, Holds::Unchanged},
         {"Fail", notFound, 0, 3, Holds::Unchanged},
         {"Fail", notFound, 0, 3, Holds::Unchanged},
         {"Fail", notFound, 0, 3, Holds::Unchanged}},
        // The second re-send is answered: found, and the operation goes on.
        {Fault::SilentFirst,
         "silent twice, then answering",
         {readOk.title, readOk.text, 100, 4, Holds::Unchanged},
         {writeOk.title, writeOk.text, 100, 4, Holds::FormWritten},
         {clearOk.title, clearOk.text, 100, 3, Holds::PasswordCleared},
         {setOk.title, setOk.text, 100, 3, Holds::kNewPassword}},
        // An answer of any kind is not asked again; its code does not match.
        // The locator has carried out the password change all the same.
        {Fault::WrongFirstByte,
         "wrong first byte",
         {"Fail", notFound, 0, 1, Holds::Unchanged},
         {"Fail", notFound, 0, 1, Holds::Unchanged},
         {"Fail", notFound, 0, 1, Holds::PasswordCleared},
         {"Fail", notFound, 0, 1, Holds::kNewPassword}},
        // Halves 50 ms apart lie within the quiet period: one reply.
        {Fault::SplitReply, "split reply", readOk, writeOk, clearOk, setOk},
        // Read and Write go ahead without the 50 %; the password operations
        // say nothing although the locator did change the password.
        {Fault::OddStatus,
         "odd status byte",
         readOk,
         writeOk,
         {"", "", 0, 1, Holds::PasswordCleared},
         {"", "", 0, 1, Holds::kNewPassword}},
        // A read reply cut short is no record; the others are unaffected.
        {Fault::TruncatedRead,
         "truncated read reply",
         {"Fail", "Failed to read data!", 50, 2, Holds::Unchanged},
         writeOk,
         clearOk,
         setOk},
        // The last byte of an oversize password reply is 0xEE: an odd status.
        // The record is taken from the front of the read reply.
        {Fault::Oversize,
         "oversize reply",
         readOk,
         writeOk,
         {"", "", 0, 1, Holds::PasswordCleared},
         {"", "", 0, 1, Holds::kNewPassword}},
        // Only 95 arrives before the adapter goes: an odd status again, and
        // the next request finds no port.
        {Fault::Vanish,
         "vanishing mid-reply",
         {"Fail", "Failed to read data!", 0, 1, Holds::Unchanged},
         {"Fail", "Failed to write data!", 0, 1, Holds::Unchanged},
         {"", "", 0, 1, Holds::PasswordCleared},
         {"", "", 0, 1, Holds::kNewPassword}},
        // Skipped at once, nothing sent.
        {Fault::PortHeld,
         "port held by another program",
         {"Fail", notFound, 0, 0, Holds::Unchanged},
         {"Fail", notFound, 0, 0, Holds::Unchanged},
         {"Fail", notFound, 0, 0, Holds::Unchanged},
         {"Fail", notFound, 0, 0, Holds::Unchanged}},
    };

    for (const Row &row : rows) {
        const std::pair<const char *, Outcome> cells[]
            = {{"read", row.read}, {"write", row.write}, {"clear", row.clear}, {"set", row.set}};
        for (const auto &[operation, outcome] : cells) {
            const QByteArray name = QByteArray(row.name) + " / " + operation + ": "
                + (*outcome.title ? QByteArray(outcome.text) : QByteArray("no box"));
            QTest::newRow(name.constData())
                << row.fault << QString::fromLatin1(operation) << QString::fromLatin1(outcome.title)
                << QString::fromLatin1(outcome.text) << outcome.progress << outcome.requests << outcome.holds;
        }
    }
}

void TestFaults::faultMatrix()
{
    QFETCH(Fault, fault);
    QFETCH(QString, operation);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(int, progress);
    QFETCH(int, requests);
    QFETCH(Holds, holds);

    const ConfigRecord inLocator = locatorRecord();
    const ConfigRecord inForm = formRecord();
    sim->setPassword(kPassword);
    sim->setRecord(inLocator);
    sim->setFaults(simFaults(fault));
    const QByteArray stored = sim->storedRecordBytes();
    showInForm(inForm);
    edit("lineEdit_15")->setText(kPassword);
    edit("lineEdit_12")->setText(kPassword);
    edit("lineEdit_13")->setText(kNewPassword);
    edit("lineEdit_14")->setText(kNewPassword);
    child<QProgressBar>("progressBar")->setValue(77); // every run starts from 0

    const QStringList before = formState();
    const int descriptorsBefore = openFileDescriptors();
    QSerialPort holder; // the other program
    if (fault == Fault::PortHeld) {
        holder.setPortName(sim->devicePath());
        QVERIFY(holder.open(QIODevice::ReadWrite));
    }

    // A run that does not end within the limit is cut short the way a user
    // would: any box closed, the window closed (which ends the wait).
    bool hung = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, this, [&] {
        hung = true;
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->close();
        window->close();
    });
    watchdog.start(kHangLimitMs);
    MessageBoxCloser closer;
    QElapsedTimer elapsed;
    elapsed.start();
    const char *button = operation == QLatin1String("read") ? "pushButton"
        : operation == QLatin1String("write")               ? "pushButton_2"
        : operation == QLatin1String("clear")               ? "pushButton_5"
                                                            : "pushButton_4";
    child<QPushButton>(button)->click();
    watchdog.stop();
    QVERIFY2(!hung, qPrintable(QStringLiteral("still running after %1 ms").arg(elapsed.elapsed())));

    // The box, or none.
    if (title.isEmpty()) {
        QCOMPARE(closer.boxes.size(), 0);
    } else {
        QCOMPARE(closer.boxes.size(), 1);
        QCOMPARE(closer.boxes[0].title, title);
        QCOMPARE(closer.boxes[0].text, text);
    }
    QCOMPARE(child<QProgressBar>("progressBar")->value(), progress);
    for (const char *name : kOperationControls)
        QVERIFY2(child<QWidget>(name)->isEnabled(), name);

    // What reached the locator and what it holds now.
    QCOMPARE(sim->requests().size(), requests);
    if (fault == Fault::PortHeld)
        QVERIFY(sim->receivedBytes().isEmpty());
    switch (holds) {
    case Holds::Unchanged:
        QCOMPARE(sim->storedRecordBytes(), stored);
        QCOMPARE(sim->password(), kPassword);
        break;
    case Holds::FormWritten:
        QCOMPARE(sim->record(), inForm);
        QCOMPARE(sim->password(), kPassword);
        break;
    case Holds::PasswordCleared:
        QCOMPARE(sim->password(), QString());
        QCOMPARE(sim->storedRecordBytes(), stored);
        break;
    case Holds::kNewPassword:
        QCOMPARE(sim->password(), kNewPassword);
        QCOMPARE(sim->storedRecordBytes(), stored);
        break;
    }

    // The form: filled by a successful read, untouched by anything else.
    const bool readSucceeded = operation == QLatin1String("read") && title == QLatin1String("Success");
    if (readSucceeded) {
        QCOMPARE(edit("lineEdit")->text(), QString::number(inLocator.mmsi));
        QCOMPARE(edit("lineEdit_2")->text(), inLocator.name);
        QCOMPARE(edit("lineEdit_3")->text(), inLocator.callSign);
        QCOMPARE(edit("lineEdit_9")->text(), QString::number(inLocator.vendorNum));
        QCOMPARE(edit("lineEdit_7")->text(), QString::number(inLocator.dimD));
        QCOMPARE(child<QComboBox>("comboBox")->currentIndex(), inLocator.txTimer - 1);
    } else {
        QCOMPARE(formState(), before);
    }

    // Nothing left open: no descriptor more than before (an unplugged
    // simulator has closed its own two handles of the pseudo-terminal), and
    // the port, if the adapter is still there, opens for someone else.
    holder.close();
    QCOMPARE(openFileDescriptors(), descriptorsBefore - (sim->isPlugged() ? 0 : 2));
    if (sim->isPlugged())
        QVERIFY(portIsFree(sim->devicePath()));
}

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
