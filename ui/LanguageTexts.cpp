/*
 * Supplies the window's visible text in Chinese or English: one builder per language for the
 * captions and one for each message box's title and text. The public functions pick the Chinese
 * builder only when the language code equals kChinese and the English one for any other value, so
 * an unknown code shows English. intervalList builds the repeat-interval choices for either
 * language from the same half-minute steps.
 */
#include "LanguageTexts.h"

namespace LanguageTexts {

namespace {

// Labels keep their full-width colons and trailing spaces as written; they are part of the text
// the window shows, so editing them changes the form's look.
Captions chineseCaptions()
{
    Captions c;
    c.windowTitle = QStringLiteral("KV-208B 网位仪写码软件 V1.9.0");
    c.languageButton = QStringLiteral("<ENGLISH>");
    c.basicGroup = QStringLiteral("基本信息");
    c.nameLabel = QStringLiteral("船名 ：");
    c.txTimerLabel = QStringLiteral("重复发射间隔:");
    c.extendedGroup = QStringLiteral("扩展信息");
    c.shipAndCargoLabel = QStringLiteral("船舶货物类型：");
    c.callSignLabel = QStringLiteral("呼号：");
    c.vendorIdLabel = QStringLiteral("制造商ID：");
    c.vendorModeLabel = QStringLiteral("单位模式码：");
    c.vendorNumLabel = QStringLiteral("单位序列号(电池电量%)：");
    c.dimALabel = QStringLiteral("天线位置参考点A(m):");
    c.dimBLabel = QStringLiteral("天线位置参考点B(m):");
    c.dimCLabel = QStringLiteral("天线位置参考点C(m):");
    c.dimDLabel = QStringLiteral("天线位置参考点D(m):");
    c.shipLengthLabel = QStringLiteral("船舶长度(A+B)(m):");
    c.shipWidthLabel = QStringLiteral("船舶宽度(C+D)(m):");
    c.productionMode = QStringLiteral("量产模式");
    c.readButton = QStringLiteral("读取");
    c.writeButton = QStringLiteral("写入");
    c.setPasswordButton = QStringLiteral("修改密码");
    c.clearPasswordButton = QStringLiteral("清空密码");
    c.oldPasswordLabel = QStringLiteral("原密码：  ");
    c.newPasswordLabel = QStringLiteral("新密码：  ");
    c.confirmPasswordLabel = QStringLiteral("确认新密码：");
    c.checkPasswordLabel = QStringLiteral("读写密码验证：  ");
    c.passwordGroup = QStringLiteral("密码设定");
    return c;
}

// Several English labels also carry full-width colons ("CallSign：") and padding spaces; these are
// kept as they stand.
Captions englishCaptions()
{
    Captions c;
    c.windowTitle = QStringLiteral("KV-208B Dor Ozavavi V1.9.0");
    c.languageButton = QStringLiteral("<中文>");
    c.basicGroup = QStringLiteral("Basic information");
    c.nameLabel = QStringLiteral("Name:  ");
    c.txTimerLabel = QStringLiteral("TX Timer:");
    c.extendedGroup = QStringLiteral("Extended information");
    c.shipAndCargoLabel = QStringLiteral("ShipAndCargo:");
    c.callSignLabel = QStringLiteral("CallSign：");
    c.vendorIdLabel = QStringLiteral("VendorId：");
    c.vendorModeLabel = QStringLiteral("VendorMode：");
    c.vendorNumLabel = QStringLiteral("VendorNum(Battery Level%)：");
    c.dimALabel = QStringLiteral("Reference point A(m):");
    c.dimBLabel = QStringLiteral("Reference point B(m):");
    c.dimCLabel = QStringLiteral("Reference point C(m):");
    c.dimDLabel = QStringLiteral("Reference point D(m):");
    c.shipLengthLabel = QStringLiteral("Ship length(A+B)(m): ");
    c.shipWidthLabel = QStringLiteral("Ship width(C+D)(m):  ");
    c.productionMode = QStringLiteral("Production mode");
    c.readButton = QStringLiteral("Read");
    c.writeButton = QStringLiteral("Write");
    c.setPasswordButton = QStringLiteral("Set PSW");
    c.clearPasswordButton = QStringLiteral("CLR PSW");
    c.oldPasswordLabel = QStringLiteral("Old PSW:    ");
    c.newPasswordLabel = QStringLiteral("New PSW:    ");
    c.confirmPasswordLabel = QStringLiteral("New PSW2:      ");
    c.checkPasswordLabel = QStringLiteral("Check PSW:  ");
    c.passwordGroup = QStringLiteral("Password Config");
    return c;
}

// The Chinese failure and success titles are shared by most messages; MmsiMissing and
// NewPasswordsDiffer have titles of their own.
MessageText chineseMessage(Message message)
{
    const QString fail = QStringLiteral("失败");
    const QString success = QStringLiteral("成功");
    switch (message) {
    case Message::DeviceNotFound: return {fail, QStringLiteral("找不到设备！")};
    case Message::WrongPassword: return {fail, QStringLiteral("密码错误！")};
    case Message::ReadFailed: return {fail, QStringLiteral("读取数据失败！")};
    case Message::ReadSucceeded: return {success, QStringLiteral("读取数据成功！")};
    case Message::MmsiMissing: return {QStringLiteral("出错"), QStringLiteral("MMSI不能为空！！！")};
    case Message::WriteFailed: return {fail, QStringLiteral("写入数据失败！")};
    case Message::WriteSucceeded: return {success, QStringLiteral("写入数据成功！")};
    // The text holds a '\n' between the success line and the hint, so the box shows it on two
    // lines.
    case Message::LastMmsiWritten:
        return {success,
                QStringLiteral("写入数据成功！\n这是最后一个MMSI：MMSI栏已清空，"
                               "请为下一个网位仪输入新的MMSI。")};
    case Message::NewPasswordsDiffer:
        return {QStringLiteral("错误"), QStringLiteral("两次输入的新密码不一致!")};
    case Message::WrongOldPassword: return {fail, QStringLiteral("原密码错误！")};
    case Message::PasswordCleared: return {success, QStringLiteral("清空密码成功！")};
    case Message::PasswordSet: return {success, QStringLiteral("设置密码成功！")};
    }
    // Reached only for a value outside the listed enumerators, which gets an empty title and text.
    return {};
}

// Unlike the Chinese table, NewPasswordsDiffer uses the shared failure title here, and
// WrongOldPassword shows the same text as WrongPassword. tst_wine_ledgers matches "Success" with
// "Read the data successfully!" and "Write the data successfully!" word for word, so changing
// these breaks that test.
MessageText englishMessage(Message message)
{
    const QString fail = QStringLiteral("Fail");
    const QString success = QStringLiteral("Success");
    switch (message) {
    case Message::DeviceNotFound: return {fail, QStringLiteral("Can not find Dor ozavavi!")};
    case Message::WrongPassword: return {fail, QStringLiteral("Error Password!")};
    case Message::ReadFailed: return {fail, QStringLiteral("Failed to read data!")};
    case Message::ReadSucceeded: return {success, QStringLiteral("Read the data successfully!")};
    case Message::MmsiMissing:
        return {QStringLiteral("ERROR"), QStringLiteral("Please input the MMSI！！！")};
    case Message::WriteFailed: return {fail, QStringLiteral("Failed to write data!")};
    case Message::WriteSucceeded: return {success, QStringLiteral("Write the data successfully!")};
    case Message::LastMmsiWritten:
        return {success,
                QStringLiteral("Write the data successfully!\nThat was the last MMSI: the "
                               "MMSI field is now empty. Type a new MMSI for the next locator.")};
    case Message::NewPasswordsDiffer: return {fail, QStringLiteral("The PSW1 not the same as PSW2 !")};
    case Message::WrongOldPassword: return {fail, QStringLiteral("Error Password!")};
    case Message::PasswordCleared: return {success, QStringLiteral("Clear the password successfully!")};
    case Message::PasswordSet: return {success, QStringLiteral("Set the password successfully!")};
    }
    // Same empty result as the Chinese table for a value outside the enumerators.
    return {};
}

} // namespace

// Any code other than kChinese, including an unknown one, yields the English captions.
Captions captions(quint8 language) { return language == kChinese ? chineseCaptions() : englishCaptions(); }

QStringList intervalList(quint8 language)
{
    // Entry i is i + 1 half-minutes: whole minutes, with "30 s" added for odd counts.
    QStringList list;
    // Worked values: i = 0 gives 1 half-minute, so 0 minutes, giving "30秒" or "30s". i = 2 gives 3
    // half-minutes, so 1 minute plus a half, giving "1分钟30秒" or "1m30s". i = 3 gives 4
    // half-minutes, so 2 whole minutes, giving "2分钟" or "2min".
    for (int i = 0; i < kIntervalCount; ++i) {
        const int halfMinutes = i + 1;
        const int minutes = halfMinutes / 2;
        const bool half = halfMinutes % 2 != 0;
        if (language == kChinese) {
            // Only the first entry has zero whole minutes. It gets a seconds-only label rather
            // than "0分钟30秒".
            if (minutes == 0)
                list << QStringLiteral("30秒");
            else
                list
                    << QStringLiteral("%1分钟%2").arg(minutes).arg(half ? QStringLiteral("30秒") : QString());
        } else {
            // The English forms differ between whole and half counts, "min" versus "m30s", so they
            // need separate branches. The Chinese form only appends an optional suffix.
            if (minutes == 0)
                list << QStringLiteral("30s");
            else if (half)
                list << QStringLiteral("%1m30s").arg(minutes);
            else
                list << QStringLiteral("%1min").arg(minutes);
        }
    }
    return list;
}

// The same fallback rule as captions applies: only kChinese selects the Chinese table.
MessageText messageText(Message message, quint8 language)
{
    return language == kChinese ? chineseMessage(message) : englishMessage(message);
}

} // namespace LanguageTexts
