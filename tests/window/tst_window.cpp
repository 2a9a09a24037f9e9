// The real window, driven headless: start-up state, input rules, language
// switching and the rules that tie fields together.
#include "DataFolderScope.h"
#include "FieldCatalogue.h"
#include "FormProbe.h"
#include "LanguageTexts.h"
#include "MainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMap>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QValidator>
#include <QtTest>

#include <memory>

// Registers QValidator::State so that validatorBounds_data can use it as a column type.
// LanguageTexts::Message is registered on the next line for messageTexts_data.
Q_DECLARE_METATYPE(QValidator::State)
Q_DECLARE_METATYPE(LanguageTexts::Message)

namespace {
// Compared whole with styleSheet(), so the spacing and the trailing semicolon must match the form
// character for character.
const QString grey = QStringLiteral("background-color: rgb(171, 171, 171);");
}

// init builds a new MainWindow before each test function and cleanup destroys it, so no test sees
// another test's edits, language or production mode.
class TestWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startUpState();
    void formTree();
    void defaultContents_data();
    void defaultContents();
    void startUpRecordIsTheCataloguesDefaults();
    void captionsFollowLanguage_data();
    void captionsFollowLanguage();
    void intervalKeptAcrossSwitch_data();
    void intervalKeptAcrossSwitch();
    void noIntervalStaysUnselected();
    void typing_data();
    void typing();
    void validatorBounds_data();
    void validatorBounds();
    void readOnlyGreyFields_data();
    void readOnlyGreyFields();
    void shipDimensions_data();
    void shipDimensions();
    void lengthFollowsTyping();
    void productionMode_data();
    void productionMode();
    void columnsStaySideBySide_data();
    void columnsStaySideBySide();
    void messageTexts_data();
    void messageTexts();
    void fieldsShowTheirTextInFull_data();
    void fieldsShowTheirTextInFull();

private:
    // Finds a descendant of the window by object name and type. findChild returns null when
    // nothing matches, which is why callers that take names from test data check the result with
    // QVERIFY.
    template <typename T>
    T *child(const QString &name) const
    {
        return window->findChild<T *>(name);
    }
    // Returns the visible caption of the named widget according to its kind: the window title, a
    // label's text, a button's text or a group box's title.
    QString caption(const QString &name) const;
    // The language button toggles between the two languages, so two calls bring the window back to
    // English.
    void switchLanguage() { child<QPushButton>(QStringLiteral("pushButton_3"))->click(); }

    // fieldsShowTheirTextInFull replaces this window in the middle of its test; cleanup releases
    // whichever window is current at the end.
    std::unique_ptr<MainWindow> window;
};

void TestWindow::init() { window = std::make_unique<MainWindow>(); }

void TestWindow::cleanup() { window.reset(); }

QString TestWindow::caption(const QString &name) const
{
    if (name == QLatin1String("MainWindow"))
        return window->windowTitle();
    QObject *object = window->findChild<QObject *>(name);
    if (auto label = qobject_cast<QLabel *>(object))
        return label->text();
    if (auto button = qobject_cast<QAbstractButton *>(object))
        return button->text();
    if (auto group = qobject_cast<QGroupBox *>(object))
        return group->title();
    // An unknown name, or a widget of another kind, yields this text. It never equals an expected
    // caption, so the comparison fails and the message shows the name.
    return QStringLiteral("<no caption named %1>").arg(name);
}

void TestWindow::startUpState()
{
    // The layout report's first line is also checked for this object name.
    QCOMPARE(window->objectName(), QStringLiteral("MainWindow"));
    QCOMPARE(window->windowTitle(), QStringLiteral("KV-208B Dor Ozavavi V1.9.0"));
    QCOMPARE(window->size(), QSize(433, 513));
    // The icon must also produce a non-null 32x32 pixmap, so an icon with no usable image fails
    // this test.
    QVERIFY(!window->windowIcon().isNull());
    QVERIFY(!window->windowIcon().pixmap(32, 32).isNull());
    // findChild must return null for each of the three bars, so the window has no menu bar, tool
    // bar or status bar anywhere in its tree.
    QVERIFY(!window->findChild<QMenuBar *>());
    QVERIFY(!window->findChild<QToolBar *>());
    QVERIFY(!window->findChild<QStatusBar *>());

    auto interval = child<QComboBox>(QStringLiteral("comboBox"));
    // Twenty intervals run from 30 s to 10 min in steps of 30 s. Index 3 is 2 min, the choice the
    // window must start with.
    QCOMPARE(interval->count(), 20);
    QCOMPARE(interval->currentIndex(), 3);
    QCOMPARE(interval->currentText(), QStringLiteral("2min"));

    auto shipAndCargo = child<QComboBox>(QStringLiteral("comboBox_2"));
    // The items run from 0 to 255 in order, so each item's index equals its number.
    QCOMPARE(shipAndCargo->count(), 256);
    for (int i = 0; i < shipAndCargo->count(); ++i)
        QCOMPARE(shipAndCargo->itemText(i), QString::number(i));
    QCOMPARE(shipAndCargo->currentText(), QStringLiteral("0"));

    auto model = child<QComboBox>(QStringLiteral("comboBox_3"));
    // Sixteen items, 0 to 15, again with each item's text equal to its index.
    QCOMPARE(model->count(), 16);
    for (int i = 0; i < model->count(); ++i)
        QCOMPARE(model->itemText(i), QString::number(i));
    QCOMPARE(model->currentText(), QStringLiteral("0"));

    // The extended information starts locked behind its unchecked group.
    auto extended = child<QGroupBox>(QStringLiteral("groupBox_2"));
    QVERIFY(extended->isCheckable());
    QVERIFY(!extended->isChecked());
    QVERIFY(!child<QLineEdit>(QStringLiteral("lineEdit_3"))->isEnabled());
    QVERIFY(!child<QLineEdit>(QStringLiteral("lineEdit_4"))->isEnabled());
    // Checking the group enables its fields again, which shows that the group's check state alone
    // controls them.
    extended->setChecked(true);
    QVERIFY(child<QLineEdit>(QStringLiteral("lineEdit_3"))->isEnabled());

    QVERIFY(!child<QCheckBox>(QStringLiteral("checkBox"))->isChecked());
    QCOMPARE(child<QProgressBar>(QStringLiteral("progressBar"))->value(), 0);
    // Only Read and Write are checked for a bold 10-point font.
    for (const char *name : {"pushButton", "pushButton_2"}) {
        const QFont font = child<QPushButton>(QLatin1String(name))->font();
        QVERIFY(font.bold());
        QCOMPARE(font.pointSize(), 10);
    }
    // All four password fields hide the characters typed into them.
    for (const char *name : {"lineEdit_12", "lineEdit_13", "lineEdit_14", "lineEdit_15"})
        QCOMPARE(child<QLineEdit>(QLatin1String(name))->echoMode(), QLineEdit::Password);
}

