// Shows the window as the program does; with the argument "zh" it first
// presses the language button, so the Chinese captions can be looked at
// without giving the shipped program an option for it.
#include "HighDpi.h"
#include "MainWindow.h"

#include <QApplication>
#include <QPushButton>

int main(int argc, char *argv[])
{
    enableHighDpiScaling();
    QApplication application(argc, argv);
    MainWindow window;
    if (argc > 1 && QString::fromLocal8Bit(argv[1]) == QLatin1String("zh"))
        window.findChild<QPushButton *>(QStringLiteral("pushButton_3"))->click();
    window.show();
    return application.exec();
}
