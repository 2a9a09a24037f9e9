// The Windows window as a station of a shared ledger, for a Linux test that
// runs it under Wine: production mode on the given ledger, one Write of the
// given MMSI to the locator on the given COM port, every box closed as a
// user would and printed on stdout as "title<TAB>text", then it ends.
//
// With --read-first it first reads the locator, as a technician who checks
// the first unit before switching production mode on.
//
//   wine_window_station --ledger URL --station NAME --port COMn --mmsi N --password DIGITS [--read-first]
#include "MainWindow.h"
#include "MessageBoxCloser.h"

#include "PortSource.h"

#include <QApplication>
#include <QCheckBox>
#include <QCommandLineParser>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"ledger", "ledger", "URL"},
                       {"station", "station", "NAME"},
                       {"port", "port", "COM"},
                       {"mmsi", "mmsi", "N"},
                       {"password", "password", "DIGITS"},
                       {"read-first", "read the locator first"}});
    parser.process(app);
    const QString port = parser.value("port");
    // Only the registry's serial map lists ports; the test's is opened by name.
    setPortLister([port] { return QStringList{port}; });

    MainWindow window;
    window.useLedger(ProductionLedgerChoice::fromText(parser.value("ledger"), parser.value("station")));
    window.show();
    window.findChild<QLineEdit *>("lineEdit_15")->setText(parser.value("password"));
    MessageBoxCloser closer;
    QTimer::singleShot(0, [&] {
        if (parser.isSet("read-first"))
            window.findChild<QPushButton *>("pushButton")->click(); // returns once its box is closed
        window.findChild<QCheckBox *>("checkBox")->setChecked(true);
        window.findChild<QLineEdit *>("lineEdit")->setText(parser.value("mmsi"));
        window.findChild<QPushButton *>("pushButton_2")->click(); // returns once its box is closed
        for (const ShownBox &box : closer.boxes)
            std::fputs((box.title + '\t' + QString(box.text).replace('\n', ' ') + '\n').toUtf8().constData(),
                       stdout);
        std::fflush(stdout);
        app.quit();
    });
    return app.exec();
}