void TestWindow::formTree()
{
    // Each named layout must exist somewhere in the window; the layout's name serves as the
    // failure message.
    for (const char *name :
         {"horizontalLayout_22", "verticalLayout_7", "verticalLayout_2", "verticalLayout_3", "verticalLayout",
          "verticalLayout_4", "horizontalLayout_4", "horizontalLayout"})
        QVERIFY2(window->findChild<QLayout *>(QLatin1String(name)), name);

    // Fields sit in their groups, so disabling a group freezes its fields.
    const QList<QPair<QString, QString>> placement{
        {"lineEdit", "groupBox"},         {"comboBox", "groupBox"},         {"comboBox_2", "groupBox_2"},
        {"lineEdit_9", "groupBox_2"},     {"lineEdit_11", "groupBox_2"},    {"lineEdit_12", "groupBox_3"},
        {"pushButton_5", "groupBox_3"},   {"lineEdit_15", "groupBox_3"},    {"pushButton_3", "centralWidget"},
        {"checkBox", "centralWidget"},    {"progressBar", "centralWidget"}, {"pushButton", "centralWidget"},
        {"pushButton_2", "centralWidget"}};
    // Compares the direct parent widget, so a field wrapped in an extra container fails even if it
    // still sits inside the right group.
    for (const auto &item : placement) {
        auto widget = child<QWidget>(item.first);
        QVERIFY2(widget, qPrintable(item.first));
        QCOMPARE(widget->parentWidget()->objectName(), item.second);
    }

    // No explicit tab order: the keyboard walks the fields as the tree creates them.
    const QStringList expected{"lineEdit",    "lineEdit_2",   "comboBox",    "groupBox_2",   "comboBox_2",
                               "lineEdit_3",  "lineEdit_8",   "comboBox_3",  "lineEdit_9",   "lineEdit_4",
                               "lineEdit_5",  "lineEdit_6",   "lineEdit_7",  "lineEdit_10",  "lineEdit_11",
                               "lineEdit_12", "lineEdit_13",  "lineEdit_14", "pushButton_4", "pushButton_5",
                               "lineEdit_15", "pushButton_3", "checkBox",    "pushButton",   "pushButton_2"};
    // Walks the focus chain once round, from lineEdit back to itself, keeping only the listed
    // names. Labels and other members of the chain therefore do not affect the result.
    QStringList order;
    QWidget *first = child<QWidget>(expected.first());
    QWidget *widget = first;
    do {
        if (expected.contains(widget->objectName()))
            order << widget->objectName();
        // nextInFocusChain wraps around, so the loop ends when it reaches first again.
        widget = widget->nextInFocusChain();
    } while (widget != first);
    // The order must match exactly: a field created at another place in the tree changes the Tab
    // order and fails here.
    QCOMPARE(order, expected);
}

// These are the texts the form shows before any Read. The four password fields and the vendor id
// start empty.
void TestWindow::defaultContents_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("text");

    QTest::newRow("MMSI") << "lineEdit"
                          << "1234567";
    QTest::newRow("ship name") << "lineEdit_2"
                               << "KV000001";
    QTest::newRow("call sign") << "lineEdit_3"
                               << "BO12345";
    QTest::newRow("vendor id empty") << "lineEdit_8"
                                     << "";
    QTest::newRow("serial number") << "lineEdit_9"
                                   << "100";
    QTest::newRow("A") << "lineEdit_4"
                       << "0";
    QTest::newRow("B") << "lineEdit_5"
                       << "0";
    QTest::newRow("C") << "lineEdit_6"
                       << "0";
    QTest::newRow("D") << "lineEdit_7"
                       << "0";
    QTest::newRow("length") << "lineEdit_10"
                            << "0";
    QTest::newRow("width") << "lineEdit_11"
                           << "0";
    QTest::newRow("old password empty") << "lineEdit_12"
                                        << "";
    QTest::newRow("new password empty") << "lineEdit_13"
                                        << "";
    QTest::newRow("new password again empty") << "lineEdit_14"
                                              << "";
    QTest::newRow("check password empty") << "lineEdit_15"
                                          << "";
}

