// A technician at the window in production mode, as a process of its own so
// that a test can kill it at any moment: the real window on a ledger, a
// simulated locator on a pseudo-terminal where a fresh unit arrives after
// each Write, the MMSI field set to the next free one before each Write, and
// every box closed as a user would. Each frame the locator receives is
// appended to a file at once, so what reached a unit outlives a kill.
//
//   production_station --ledger URL --station NAME --frames FILE
#include "MainWindow.h"
#include "MessageBoxCloser.h"

#include "ConfigFrame.h"
#include "Ledger.h"
#include "PortSource.h"
#include "SimulatedLocator.h"
#include "WireSizes.h"

#include <QApplication>
#include <QCheckBox>
#include <QCommandLineParser>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions(
        {{"ledger", "ledger", "URL"}, {"station", "station", "NAME"}, {"frames", "frames", "FILE"}});
    parser.process(app);

    SimulatedLocator sim;
    if (!sim.start())
        return 1;
    const QString device = sim.devicePath();
    setPortLister([device] { return QStringList{device}; });
    QFile frames(parser.value("frames"));
    if (!frames.open(QIODevice::Append))
        return 1;
    QObject::connect(&sim, &SimulatedLocator::requestReceived, [&](const QByteArray &request) {
        if (!request.startsWith("\x55\x40"))
            return;
        const ConfigRecord record = recordFromBytes(request.mid(WireSize::kRecordOffset, WireSize::kRecord));
        frames.write(QByteArray::number(record.mmsi) + '\n');
        frames.flush();
    });

    LedgerLocation where;
    QString problem;
    if (!parseLedgerLocation(parser.value("ledger"), &where, &problem))
        return 1;
    Ledger watch(QStringLiteral("watch"));
    if (!watch.open(where).ok())
        return 1;

    MainWindow window;
    window.useLedger(ProductionLedgerChoice::fromText(parser.value("ledger"), parser.value("station")));
    window.show();
    window.findChild<QCheckBox *>("checkBox")->setChecked(true);
    MessageBoxCloser closer;
    int unit = 0;
    QTimer next;
    next.setSingleShot(true);
    QObject::connect(&next, &QTimer::timeout, [&] {
        sim.setRecord(SimulatedLocator::freshRecord(++unit)); // the next unit on the cable
        qint64 mmsi = -1;
        if (!watch.nextToOffer(&mmsi).ok() || mmsi < 0) {
            std::fprintf(stderr, "no MMSI to offer\n");
            app.exit(2);
            return;
        }
        window.findChild<QLineEdit *>("lineEdit")->setText(QString::number(mmsi));
        window.findChild<QPushButton *>("pushButton_2")->click(); // returns once its box is closed
        next.start(0);
    });
    next.start(0);
    return app.exec();
}
