// The factory line in-process: one ProductionLine per simulated port, each
// on a thread of its own as the command line and the window run them, with
// its events and its ledger rows checked as they happen.
#include "Ledger.h"
#include "LineBoard.h"
#include "ProductionLine.h"
#include "SimulatedLocator.h"

#include <QMutex>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

const QString kPassword = QStringLiteral("246810");
constexpr quint32 kFirst = 412000001;
constexpr int kWaitMs = 30000;

// Warnings of Qt's SQL module about a connection used or destroyed on a
// thread that did not open it.
QStringList g_threadWarnings;
QtMessageHandler g_previousHandler = nullptr;

void catchThreadWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("does not belong to the calling thread")))
        g_threadWarnings << message;
    g_previousHandler(type, context, message);
}

// Every event of every line, in the order they came.
class EventLog : public LineObserver
{
public:
    std::function<void(const LineEvent &)> onEvent; // called on the line's thread

    void lineEvent(const LineEvent &event) override
    {
        if (onEvent)
            onEvent(event);
        QMutexLocker lock(&m_mutex);
        m_events << event;
    }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_events.clear();
    }
    QList<LineEvent> events() const
    {
        QMutexLocker lock(&m_mutex);
        return m_events;
    }
    QList<LineEvent::Kind> kinds(const QString &line) const
    {
        QList<LineEvent::Kind> kinds;
        for (const LineEvent &e : events()) {
            if (e.line == line)
                kinds << e.kind;
        }
        return kinds;
    }
    int count(LineEvent::Kind kind) const
    {
        int n = 0;
        for (const LineEvent &e : events())
            n += e.kind == kind ? 1 : 0;
        return n;
    }

private:
    mutable QMutex m_mutex;
    QList<LineEvent> m_events;
};

// One line on a thread of its own.
struct RunningLine
{
    std::unique_ptr<ProductionLine> line;
    std::unique_ptr<QThread> thread;
    LineEvent end;

    RunningLine(const QString &port, const LineSettings &settings)
        : line(std::make_unique<ProductionLine>(port, settings))
    {
        thread.reset(QThread::create([this] { end = line->run(); }));
        thread->start();
    }
    bool ended() const { return thread->isFinished(); }
};

std::unique_ptr<SimulatedLocator> locator(int absentMs)
{
    auto sim = std::make_unique<SimulatedLocator>();
    if (!sim->start())
        return nullptr;
    sim->setPassword(kPassword);
    sim->setRecord(SimulatedLocator::freshRecord(0));
    sim->setLineMode(absentMs);
    return sim;
}

QList<LedgerUnit> rowsOf(const LedgerLocation &where)
{
    Ledger ledger(QStringLiteral("check"));
    QList<LedgerUnit> rows;
    if (ledger.open(where, Ledger::Access::ReadOnly).ok())
        (void)ledger.units(&rows);
    return rows;
}

} // namespace

class TestProductionLine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void programsOneUnitAfterAnother();
    void rejectsABadUnitAndGoesOn_data();
    void rejectsABadUnitAndGoesOn();
    void theRangesEndStopsEveryLine();
    void aFrameHandedToAVanishingAdapterCountsAsSent();

private:
    LineSettings settings(quint32 last = 999999999);

    QTemporaryDir m_dir;
    LedgerLocation m_ledger;
    LineBoard m_board;
    EventLog m_log;
    std::unique_ptr<UnitQuota> m_quota;
    std::unique_ptr<LineControl> m_control;
};

void TestProductionLine::initTestCase()
{
    QVERIFY(m_dir.isValid());
    g_previousHandler = qInstallMessageHandler(catchThreadWarnings);
}

void TestProductionLine::init()
{
    m_ledger = LedgerLocation();
    m_ledger.path
        = m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction())
                         + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-') + ".sqlite");
    m_log.onEvent = nullptr;
    g_threadWarnings.clear();
}

void TestProductionLine::cleanup()
{
    QVERIFY2(g_threadWarnings.isEmpty(), qPrintable(g_threadWarnings.join('\n')));
}