void TestWindow::defaultContents()
{
    QFETCH(QString, objectName);
    QFETCH(QString, text);
    auto edit = child<QLineEdit>(objectName);
    QVERIFY(edit);
    QCOMPARE(edit->text(), text);
}

void TestWindow::startUpRecordIsTheCataloguesDefaults()
{
    // The form file holds the window's start-up values; the command-line
    // tool takes the same ones from the field catalogue.
    QCOMPARE(recordInWindow(window.get()), formDefaults());
}

// Captions are compared exactly. The rows pin full-width colons against ASCII ones and the
// trailing spaces that pad some labels, and both differ between the two languages.
void TestWindow::captionsFollowLanguage_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("chinese");

    QTest::newRow("title") << "MainWindow"
                           << "KV-208B Dor Ozavavi V1.9.0"
                           << "KV-208B 网位仪写码软件 V1.9.0";
    QTest::newRow("language button") << "pushButton_3"
                                     << "<中文>"
                                     << "<ENGLISH>";
    QTest::newRow("basic group") << "groupBox"
                                 << "Basic information"
                                 << "基本信息";
    // This caption is the same in both languages, including its full-width colon.
    QTest::newRow("MMSI, the same in both") << "label"
                                            << "MMSI："
                                            << "MMSI：";
    QTest::newRow("name, padded") << "label_2"
                                  << "Name:  "
                                  << "船名 ：";
    QTest::newRow("TX timer, ASCII colon") << "label_3"
                                           << "TX Timer:"
                                           << "重复发射间隔:";
    QTest::newRow("extended group") << "groupBox_2"
                                    << "Extended information"
                                    << "扩展信息";
    QTest::newRow("ship and cargo") << "label_4"
                                    << "ShipAndCargo:"
                                    << "船舶货物类型：";
    QTest::newRow("call sign") << "label_5"
                               << "CallSign："
                               << "呼号：";
    QTest::newRow("vendor id") << "label_10"
                               << "VendorId："
                               << "制造商ID：";
    QTest::newRow("vendor mode") << "label_12"
                                 << "VendorMode："
                                 << "单位模式码：";
    QTest::newRow("vendor num") << "label_11"
                                << "VendorNum(Battery Level%)："
                                << "单位序列号(电池电量%)：";
    QTest::newRow("A") << "label_6"
                       << "Reference point A(m):"
                       << "天线位置参考点A(m):";
    QTest::newRow("B") << "label_7"
                       << "Reference point B(m):"
                       << "天线位置参考点B(m):";
    QTest::newRow("C") << "label_8"
                       << "Reference point C(m):"
                       << "天线位置参考点C(m):";
    QTest::newRow("D") << "label_9"
                       << "Reference point D(m):"
                       << "天线位置参考点D(m):";
    QTest::newRow("length, one trailing space") << "label_13"
                                                << "Ship length(A+B)(m): "
                                                << "船舶长度(A+B)(m):";
    QTest::newRow("width, two trailing spaces") << "label_14"
                                                << "Ship width(C+D)(m):  "
                                                << "船舶宽度(C+D)(m):";
    QTest::newRow("production mode") << "checkBox"
                                     << "Production mode"
                                     << "量产模式";
    QTest::newRow("read") << "pushButton"
                          << "Read"
                          << "读取";
    QTest::newRow("write") << "pushButton_2"
                           << "Write"
                           << "写入";
    QTest::newRow("set password") << "pushButton_4"
                                  << "Set PSW"
                                  << "修改密码";
    QTest::newRow("clear password") << "pushButton_5"
                                    << "CLR PSW"
                                    << "清空密码";
    QTest::newRow("old password, padded") << "label_15"
                                          << "Old PSW:    "
                                          << "原密码：  ";
    QTest::newRow("new password, padded") << "label_16"
                                          << "New PSW:    "
                                          << "新密码：  ";
    QTest::newRow("new password again, padded") << "label_17"
                                                << "New PSW2:      "
                                                << "确认新密码：";
    QTest::newRow("check password, padded") << "label_18"
                                            << "Check PSW:  "
                                            << "读写密码验证：  ";
    QTest::newRow("password group") << "groupBox_3"
                                    << "Password Config"
                                    << "密码设定";
}

// Checks English, then Chinese after one switch, then English again after a second switch, so a
// switch that cannot go back also fails.
void TestWindow::captionsFollowLanguage()
{
    QFETCH(QString, objectName);
    QFETCH(QString, english);
    QFETCH(QString, chinese);

    QCOMPARE(caption(objectName), english);
    switchLanguage();
    QCOMPARE(caption(objectName), chinese);
    switchLanguage();
    QCOMPARE(caption(objectName), english);
}

// Index i stands for (i + 1) × 30 s. For example, index 14 is 450 s, shown as 7m30s, and index 19
// is 600 s, shown as 10min. Whole minutes read "Nmin" and half minutes "NmMs", except index 0,
// which reads "30s".
void TestWindow::intervalKeptAcrossSwitch_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("chinese");

    QTest::newRow("first, 30 s") << 0 << "30s"
                                 << "30秒";
    QTest::newRow("1 min") << 1 << "1min"
                           << "1分钟";
    QTest::newRow("1 min 30 s") << 2 << "1m30s"
                                << "1分钟30秒";
    QTest::newRow("start-up choice, 2 min") << 3 << "2min"
                                            << "2分钟";
    QTest::newRow("7 min 30 s") << 14 << "7m30s"
                                << "7分钟30秒";
    QTest::newRow("9 min 30 s") << 18 << "9m30s"
                                << "9分钟30秒";
    QTest::newRow("last, 10 min") << 19 << "10min"
                                  << "10分钟";
}

