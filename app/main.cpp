#include "HighDpi.h"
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
    window.show();
    return application.exec();
}