LineSettings TestProductionLine::settings(quint32 last)
{
    // The range is taken before any line starts, as produce does.
    Ledger ledger(QStringLiteral("line-7"));
    if (!ledger.open(m_ledger).ok() || !ledger.useRange(kFirst, last).ok())
        qFatal("cannot prepare the ledger");
    m_quota = std::make_unique<UnitQuota>(0);
    m_control = std::make_unique<LineControl>();
    m_log.clear();
    LineSettings s;
    s.ledger = m_ledger;
    s.station = QStringLiteral("line-7");
    s.password = kPassword;
    s.firstMmsi = kFirst;
    s.control = m_control.get();
    s.quota = m_quota.get();
    s.observer = &m_log;
    return s;
}

void TestProductionLine::programsOneUnitAfterAnother()
{
    auto sim = locator(50);
    QVERIFY(sim);
    LineSettings s = settings();
    m_quota = std::make_unique<UnitQuota>(3);
    s.quota = m_quota.get();
    RunningLine running(sim->devicePath(), s);
    QTRY_VERIFY_WITH_TIMEOUT(running.ended(), kWaitMs);

    QCOMPARE(running.end.kind, LineEvent::Kind::Stopped);
    QCOMPARE(running.end.stop, LineEvent::Stop::Quota);
    QCOMPARE(running.line->programmed(), 3);
    // One unit's road, in order.
    const QList<LineEvent::Kind> kinds = m_log.kinds(sim->devicePath());
    const QList<LineEvent::Kind> firstUnit{LineEvent::Kind::Waiting,    LineEvent::Kind::UnitArrived,
                                           LineEvent::Kind::Reserved,   LineEvent::Kind::Written,
                                           LineEvent::Kind::Programmed, LineEvent::Kind::TakeOff};
    QCOMPARE(kinds.mid(0, firstUnit.size()), firstUnit);
    QCOMPARE(kinds.last(), LineEvent::Kind::Stopped);

    const QList<LedgerUnit> rows = rowsOf(m_ledger);
    QCOMPARE(rows.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(rows[i].mmsi, qint64(kFirst + i));
        QCOMPARE(rows[i].status, UnitStatus::kOk);
        QCOMPARE(rows[i].station, QStringLiteral("line-7"));
    }
}

void TestProductionLine::rejectsABadUnitAndGoesOn_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("usesMmsi");

    QTest::newRow("wrong password") << "password" << UnitStatus::kWrongPassword << false;
    QTest::newRow("incomplete record") << "truncate" << UnitStatus::kReadFailed << false;
    QTest::newRow("read back different") << "corrupt" << UnitStatus::kMismatch << true;
    QTest::newRow("frame not confirmed") << "silent-write" << UnitStatus::kUnconfirmed << true;
}

// A unit that fails gets its row and is rejected; once it is taken off, the
// line programs the next one with the next MMSI.
void TestProductionLine::rejectsABadUnitAndGoesOn()
{
    QFETCH(QString, fault);
    QFETCH(QString, status);
    QFETCH(bool, usesMmsi);

    auto sim = locator(-1);
    QVERIFY(sim);
    SimFaults faults;
    if (fault == QLatin1String("password"))
        sim->setPassword(QStringLiteral("135790"));
    else if (fault == QLatin1String("truncate"))
        faults.truncateReadTo = 20;
    else if (fault == QLatin1String("corrupt"))
        faults.corruptStore = true;
    sim->setFaults(faults);
    LineSettings s = settings();
    if (fault == QLatin1String("silent-write")) {
        // Silent from the frame on: the request before it is the read.
        m_log.onEvent = [&sim](const LineEvent &e) {
            if (e.kind == LineEvent::Kind::Reserved) {
                QMetaObject::invokeMethod(
                    sim.get(),
                    [&sim] {
                        SimFaults silent;
                        silent.silent = true;
                        sim->setFaults(silent);
                    },
                    Qt::BlockingQueuedConnection);
            }
        };
    }
    RunningLine running(sim->devicePath(), s);
    QTRY_VERIFY_WITH_TIMEOUT(m_log.count(LineEvent::Kind::UnitFailed) == 1, kWaitMs);
    const LineEvent failed = m_log.events().last().kind == LineEvent::Kind::UnitFailed
        ? m_log.events().last()
        : m_log.events().at(m_log.kinds(sim->devicePath()).indexOf(LineEvent::Kind::UnitFailed));
    QCOMPARE(failed.status, status);
    QCOMPARE(failed.mmsi >= 0, usesMmsi);
    QTRY_VERIFY_WITH_TIMEOUT(m_log.kinds(sim->devicePath()).last() == LineEvent::Kind::TakeOff, kWaitMs);

    // Taken off: nobody answers; then the next, good unit is put on.
    m_log.onEvent = nullptr;
    SimFaults silent;
    silent.silent = true;
    sim->setFaults(silent);
    QTRY_VERIFY_WITH_TIMEOUT(m_log.kinds(sim->devicePath()).last() == LineEvent::Kind::Waiting, kWaitMs);
    sim->setFaults(SimFaults());
    sim->setPassword(kPassword);
    sim->setRecord(SimulatedLocator::freshRecord(1));
    QTRY_VERIFY_WITH_TIMEOUT(m_log.count(LineEvent::Kind::Programmed) == 1, kWaitMs);
    m_control->requestStop(LineEvent::Stop::Asked);
    QTRY_VERIFY_WITH_TIMEOUT(running.ended(), kWaitMs);
    QCOMPARE(running.end.stop, LineEvent::Stop::Asked);

    const QList<LedgerUnit> rows = rowsOf(m_ledger);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].status, status);
    QCOMPARE(rows[0].mmsi, usesMmsi ? qint64(kFirst) : qint64(-1));
    QVERIFY2(!rows[0].note.isEmpty(), "the row says why");
    QCOMPARE(rows[1].status, UnitStatus::kOk);
    // A used MMSI is never given again, whatever became of its unit.
    QCOMPARE(rows[1].mmsi, qint64(usesMmsi ? kFirst + 1 : kFirst));
    QCOMPARE(sim->record().mmsi, quint32(rows[1].mmsi));
}

