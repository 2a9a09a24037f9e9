#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Every text the window shows in two languages. A language is the window's
// flag: 0 selects Chinese, any other value English.
namespace LanguageTexts {

constexpr quint8 kChinese = 0;
constexpr quint8 kEnglish = 1;

// The captions that follow the language, one per widget (object name in the
// comment), in the order in which the window applies them.
struct Captions
{
    QString windowTitle;
    QString languageButton;       // pushButton_3: names the language a click switches to
    QString basicGroup;           // groupBox
    QString nameLabel;            // label_2
    QString txTimerLabel;         // label_3
    QString extendedGroup;        // groupBox_2
    QString shipAndCargoLabel;    // label_4
    QString callSignLabel;        // label_5
    QString vendorIdLabel;        // label_10
    QString vendorModeLabel;      // label_12
    QString vendorNumLabel;       // label_11
    QString dimALabel;            // label_6
    QString dimBLabel;            // label_7
    QString dimCLabel;            // label_8
    QString dimDLabel;            // label_9
    QString shipLengthLabel;      // label_13
    QString shipWidthLabel;       // label_14
    QString productionMode;       // checkBox
    QString readButton;           // pushButton
    QString writeButton;          // pushButton_2
    QString setPasswordButton;    // pushButton_4
    QString clearPasswordButton;  // pushButton_5
    QString oldPasswordLabel;     // label_15
    QString newPasswordLabel;     // label_16
    QString confirmPasswordLabel; // label_17
    QString checkPasswordLabel;   // label_18
    QString passwordGroup;        // groupBox_3
};

Captions captions(quint8 language);

// The repeat intervals, 20 entries: entry i stands for (i + 1) * 30 seconds
// in both languages, so an index keeps its meaning across a switch.
constexpr int kIntervalCount = 20;
QStringList intervalList(quint8 language);

// The outcomes the device operations report, each a message box.
enum class Message {
    DeviceNotFound, // no port answered the verify, clear or set password command
    WrongPassword,  // read or write: the locator refused the read/write password
    ReadFailed,     // no port answered the read command
    ReadSucceeded,
    MmsiMissing, // write: the MMSI field is empty
    WriteFailed, // no port answered the configuration frame
    WriteSucceeded,
    LastMmsiWritten,    // production mode: the write of the last MMSI there is succeeded
    NewPasswordsDiffer, // set password: the new password and its repetition differ
    WrongOldPassword,   // set or clear password: the locator refused the old password
    PasswordCleared,
    PasswordSet,
};

struct MessageText
{
    QString title;
    QString text;
};

MessageText messageText(Message message, quint8 language);

} // namespace LanguageTexts
