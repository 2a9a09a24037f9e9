#include "MainWindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // A deployed copy carries Qt's platform and serial-port plug-ins in a
    // folder beside it; the path must be known before the application exists.
    QCoreApplication::addLibraryPath(QStringLiteral("./plugins"));
    QApplication application(argc, argv);
    MainWindow window;
    window.show();
    return application.exec();
}
