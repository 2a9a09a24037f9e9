// The window as the program runs it (inside the application's event loop),
// asked to end while Read waits for a silent locator: by closing the window
// ("close"), by a posted quit event ("quitEvent") or by
// QCoreApplication::quit() ("quit"). Prints every message box
// that appears, the requests the locator received and whether its port was
// left free, then returns the event loop's exit code.
#include "MainWindow.h"

#include "PortSource.h"
#include "SimulatedLocator.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSerialPort>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLatin1(argv[1]) : QStringLiteral("close");

    SimulatedLocator sim;
    if (!sim.start())
        return 2;
    SimFaults silent;
    silent.silent = true;
    sim.setFaults(silent);
    const QString path = sim.devicePath();
    setPortLister([path] { return QStringList{path}; });

    MainWindow window;
    window.show();

    QTimer boxWatch;
    QObject::connect(&boxWatch, &QTimer::timeout, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            std::printf("box: %s\n", qPrintable(box->text()));
            box->buttons().first()->click();
        }
    });
    boxWatch.start(10);

    QObject::connect(&sim, &SimulatedLocator::requestReceived, &window, [&] {
        if (mode == QLatin1String("quit"))
            QCoreApplication::quit();
        else if (mode == QLatin1String("quitEvent")) // how the last window closed or a session end asks
            QCoreApplication::postEvent(qApp, new QEvent(QEvent::Quit));
        else
            window.close();
    });
    QTimer::singleShot(0, &window,
                       [&] { window.findChild<QPushButton *>(QStringLiteral("pushButton"))->click(); });

    const int code = app.exec();
    QSerialPort probe;
    probe.setPortName(path);
    std::printf("requests: %d\nport free: %s\n", int(sim.requests().size()),
                probe.open(QIODevice::ReadWrite) ? "yes" : "no");
    return code;
}