// After each switch the list still holds 20 items with the same index selected, so the selection
// is kept by position and only the texts change language.
void TestWindow::intervalKeptAcrossSwitch()
{
    QFETCH(int, index);
    QFETCH(QString, english);
    QFETCH(QString, chinese);

    auto interval = child<QComboBox>(QStringLiteral("comboBox"));
    interval->setCurrentIndex(index);
    QCOMPARE(interval->currentText(), english);

    switchLanguage();
    QCOMPARE(interval->count(), 20);
    QCOMPARE(interval->currentIndex(), index);
    QCOMPARE(interval->currentText(), chinese);

    switchLanguage();
    QCOMPARE(interval->count(), 20);
    QCOMPARE(interval->currentIndex(), index);
    QCOMPARE(interval->currentText(), english);
}

// Index -1 means no interval is chosen. The switch refills the 20 texts but must not select one of
// them.
void TestWindow::noIntervalStaysUnselected()
{
    auto interval = child<QComboBox>(QStringLiteral("comboBox"));
    interval->setCurrentIndex(-1);
    switchLanguage();
    QCOMPARE(interval->currentIndex(), -1);
    QCOMPARE(interval->count(), 20);
    switchLanguage();
    QCOMPARE(interval->currentIndex(), -1);
}

// keyClicks types one character at a time, and the validator judges the text after each key. A key
// that would make the text invalid is dropped while later keys are still tried: "512" in A leaves
// "51", since 512 is above 511.
void TestWindow::typing_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");

    QTest::newRow("MMSI takes nine digits") << "lineEdit"
                                            << "999999999"
                                            << "999999999";
    QTest::newRow("MMSI refuses a tenth digit") << "lineEdit"
                                                << "1234567890"
                                                << "123456789";
    // Only the digits get through, so "-1,2.3 a+4" leaves 1234.
    QTest::newRow("MMSI refuses sign, separators, letters") << "lineEdit"
                                                            << "-1,2.3 a+4"
                                                            << "1234";
    QTest::newRow("A takes 511") << "lineEdit_4"
                                 << "511"
                                 << "511";
    QTest::newRow("A refuses a fourth digit") << "lineEdit_4"
                                              << "1234"
                                              << "123";
    QTest::newRow("A refuses 512") << "lineEdit_4"
                                   << "512"
                                   << "51";
    QTest::newRow("B refuses 999") << "lineEdit_5"
                                   << "999"
                                   << "99";
    QTest::newRow("C takes 63") << "lineEdit_6"
                                << "63"
                                << "63";
    QTest::newRow("C refuses a third digit") << "lineEdit_6"
                                             << "630"
                                             << "63";
    QTest::newRow("C refuses 64") << "lineEdit_6"
                                  << "64"
                                  << "6";
    // D has the same limit as C: 99 is above 63, so the second 9 is dropped.
    QTest::newRow("D refuses 99") << "lineEdit_7"
                                  << "99"
                                  << "9";
    QTest::newRow("old password refuses a seventh digit") << "lineEdit_12"
                                                          << "1234567"
                                                          << "123456";
    QTest::newRow("new password refuses a seventh digit") << "lineEdit_13"
                                                          << "9876543"
                                                          << "987654";
    QTest::newRow("new password again refuses a seventh digit") << "lineEdit_14"
                                                                << "0000001"
                                                                << "000000";
    QTest::newRow("check password refuses a seventh digit") << "lineEdit_15"
                                                            << "1234567"
                                                            << "123456";
    // Letters are dropped and the digits around them are kept: "12ab34" leaves 1234.
    QTest::newRow("password refuses letters") << "lineEdit_15"
                                              << "12ab34"
                                              << "1234";
    QTest::newRow("name takes capitals, digits, space") << "lineEdit_2"
                                                        << "KV 000-01"
                                                        << "KV 000-01";
    // Lower-case letters are refused while capitals and digits are kept: "kvAb1" leaves A1.
    QTest::newRow("name refuses lower case") << "lineEdit_2"
                                             << "kvAb1"
                                             << "A1";
    QTest::newRow("name takes ?, [ and @") << "lineEdit_2"
                                           << "?[@"
                                           << "?[@";
    // Together with the next row, this row shows that the name accepts every character from space
    // through underscore: capitals, digits and the punctuation listed.
    QTest::newRow("name takes all punctuation from space to _") << "lineEdit_2"
                                                                << " !\"#$%&'()*+,-./:;<="
                                                                << " !\"#$%&'()*+,-./:;<=";
    QTest::newRow("name takes the rest up to _") << "lineEdit_2"
                                                 << ">?@[\\]^_"
                                                 << ">?@[\\]^_";
    // The characters above the underscore are refused one by one, so only the capitals between
    // them remain.
    QTest::newRow("name refuses grave accent, { and ~") << "lineEdit_2"
                                                        << "A`B{C~D|E}"
                                                        << "ABCDE";
    QTest::newRow("name stops after 20 characters") << "lineEdit_2"
                                                    << "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                    << "ABCDEFGHIJKLMNOPQRST";
    QTest::newRow("call sign takes capitals and digits") << "lineEdit_3"
                                                         << "BO12345"
                                                         << "BO12345";
    QTest::newRow("call sign refuses lower case") << "lineEdit_3"
                                                  << "bo12"
                                                  << "12";
    // The call sign keeps only capitals and digits: "B-1 X?" leaves B1X.
    QTest::newRow("call sign refuses punctuation and space") << "lineEdit_3"
                                                             << "B-1 X?"
                                                             << "B1X";
    QTest::newRow("call sign stops after 7") << "lineEdit_3"
                                             << "ABCDEFGH"
                                             << "ABCDEFG";
    // The vendor id takes only capitals, and at most 3 of them.
    QTest::newRow("vendor id refuses lower case") << "lineEdit_8"
                                                  << "abC"
                                                  << "C";
    QTest::newRow("vendor id refuses digits") << "lineEdit_8"
                                              << "A1B"
                                              << "AB";
    QTest::newRow("vendor id stops after 3") << "lineEdit_8"
                                             << "ABCD"
                                             << "ABC";
}

