// The window's layout report (LOCATOR_WRITER_LAYOUT_REPORT), which the
// Windows test reads to find the controls it clicks: each line must put a
// widget where it really is on the screen, after a move and a language
// switch too, and nothing is written without the variable.
#include "LayoutReport.h"
#include "MainWindow.h"

#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const char kVariable[] = "LOCATOR_WRITER_LAYOUT_REPORT";

struct ReportLine
{
    QString name;
    QRect rect;
};

// The report's lines; a line that is not "<name> <x> <y> <width> <height>"
// and a "\n" fails the test (the shell scripts that read it would take a
// "\r" for part of the height).
QList<ReportLine> readReport(const QString &path)
{
    static const QRegularExpression format(QStringLiteral("^(\\S+) (-?\\d+) (-?\\d+) (\\d+) (\\d+)\n$"));
    QList<ReportLine> lines;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine());
        const QRegularExpressionMatch match = format.match(line);
        if (!match.hasMatch()) {
            qWarning() << "not a report line:" << line;
            return {};
        }
        const auto number = [&match](int field) { return match.captured(field).toInt(); };
        lines.append({match.captured(1), QRect(number(2), number(3), number(4), number(5))});
    }
    return lines;
}

} // namespace

class TestLayoutReport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void nothingWithoutTheVariable();
    void linesMatchTheShownWindow_data();
    void linesMatchTheShownWindow();
    void followsMoveAndLanguageSwitch();

private:
    // Shows the window at a known place and waits for its first report.
    void showAndWaitForReport();
    // Where the widget is on the screen, from the window's own position and
    // the widget's place inside it.
    QRect screenRect(const QWidget *widget) const
    {
        return QRect(window->geometry().topLeft() + widget->mapTo(window.get(), QPoint(0, 0)),
                     widget->size());
    }
    // Every widget of the report is where screenRect says.
    void checkEveryLine() const;

    QTemporaryDir dir;
    QString reportPath;
    std::unique_ptr<MainWindow> window;
};

void TestLayoutReport::init()
{
    reportPath = dir.filePath(QStringLiteral("layout.txt"));
    QFile::remove(reportPath);
    window = std::make_unique<MainWindow>();
}

void TestLayoutReport::cleanup()
{
    window.reset();
    qunsetenv(kVariable);
}

void TestLayoutReport::showAndWaitForReport()
{
    qputenv(kVariable, QFile::encodeName(reportPath));
    QVERIFY(reportLayoutWhenAsked(*window));
    window->move(137, 61);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTRY_VERIFY(QFile::exists(reportPath));
}

void TestLayoutReport::checkEveryLine() const
{
    const QList<ReportLine> lines = readReport(reportPath);
    QVERIFY(lines.size() > 10);
    QCOMPARE(lines.first().name, QStringLiteral("MainWindow"));
    QCOMPARE(lines.first().rect, window->geometry());
    QSet<QString> names;
    for (const ReportLine &line : lines.mid(1)) {
        QVERIFY2(!names.contains(line.name), qPrintable(line.name));
        names.insert(line.name);
        auto *widget = window->findChild<QWidget *>(line.name);
        QVERIFY2(widget, qPrintable(line.name));
        QVERIFY2(widget->isVisible(), qPrintable(line.name));
        QCOMPARE(line.rect, screenRect(widget));
    }
}

void TestLayoutReport::nothingWithoutTheVariable()
{
    const int objects = window->findChildren<QObject *>().size();
    QVERIFY(!reportLayoutWhenAsked(*window));
    QCOMPARE(window->findChildren<QObject *>().size(), objects);
    qputenv(kVariable, "");
    QVERIFY(!reportLayoutWhenAsked(*window));
    QCOMPARE(window->findChildren<QObject *>().size(), objects);
}

void TestLayoutReport::linesMatchTheShownWindow_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("Read") << QStringLiteral("pushButton");
    QTest::newRow("Write") << QStringLiteral("pushButton_2");
    QTest::newRow("Name") << QStringLiteral("lineEdit_2");
    QTest::newRow("language") << QStringLiteral("pushButton_3");
}

void TestLayoutReport::linesMatchTheShownWindow()
{
    QFETCH(QString, name);
    showAndWaitForReport();
    checkEveryLine();
    // A click at the centre the report gives lands on the control.
    QRect rect;
    for (const ReportLine &line : readReport(reportPath)) {
        if (line.name == name)
            rect = line.rect;
    }
    QVERIFY2(rect.isValid(), "the control is not in the report");
    auto *control = window->findChild<QWidget *>(name);
    QCOMPARE(window->childAt(window->mapFromGlobal(rect.center())), control);
}

void TestLayoutReport::followsMoveAndLanguageSwitch()
{
    showAndWaitForReport();
    const QList<ReportLine> english = readReport(reportPath);

    QFile::remove(reportPath);
    window->move(window->pos() + QPoint(40, 25));
    QTRY_VERIFY(QFile::exists(reportPath));
    QTRY_COMPARE(readReport(reportPath).value(0).rect, window->geometry());
    checkEveryLine();

    QFile::remove(reportPath);
    window->findChild<QPushButton *>(QStringLiteral("pushButton_3"))->click();
    QTRY_VERIFY(QFile::exists(reportPath));
    checkEveryLine();
    // The switch moved some controls: the report is not the English one.
    const QList<ReportLine> chinese = readReport(reportPath);
    int moved = 0;
    for (int i = 1; i < english.size() && i < chinese.size(); ++i) {
        if (english[i].rect.translated(40, 25) != chinese[i].rect)
            ++moved;
    }
    QVERIFY(moved > 0);
}

QTEST_MAIN(TestLayoutReport)
#include "tst_layout_report.moc"
