// Shows the window as the program does; with the argument "zh" it first
// presses the language button, so the Chinese captions can be looked at
// without giving the shipped program an option for it. With "production"
// it then switches production mode on, which opens the ledger dialog.
#include "HighDpi.h"
#include "MainWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

int main(int argc, char *argv[])
{
    enableHighDpiScaling();
    QApplication application(argc, argv);
    MainWindow window;
    if (argc > 1 && QString::fromLocal8Bit(argv[1]) == QLatin1String("zh"))
        window.findChild<QPushButton *>(QStringLiteral("pushButton_3"))->click();
    window.show();
    if (QCoreApplication::arguments().contains(QStringLiteral("production"))) {
        QTimer::singleShot(300, &window,
                           [&window] { window.findChild<QCheckBox *>(QStringLiteral("checkBox"))->click(); });
    }
    return application.exec();
}