void TestWindow::typing()
{
    QFETCH(QString, objectName);
    QFETCH(QString, typed);
    QFETCH(QString, shown);

    // Checking groupBox_2 first enables the extended fields, which start disabled and would take
    // no typing.
    child<QGroupBox>(QStringLiteral("groupBox_2"))->setChecked(true);
    auto edit = child<QLineEdit>(objectName);
    QVERIFY(edit);
    QVERIFY(edit->isEnabled());
    // Cleared first, so the default contents play no part in what the field ends up showing.
    edit->clear();
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), shown);
}

// Here whole strings are validated at once, as a paste would bring them. An invalid string is
// refused outright instead of being cut short as in typing.
void TestWindow::validatorBounds_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QValidator::State>("state");

    // Whole inputs, as a paste or an operation would bring them.
    QTest::newRow("MMSI top") << "lineEdit"
                              << "999999999" << QValidator::Acceptable;
    // An empty MMSI is Intermediate: it may stand while editing but is not a finished value.
    QTest::newRow("MMSI empty is unfinished") << "lineEdit"
                                              << "" << QValidator::Intermediate;
    QTest::newRow("A 512 pasted") << "lineEdit_4"
                                  << "512" << QValidator::Invalid;
    QTest::newRow("C 64 pasted") << "lineEdit_6"
                                 << "64" << QValidator::Invalid;
    // A leading zero is allowed within D's two digits, so "07" is accepted. "063" has three digits
    // and is Invalid even though 63 itself is allowed.
    QTest::newRow("D with a leading zero") << "lineEdit_7"
                                           << "07" << QValidator::Acceptable;
    QTest::newRow("D, three digits with a leading zero") << "lineEdit_7"
                                                         << "063" << QValidator::Invalid;
    // The limit counts characters, not value: "0000001" is Invalid although its value is 1.
    QTest::newRow("password, seven digits with leading zeros") << "lineEdit_15"
                                                               << "0000001" << QValidator::Invalid;
    QTest::newRow("MMSI, ten digits with a leading zero") << "lineEdit"
                                                          << "0123456789" << QValidator::Invalid;
    // 1048575 is 2^20 − 1, the largest 20-bit value; the next row shows that one more is Invalid.
    QTest::newRow("serial number top, 20 bits") << "lineEdit_9"
                                                << "1048575" << QValidator::Acceptable;
    QTest::newRow("serial number above 20 bits") << "lineEdit_9"
                                                 << "1048576" << QValidator::Invalid;
    QTest::newRow("password six digits") << "lineEdit_12"
                                         << "000000" << QValidator::Acceptable;
    // A single space is already a complete name.
    QTest::newRow("name a lone space") << "lineEdit_2"
                                       << " " << QValidator::Acceptable;
    QTest::newRow("name empty is unfinished") << "lineEdit_2"
                                              << "" << QValidator::Intermediate;
    // Characters outside the allowed range, Chinese ones included, make the whole input Invalid.
    QTest::newRow("name Chinese") << "lineEdit_2"
                                  << "渔船" << QValidator::Invalid;
    QTest::newRow("call sign with space") << "lineEdit_3"
                                          << "AB 1" << QValidator::Invalid;
}

void TestWindow::validatorBounds()
{
    QFETCH(QString, objectName);
    QFETCH(QString, input);
    QFETCH(QValidator::State, state);

    // Uses the field's own validator. The cursor is placed at the end of the input, as it would be
    // after a paste.
    const QValidator *validator = child<QLineEdit>(objectName)->validator();
    QVERIFY(validator);
    // validate takes the position and the input by reference and may change both; here both are
    // local copies.
    int pos = input.size();
    QCOMPARE(validator->validate(input, pos), state);
}

// Each maxLength fits the largest value its field can show: 1048575 has 7 digits, length 511 + 511
// = 1022 has 4, and width 63 + 63 = 126 has 3.
void TestWindow::readOnlyGreyFields_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<int>("maxLength");

    QTest::newRow("serial number") << "lineEdit_9" << 7;
    QTest::newRow("length") << "lineEdit_10" << 4;
    QTest::newRow("width") << "lineEdit_11" << 3;
}

void TestWindow::readOnlyGreyFields()
{
    QFETCH(QString, objectName);
    QFETCH(int, maxLength);

    // The group is checked first so the fields are enabled. It is then the read-only flag, not a
    // disabled group, that stops the keys.
    child<QGroupBox>(QStringLiteral("groupBox_2"))->setChecked(true);
    auto edit = child<QLineEdit>(objectName);
    QVERIFY(edit->isReadOnly());
    QCOMPARE(edit->styleSheet(), grey);
    QCOMPARE(edit->maxLength(), maxLength);
    const QString before = edit->text();
    // A typed digit and a Backspace must both leave the text exactly as it was.
    QTest::keyClicks(edit, QStringLiteral("5"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), before);
}

