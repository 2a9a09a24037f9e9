#include "HighDpi.h"
#include "LayoutReport.h"
#include "MainWindow.h"
#include "ProgramInfo.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    if (const auto status = answerInfoOption(argc, argv))
        return *status;
    // A deployed copy carries Qt's platform and serial-port plug-ins in a
    // folder beside it; the path must be known before the application exists.
    QCoreApplication::addLibraryPath(QStringLiteral("./plugins"));
    enableHighDpiScaling();
    QApplication application(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(LOCATOR_VERSION));
    MainWindow window;
    // Factory IT may fix the ledger and the station for a start.
    const QStringList arguments = QCoreApplication::arguments();
    const QString ledger = optionValue(arguments, QStringLiteral("--ledger"));
    const QString station = optionValue(arguments, QStringLiteral("--station"));
    if (!ledger.isEmpty() || !station.isEmpty()) {
        ProductionLedgerChoice choice
            = ledger.isEmpty() ? rememberedLedgerChoice() : ProductionLedgerChoice::fromText(ledger, station);
        if (!station.isEmpty())
            choice.station = station;
        window.useLedger(choice);
    }
    reportLayoutWhenAsked(window);
    window.show();
    return application.exec();
}
