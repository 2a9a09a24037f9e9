// The tool's real window with a simulated locator attached, for trying every
// operation without hardware: the port search sees only the simulator's
// pseudo-terminal. The locator starts without a password (an empty password
// field is accepted) and with a realistic record.
#include "HighDpi.h"
#include "MainWindow.h"

#include "Commands.h"
#include "ConfigRecord.h"
#include "PortSource.h"
#include "SimulatedLocator.h"

#include <QApplication>

#include <cstdio>

namespace {

ConfigRecord demoRecord()
{
    ConfigRecord record;
    record.txTimer = 6; // 3 min
    record.mmsi = 412000123;
    record.name = QStringLiteral("NET 7");
    record.shipAndCargo = 30; // fishing
    record.callSign = QStringLiteral("BY1234");
    record.vendorId = QStringLiteral("KVA");
    record.vendorMode = 0;
    record.vendorNum = 87; // battery level in percent
    record.dimA = 3;
    record.dimB = 4;
    record.dimC = 1;
    record.dimD = 1;
    return record;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::addLibraryPath(QStringLiteral("./plugins"));
    enableHighDpiScaling();
    QApplication app(argc, argv);

    SimulatedLocator locator;
    if (!locator.start()) {
        std::fprintf(stderr, "locator-writer-demo: cannot create a pseudo-terminal\n");
        return 1;
    }
    locator.setPassword(QString());
    locator.setRecord(demoRecord());
    const QString path = locator.devicePath();
    setPortLister([path] { return QStringList{path}; });

    // What the locator hears, password digits masked.
    QObject::connect(&locator, &SimulatedLocator::requestReceived, [](const QByteArray &request) {
        std::fprintf(stderr, "locator received: %s\n",
                     qPrintable(redactCommand(QString::fromLatin1(request.toHex(' ').toUpper()))));
    });

    std::fprintf(stderr, "Simulated locator on %s, no password set. Press Read to fetch its record.\n",
                 qPrintable(path));

    MainWindow window;
    window.show();
    return app.exec();
}