// Length is A + B and width is C + D, with an empty field counting as 0. For example, "empty B and
// C" gives 7 + 0 = 7 and 0 + 5 = 5.
void TestWindow::shipDimensions_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("c");
    QTest::addColumn<QString>("d");
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("width");

    QTest::newRow("all maxima fit their fields") << "511"
                                                 << "511"
                                                 << "63"
                                                 << "63"
                                                 << "1022"
                                                 << "126";
    QTest::newRow("empty A counts as 0") << ""
                                         << "20"
                                         << ""
                                         << ""
                                         << "20"
                                         << "0";
    QTest::newRow("empty B and C") << "7"
                                   << ""
                                   << ""
                                   << "5"
                                   << "7"
                                   << "5";
    QTest::newRow("back to zero") << "0"
                                  << "0"
                                  << "0"
                                  << "0"
                                  << "0"
                                  << "0";
}

// groupBox_2 stays unchecked here, so the four fields are disabled. setText still reaches them,
// and the sums are recomputed all the same.
void TestWindow::shipDimensions()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, c);
    QFETCH(QString, d);
    QFETCH(QString, length);
    QFETCH(QString, width);

    // Set by code, as Read fills the form: the rules run all the same.
    const QStringList names{"lineEdit_4", "lineEdit_5", "lineEdit_6", "lineEdit_7"};
    const QStringList values{a, b, c, d};
    // Start from non-zero values so that each result is a recomputation.
    for (const QString &name : names)
        child<QLineEdit>(name)->setText(QStringLiteral("9"));
    // The fields are set in order A, B, C, D, so intermediate sums occur along the way; only the
    // final length and width are checked.
    for (int i = 0; i < names.size(); ++i)
        child<QLineEdit>(names[i])->setText(values[i]);

    QCOMPARE(child<QLineEdit>(QStringLiteral("lineEdit_10"))->text(), length);
    QCOMPARE(child<QLineEdit>(QStringLiteral("lineEdit_11"))->text(), width);
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(child<QLineEdit>(names[i])->text(), values[i]); // never rewritten
}

// Length changes after each key typed into A. With B at 20: clearing A gives 20, typing "12" gives
// 32, one Backspace leaves "1" and gives 21, and a second Backspace empties A and gives 20 again.
void TestWindow::lengthFollowsTyping()
{
    child<QGroupBox>(QStringLiteral("groupBox_2"))->setChecked(true);
    auto a = child<QLineEdit>(QStringLiteral("lineEdit_4"));
    auto length = child<QLineEdit>(QStringLiteral("lineEdit_10"));
    child<QLineEdit>(QStringLiteral("lineEdit_5"))->setText(QStringLiteral("20"));
    a->clear();
    QCOMPARE(length->text(), QStringLiteral("20"));
    QTest::keyClicks(a, QStringLiteral("12"));
    QCOMPARE(length->text(), QStringLiteral("32"));
    QTest::keyClick(a, Qt::Key_Backspace);
    QCOMPARE(length->text(), QStringLiteral("21"));
    QTest::keyClick(a, Qt::Key_Backspace);
    QCOMPARE(length->text(), QStringLiteral("20"));
}

// Once production mode is on, each row's MMSI is copied into the name, and an empty MMSI gives an
// empty name.
void TestWindow::productionMode_data()
{
    QTest::addColumn<QString>("mmsi");

    QTest::newRow("usual MMSI") << "412345678";
    QTest::newRow("empty MMSI empties the name") << "";
    QTest::newRow("full MMSI") << "999999999";
}

void TestWindow::productionMode()
{
    QFETCH(QString, mmsi);

    auto mmsiEdit = child<QLineEdit>(QStringLiteral("lineEdit"));
    auto name = child<QLineEdit>(QStringLiteral("lineEdit_2"));
    auto extended = child<QGroupBox>(QStringLiteral("groupBox_2"));
    auto production = child<QCheckBox>(QStringLiteral("checkBox"));

    // The MMSI is set while production mode is still off, so the name keeps its default text.
    mmsiEdit->setText(mmsi);
    QCOMPARE(name->text(), QStringLiteral("KV000001")); // not mirrored while off

    // Switching it on asks which ledger to use; OK with this user's own.
    DataFolderScope dataFolder;
    // The click below opens a modal dialog whose event loop runs this queued call. The call
    // accepts the dialog if one is active, so the test does not block, and does nothing otherwise.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (dialog)
            dialog->accept();
    });
    production->click();
    QVERIFY(production->isChecked());
    QCOMPARE(name->text(), mmsi);
    // While production mode is on, the name field and the whole extended group are disabled.
    QVERIFY(!name->isEnabled());
    QVERIFY(!extended->isEnabled());

    // The name follows each key typed into the MMSI.
    QTest::keyClicks(mmsiEdit, QStringLiteral("7"));
    QCOMPARE(name->text(), mmsiEdit->text());
    const QString last = mmsiEdit->text();

    // Switching off enables the fields again and leaves the name as it was.
    production->click();
    QVERIFY(!production->isChecked());
    QVERIFY(name->isEnabled());
    QVERIFY(extended->isEnabled());
    QCOMPARE(name->text(), last); // the name keeps the last MMSI

    // After production mode is switched off, MMSI edits no longer reach the name.
    mmsiEdit->clear();
    QTest::keyClicks(mmsiEdit, QStringLiteral("123"));
    QCOMPARE(name->text(), last);
}