// Two lines, a range of three MMSIs, and a port that never gets a unit: once
// the range is used up both lines end, the idle one too.
void TestProductionLine::theRangesEndStopsEveryLine()
{
    auto busy = locator(50);
    auto idle = locator(-1);
    QVERIFY(busy && idle);
    SimFaults silent;
    silent.silent = true;
    idle->setFaults(silent);
    const LineSettings s = settings(kFirst + 2);
    RunningLine one(busy->devicePath(), s);
    RunningLine two(idle->devicePath(), s);
    QTRY_VERIFY_WITH_TIMEOUT(one.ended() && two.ended(), kWaitMs);
    QCOMPARE(one.end.stop, LineEvent::Stop::RangeUsedUp);
    QCOMPARE(two.end.stop, LineEvent::Stop::RangeUsedUp);
    QCOMPARE(one.line->programmed(), 3);
    QCOMPARE(rowsOf(m_ledger).size(), 3);
    QVERIFY(idle->requests().size() > 0);
}

// The adapter goes while the write's reply is on its way: the unit stored
// the frame, so its MMSI is recorded as sent but not confirmed (not as
// never sent), and the line stops on the vanished port.
void TestProductionLine::aFrameHandedToAVanishingAdapterCountsAsSent()
{
    auto sim = locator(-1);
    QVERIFY(sim);
    LineSettings s = settings();
    m_log.onEvent = [&sim](const LineEvent &e) {
        if (e.kind != LineEvent::Kind::Reserved)
            return;
        QMetaObject::invokeMethod(
            sim.get(),
            [&sim] {
                SimFaults late;
                late.replyDelayMs = 500;
                sim->setFaults(late);
            },
            Qt::BlockingQueuedConnection);
    };
    // Unplugged once the frame is in, before its reply leaves.
    connect(sim.get(), &SimulatedLocator::requestReceived, sim.get(), [&sim](const QByteArray &request) {
        if (request.startsWith(char(0x55)))
            QTimer::singleShot(50, sim.get(), [&sim] { sim->unplug(); });
    });
    RunningLine running(sim->devicePath(), s);
    QTRY_VERIFY_WITH_TIMEOUT(running.ended(), kWaitMs);
    QCOMPARE(running.end.stop, LineEvent::Stop::PortFault);
    QCOMPARE(sim->writesStored(), 1);
    const QList<LedgerUnit> rows = rowsOf(m_ledger);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].mmsi, qint64(kFirst));
    QCOMPARE(rows[0].status, UnitStatus::kUnconfirmed);
}

QTEST_GUILESS_MAIN(TestProductionLine)
#include "tst_production_line.moc"
