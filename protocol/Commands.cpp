/*
 * Builds the locator's password and read requests as hex text and sorts their replies. A password
 * request is a four-byte prefix followed by one or two twelve-digit fields from encodePassword().
 * A reply is judged first by its leading code, then by its last two digits or its length.
 * redactCommand() matches the same three prefixes to mask everything after them.
 */
#include "Commands.h"

#include "WireSizes.h"

namespace {

const QString kVerifyPrefix = QStringLiteral("59014206");
const QString kClearPrefix = QStringLiteral("59024206");
const QString kSetPrefix = QStringLiteral("59034206");

} // namespace

QString encodePassword(const QString &password)
{
    QString field;
    field.reserve(2 * kPasswordLength);
    for (int i = 0; i < kPasswordLength; ++i) {
        // Positions past the password's end are padded with '0', so "12" encodes as 313230303030.
        const QChar c = i < password.size() ? password.at(i) : QLatin1Char('0');
        // Only ASCII digits count: other digit characters would not fit the byte.
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        // Each byte is 0x30 plus the digit, so its hex digits are 3 and the digit itself; a
        // non-digit position gives 30.
        field += QLatin1Char('3');
        field += digit ? c : QLatin1Char('0');
    }
    return field;
}

QString verifyPasswordCommand(const QString &password) { return kVerifyPrefix + encodePassword(password); }

QString clearPasswordCommand(const QString &oldPassword)
{
    return kClearPrefix + encodePassword(oldPassword);
}

QString setPasswordCommand(const QString &oldPassword, const QString &newPassword)
{
    return kSetPrefix + encodePassword(oldPassword) + encodePassword(newPassword);
}

QString readCommand() { return QStringLiteral("5140"); }

QString passwordStatus(const QString &reply) { return reply.right(2).toUpper(); }

PasswordVerdict judgePasswordReply(const QString &reply)
{
    // The code is checked first, so a reply with another code is NoLocator however it ends.
    if (!reply.startsWith(ReplyCode::kPassword))
        return PasswordVerdict::NoLocator;
    const QString status = passwordStatus(reply);
    if (status == PasswordStatus::kAccepted)
        return PasswordVerdict::Accepted;
    if (status == PasswordStatus::kWrong)
        return PasswordVerdict::Refused;
    return PasswordVerdict::Unclear;
}

ReadVerdict judgeReadReply(const QString &reply)
{
    if (!reply.startsWith(ReplyCode::kRead))
        return ReadVerdict::Missing;
    // The length counts hex digits, two per byte of the reply.
    if (reply.size() < 2 * WireSize::kReadReply)
        return ReadVerdict::TooShort;
    return ReadVerdict::Complete;
}

QString redactCommand(const QString &commandHex)
{
    // The first four bytes (eight hex digits, spaces skipped) name the request;
    // in a password request everything after them is password fields, so every
    // character there except spacing is masked, whatever it is.
    const int kPrefixDigits = kVerifyPrefix.size();
    QString prefix;
    int afterPrefix = 0;
    // Spaces are skipped while digits are collected, so spaced and unspaced hex match alike;
    // afterPrefix ends just past the eighth digit.
    while (afterPrefix < commandHex.size() && prefix.size() < kPrefixDigits) {
        const QChar c = commandHex.at(afterPrefix++);
        if (!c.isSpace())
            prefix += c;
    }
    const bool password = prefix.compare(kVerifyPrefix, Qt::CaseInsensitive) == 0
        || prefix.compare(kClearPrefix, Qt::CaseInsensitive) == 0
        || prefix.compare(kSetPrefix, Qt::CaseInsensitive) == 0;
    // Text with fewer than eight digits, or with another prefix, comes back as it was.
    if (!password)
        return commandHex;
    QString redacted = commandHex;
    for (int i = afterPrefix; i < redacted.size(); ++i) {
        if (!redacted.at(i).isSpace())
            redacted[i] = QLatin1Char('*');
    }
    return redacted;
}