// The rows are the start-up size, a larger size, and one too small for the window's full layout.
void TestWindow::columnsStaySideBySide_data()
{
    QTest::addColumn<QSize>("size");

    QTest::newRow("start-up size") << QSize(433, 513);
    QTest::newRow("wide") << QSize(1000, 700);
    QTest::newRow("squeezed") << QSize(200, 200);
}

void TestWindow::columnsStaySideBySide()
{
    QFETCH(QSize, size);

    // Shown and exposed first, so that resize and layout act on a real window.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->resize(size);
    // activate applies the layout at once, so the geometries read below reflect the new size
    // without waiting for pending events.
    window->centralWidget()->layout()->activate();

    auto left = child<QGroupBox>(QStringLiteral("groupBox_2"));
    auto right = child<QGroupBox>(QStringLiteral("groupBox_3"));
    // Both rectangles are taken in window coordinates, so the two groups having different parents
    // does not matter.
    const QRect leftRect(left->mapTo(window.get(), QPoint()), left->size());
    const QRect rightRect(right->mapTo(window.get(), QPoint()), right->size());
    // Strictly to the left: the data column must end before the password column begins, at every
    // size.
    QVERIFY2(leftRect.right() < rightRect.left(), "the password group must stay right of the data groups");
    // The MMSI and name fields keep their width whatever the window's size.
    for (const char *name : {"lineEdit", "lineEdit_2"}) {
        auto edit = child<QLineEdit>(QLatin1String(name));
        // Width, minimum and maximum are all equal, so the layout can neither stretch nor squeeze
        // these fields.
        QCOMPARE(edit->width(), edit->minimumWidth());
        QCOMPARE(edit->minimumWidth(), edit->maximumWidth());
        QVERIFY(edit->width() >= 150);
    }
    // Fixed at 90, or wider where the font needs it for six password characters.
    auto password = child<QLineEdit>(QStringLiteral("lineEdit_12"));
    // The minimum and maximum widths are equal, so the password field's width is fixed.
    QCOMPARE(password->minimumWidth(), password->maximumWidth());
    QVERIFY(password->minimumWidth() >= 90);
    QCOMPARE(password->width(), password->minimumWidth());
    // Nothing is squeezed below its own size hint: captions are not cut off.
    for (const char *name : {"label_11", "label_13", "label_18"}) {
        // The three labels checked are the battery-level caption, the length caption and the
        // check-password caption.
        auto label = child<QLabel>(QLatin1String(name));
        QVERIFY2(label->width() >= label->minimumSizeHint().width(), name);
    }
}

// WrongPassword and WrongOldPassword share their English title and text but differ in Chinese.
// NewPasswordsDiffer keeps the English title Fail but has its own Chinese title.
void TestWindow::messageTexts_data()
{
    using LanguageTexts::Message;
    QTest::addColumn<Message>("message");
    QTest::addColumn<QString>("englishTitle");
    QTest::addColumn<QString>("englishText");
    QTest::addColumn<QString>("chineseTitle");
    QTest::addColumn<QString>("chineseText");

    QTest::newRow("no locator") << Message::DeviceNotFound << "Fail"
                                << "Can not find Dor ozavavi!"
                                << "失败"
                                << "找不到设备！";
    QTest::newRow("read/write password refused") << Message::WrongPassword << "Fail"
                                                 << "Error Password!"
                                                 << "失败"
                                                 << "密码错误！";
    QTest::newRow("read failed") << Message::ReadFailed << "Fail"
                                 << "Failed to read data!"
                                 << "失败"
                                 << "读取数据失败！";
    QTest::newRow("read succeeded") << Message::ReadSucceeded << "Success"
                                    << "Read the data successfully!"
                                    << "成功"
                                    << "读取数据成功！";
    // The MMSI message uses full-width exclamation marks even in English.
    QTest::newRow("MMSI missing, full-width marks") << Message::MmsiMissing << "ERROR"
                                                    << "Please input the MMSI！！！"
                                                    << "出错"
                                                    << "MMSI不能为空！！！";
    QTest::newRow("write failed") << Message::WriteFailed << "Fail"
                                  << "Failed to write data!"
                                  << "失败"
                                  << "写入数据失败！";
    QTest::newRow("write succeeded") << Message::WriteSucceeded << "Success"
                                     << "Write the data successfully!"
                                     << "成功"
                                     << "写入数据成功！";
    QTest::newRow("new passwords differ, own Chinese title") << Message::NewPasswordsDiffer << "Fail"
                                                             << "The PSW1 not the same as PSW2 !"
                                                             << "错误"
                                                             << "两次输入的新密码不一致!";
    QTest::newRow("old password refused") << Message::WrongOldPassword << "Fail"
                                          << "Error Password!"
                                          << "失败"
                                          << "原密码错误！";
    QTest::newRow("password cleared") << Message::PasswordCleared << "Success"
                                      << "Clear the password successfully!"
                                      << "成功"
                                      << "清空密码成功！";
    QTest::newRow("password set") << Message::PasswordSet << "Success"
                                  << "Set the password successfully!"
                                  << "成功"
                                  << "设置密码成功！";
}

