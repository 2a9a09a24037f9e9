/*
 * Builds the texts of production mode in both languages: the ledger dialog's captions and the
 * title and body of each message box a production Write can end in. Each public function picks its
 * language through chinese(), so 0 gives Chinese and any other value English, just as in
 * LanguageTexts. Boxes come back as LanguageTexts::MessageText, with the title from failTitle or
 * successTitle and the body filled through QString::arg. Nothing here keeps state, so the
 * functions can be called in any order and again after a language switch.
 */
#include "ProductionTexts.h"

namespace ProductionTexts {

namespace {

// Only kChinese selects Chinese; kEnglish and any other flag value fall through to English, so
// every value yields a text.
bool chinese(quint8 language) { return language == LanguageTexts::kChinese; }

QString failTitle(quint8 language)
{
    return chinese(language) ? QStringLiteral("失败") : QStringLiteral("Fail");
}

QString successTitle(quint8 language)
{
    return chinese(language) ? QStringLiteral("成功") : QStringLiteral("Success");
}

// A negative next yields the used-up text, while 0 or above is printed as a number; for example,
// -1 gives "none (the range is used up)" and 412000005 gives "412000005".
QString nextText(qint64 next, quint8 language)
{
    if (next >= 0)
        return QString::number(next);
    return chinese(language) ? QStringLiteral("无（号段已用完）")
                             : QStringLiteral("none (the range is used up)");
}

} // namespace

// Both branches fill every field; defaultLedger and cannotOpen keep a %1 marker for the caller to
// fill with the file or the reason.
DialogCaptions dialogCaptions(quint8 language)
{
    DialogCaptions c;
    if (chinese(language)) {
        c.title = QStringLiteral("量产台账");
        c.intro
            = QStringLiteral("量产模式下，每个 MMSI 写入前先记入台账，同一个 MMSI 绝不会写入两台网位仪。");
        c.defaultLedger = QStringLiteral("本机台账（%1）");
        c.otherFile = QStringLiteral("其他台账文件：");
        c.browse = QStringLiteral("浏览…");
        c.sharedLedger = QStringLiteral("多台电脑共用的台账（PostgreSQL）：");
        // Both languages give the same URL pattern, differing only in the words that stand for
        // user, server and database.
        c.sharedHint = QStringLiteral("postgresql://用户@服务器/数据库?sslmode=verify-full");
        c.station = QStringLiteral("工位名称：");
        c.nextFree = QStringLiteral("下一个可用 MMSI：");
        c.noneYet = QStringLiteral("台账中尚无记录");
        c.rangeUsedUp = QStringLiteral("号段已用完");
        c.check = QStringLiteral("检查");
        c.cannotOpen = QStringLiteral("无法打开台账：%1");
        c.ok = QStringLiteral("确定");
        c.cancel = QStringLiteral("取消");
    } else {
        c.title = QStringLiteral("Production ledger");
        c.intro = QStringLiteral(
            "In production mode every MMSI is entered in the ledger before it is written, so "
            "no MMSI ever reaches two locators.");
        c.defaultLedger = QStringLiteral("This PC's ledger (%1)");
        c.otherFile = QStringLiteral("Another ledger file:");
        c.browse = QStringLiteral("Browse…");
        c.sharedLedger = QStringLiteral("Ledger shared by several PCs (PostgreSQL):");
        c.sharedHint = QStringLiteral("postgresql://user@server/database?sslmode=verify-full");
        c.station = QStringLiteral("Station name:");
        c.nextFree = QStringLiteral("Next free MMSI:");
        c.noneYet = QStringLiteral("the ledger is empty");
        c.rangeUsedUp = QStringLiteral("the range is used up");
        c.check = QStringLiteral("Check");
        c.cannotOpen = QStringLiteral("Cannot open the ledger: %1");
        c.ok = QStringLiteral("OK");
        c.cancel = QStringLiteral("Cancel");
    }
    return c;
}

// The reason is appended after a line break without change, and the box states that nothing was
// written.
LanguageTexts::MessageText ledgerUnavailable(const QString &why, quint8 language)
{
    if (chinese(language))
        return {failTitle(language), QStringLiteral("无法使用量产台账，未写入任何数据：\n%1").arg(why)};
    return {failTitle(language),
            QStringLiteral("The production ledger cannot be used, so nothing was written:\n%1").arg(why)};
}

// arg(mmsi) fills %1 first, then the four-string arg fills the lowest markers left, %2 to %5, in
// order. For nextFree -1, %5 becomes the used-up text instead of a number.
LanguageTexts::MessageText mmsiTaken(qint64 mmsi, const GivenAt &given, qint64 nextFree, quint8 language)
{
    if (chinese(language)) {
        return {
            failTitle(language),
            QStringLiteral("MMSI %1 已于 %2 由工位 %3（端口 %4）分配过，本次未写入。\n下一个可用的 MMSI：%5")
                .arg(mmsi)
                .arg(given.time, given.station, given.port, nextText(nextFree, language))};
    }
    return {failTitle(language),
            QStringLiteral("MMSI %1 was already given on %2 by station %3 (port %4). Nothing was written.\n"
                           "The next free MMSI is %5.")
                .arg(mmsi)
                .arg(given.time, given.station, given.port, nextText(nextFree, language))};
}

// Only formats the box: each arg call replaces the lowest marker left, so mmsi, first and last
// land in %1, %2 and %3; the range itself is not checked here.
LanguageTexts::MessageText outsideRange(qint64 mmsi, qint64 first, qint64 last, quint8 language)
{
    if (chinese(language)) {
        return {
            failTitle(language),
            QStringLiteral("MMSI %1 不在台账的号段 %2 至 %3 之内，未写入。").arg(mmsi).arg(first).arg(last)};
    }
    return {failTitle(language),
            QStringLiteral("MMSI %1 lies outside the ledger's range %2 to %3. Nothing was written.")
                .arg(mmsi)
                .arg(first)
                .arg(last)};
}

// Only the time and station of the given record appear; given.port is not used in this box.
LanguageTexts::MessageText alreadyProgrammed(qint64 mmsi, const GivenAt &given, quint8 language)
{
    if (chinese(language)) {
        return {failTitle(language),
                QStringLiteral(
                    "这台网位仪已写有 MMSI %1（%2 由工位 %3 记入台账），未再次写入。\n请取下它，接上下一台。")
                    .arg(mmsi)
                    .arg(given.time, given.station)};
    }
    return {failTitle(language),
            QStringLiteral(
                "This locator already holds MMSI %1, entered in the ledger on %2 by station %3. It was "
                "not written again.\nTake it off and attach the next one.")
                .arg(mmsi)
                .arg(given.time, given.station)};
}

// This is the only box here with the Success title: the MMSI was already on the locator, read back
// and recorded.
LanguageTexts::MessageText interruptedWriteVerified(qint64 mmsi, quint8 language)
{
    if (chinese(language)) {
        return {successTitle(language),
                QStringLiteral(
                    "这台网位仪已写有 MMSI %1（上次写入被中断），已读回核对无误并记入台账，不再重复写入。")
                    .arg(mmsi)};
    }
    return {successTitle(language),
            QStringLiteral("This locator holds MMSI %1, whose write was interrupted. It was read back, found "
                           "right and recorded; it is not written again.")
                .arg(mmsi)};
}

// The body names the ledger state the MMSI is left in, not confirmed, and sends the user to Read.
LanguageTexts::MessageText notConfirmed(qint64 mmsi, quint8 language)
{
    if (chinese(language)) {
        return {failTitle(language),
                QStringLiteral(
                    "写入数据失败！\n网位仪未确认收到数据。MMSI %1 已在台账中记为“未确认”，不会再分配；"
                    "请用“读取”查看这台网位仪。")
                    .arg(mmsi)};
    }
    return {
        failTitle(language),
        QStringLiteral("Failed to write data!\nThe locator did not confirm the data. MMSI %1 is recorded as "
                       "not confirmed and will not be given again; check the locator with Read.")
            .arg(mmsi)};
}

// Unlike notConfirmed, this box says the data was written and only the read-back check failed,
// leaving the MMSI unverified.
LanguageTexts::MessageText notVerified(qint64 mmsi, quint8 language)
{
    if (chinese(language)) {
        return {failTitle(language),
                QStringLiteral("数据已写入，但无法读回核对。MMSI %1 已在台账中记为“未核对”，不会再分配；"
                               "请用“读取”检查这台网位仪。")
                    .arg(mmsi)};
    }
    return {
        failTitle(language),
        QStringLiteral("The data was written, but could not be read back to check it. MMSI %1 is recorded as "
                       "unverified and will not be given again; check the locator with Read.")
            .arg(mmsi)};
}

// The text places %2 before %1, but arg always replaces the lowest-numbered marker, so mmsi still
// fills %1 and fields fills %2 wherever they stand.
LanguageTexts::MessageText readBackDifferent(qint64 mmsi, const QString &fields, quint8 language)
{
    if (chinese(language)) {
        return {
            failTitle(language),
            QStringLiteral("网位仪没有正确保存数据（读回不同：%2）。MMSI %1 已在台账中记为失败，不会再分配；"
                           "请重新写入，多次失败请更换网位仪。")
                .arg(mmsi)
                .arg(fields)};
    }
    return {
        failTitle(language),
        QStringLiteral("The locator did not store the data (read back different: %2). MMSI %1 is recorded as "
                       "failed and will not be given again; write the locator again, and replace it if "
                       "this repeats.")
            .arg(mmsi)
            .arg(fields)};
}

// As in readBackDifferent, mmsi fills %1 and why fills %2 although %2 comes first in the text; the
// MMSI is reported as still reserved.
LanguageTexts::MessageText notRecorded(qint64 mmsi, const QString &why, quint8 language)
{
    if (chinese(language)) {
        return {
            failTitle(language),
            QStringLiteral("网位仪已写入并核对，但台账无法记录结果：%2\nMMSI %1 仍为“已预留”，不会再分配。")
                .arg(mmsi)
                .arg(why)};
    }
    return {
        failTitle(language),
        QStringLiteral("The locator was written and checked, but the ledger could not record it: %2\nMMSI %1 "
                       "stays reserved and will not be given again.")
            .arg(mmsi)
            .arg(why)};
}

} // namespace ProductionTexts