// Calls messageText directly; no window is involved.
void TestWindow::messageTexts()
{
    QFETCH(LanguageTexts::Message, message);
    QFETCH(QString, englishTitle);
    QFETCH(QString, englishText);
    QFETCH(QString, chineseTitle);
    QFETCH(QString, chineseText);

    // Any non-zero flag means English, as the window's flag does.
    for (const quint8 language : {quint8(1), quint8(2), quint8(255)}) {
        const LanguageTexts::MessageText english = LanguageTexts::messageText(message, language);
        QCOMPARE(english.title, englishTitle);
        QCOMPARE(english.text, englishText);
    }
    // kChinese is the only flag value checked for Chinese.
    const LanguageTexts::MessageText chinese = LanguageTexts::messageText(message, LanguageTexts::kChinese);
    QCOMPARE(chinese.title, chineseTitle);
    QCOMPARE(chinese.text, chineseText);
}

// Six rows, one per language at 100 %, 150 % and 200 %.
void TestWindow::fieldsShowTheirTextInFull_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<qreal>("fontScale");

    // A larger font with widgets of the same size is what a display scaled
    // to 150 % or 200 % gives a program that does not scale as a whole, and
    // what larger text in the system settings gives any program.
    for (const qreal scale : {1.0, 1.5, 2.0}) {
        // qRound turns a scale of 1.5 into 150 for the row name.
        const QByteArray percent = QByteArray::number(qRound(scale * 100)) + " % text";
        QTest::newRow("English, " + percent) << false << scale;
        QTest::newRow("Chinese, " + percent) << true << scale;
    }
}

void TestWindow::fieldsShowTheirTextInFull()
{
    QFETCH(bool, chinese);
    QFETCH(qreal, fontScale);

    // The application font is enlarged only while the window is built, so its widgets take the
    // larger font. It is then restored so that later windows start from the normal font.
    const QFont normalFont = QApplication::font();
    QFont font = normalFont;
    font.setPointSizeF(normalFont.pointSizeF() * fontScale);
    QApplication::setFont(font);
    // Replaces the window that init built, whose widgets have the normal font.
    window = std::make_unique<MainWindow>();
    QApplication::setFont(normalFont);
    // The language is switched before the window is shown, so the checks below see the Chinese
    // captions and the layout they produce.
    if (chinese)
        switchLanguage();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->centralWidget()->layout()->activate();

    // The widest texts each field is there to show: a full password, the
    // battery level at 100 %, the largest MMSI, a long ship name as read from
    // a locator and 20 of the widest characters a name may have, and the
    // default contents of the others.
    QMultiMap<QString, QString> widest;
    // A QMultiMap lets the name field have several candidate texts, and each of them is checked.
    for (const char *name : {"lineEdit_12", "lineEdit_13", "lineEdit_14", "lineEdit_15"})
        widest.insert(QLatin1String(name), QStringLiteral("123456"));
    widest.insert(QStringLiteral("lineEdit_9"), QStringLiteral("100"));
    widest.insert(QStringLiteral("lineEdit"), QStringLiteral("999999999"));
    for (const QString &name : {QStringLiteral("SHANDONG RONGCHENG 7"), QString(20, QLatin1Char('W')),
                                QString(20, QLatin1Char('@')), QString(20, QLatin1Char('M'))})
        widest.insert(QStringLiteral("lineEdit_2"), name);
    const QList<QLineEdit *> edits = window->findChildren<QLineEdit *>();
    // The form has 15 line edits of its own, lineEdit and lineEdit_2 to lineEdit_15, so fewer than
    // 15 means fields are missing.
    QVERIFY(edits.size() >= 15);
    for (QLineEdit *edit : edits) {
        // Line edits inside combo boxes belong to the combos, not to the form, so they are
        // skipped.
        if (qobject_cast<QComboBox *>(edit->parentWidget()))
            continue;
        // A field with no listed candidate is checked with the text it holds now.
        const QStringList texts = widest.contains(edit->objectName()) ? widest.values(edit->objectName())
                                                                      : QStringList{edit->text()};
        for (const QString &text : texts) {
            // The width is measured on the text as lineEditShownText gives it for this field, and
            // compared with the room that lineEditTextRoom reports.
            const QString shown = lineEditShownText(edit, text);
            const int needed = edit->fontMetrics().horizontalAdvance(shown);
            QVERIFY2(needed <= lineEditTextRoom(edit),
                     qPrintable(QStringLiteral("%1: \"%2\" needs %3 px, has %4 px")
                                    .arg(edit->objectName(), shown)
                                    .arg(needed)
                                    .arg(lineEditTextRoom(edit))));
        }
    }
    // The MMSI and name fields stay one width, as the form draws them.
    QCOMPARE(child<QLineEdit>(QStringLiteral("lineEdit"))->width(),
             child<QLineEdit>(QStringLiteral("lineEdit_2"))->width());
    // Captions and buttons get at least the width they ask for.
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        // Only labels and buttons are checked; other widgets may be narrower than their size hint.
        if (!qobject_cast<QLabel *>(widget) && !qobject_cast<QAbstractButton *>(widget))
            continue;
        QVERIFY2(widget->width() >= widget->minimumSizeHint().width(),
                 qPrintable(QStringLiteral("%1: %2 px of %3")
                                .arg(widget->objectName())
                                .arg(widget->width())
                                .arg(widget->minimumSizeHint().width())));
    }
}

// QTEST_MAIN creates a QApplication, which the widgets need.
QTEST_MAIN(TestWindow)
#include "tst_window.moc"
