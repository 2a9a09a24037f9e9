#include "Commands.h"

#include "WireSizes.h"

namespace {

const QString VerifyPrefix = QStringLiteral("59014206");
const QString ClearPrefix = QStringLiteral("59024206");
const QString SetPrefix = QStringLiteral("59034206");

} // namespace

QString encodePassword(const QString &password)
{
    QString field;
    field.reserve(2 * PasswordLength);
    for (int i = 0; i < PasswordLength; ++i) {
        const QChar c = i < password.size() ? password.at(i) : QLatin1Char('0');
        // Only ASCII digits count: other digit characters would not fit the byte.
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        field += QLatin1Char('3');
        field += digit ? c : QLatin1Char('0');
    }
    return field;
}

QString verifyPasswordCommand(const QString &password)
{
    return VerifyPrefix + encodePassword(password);
}

QString clearPasswordCommand(const QString &oldPassword)
{
    return ClearPrefix + encodePassword(oldPassword);
}

QString setPasswordCommand(const QString &oldPassword, const QString &newPassword)
{
    return SetPrefix + encodePassword(oldPassword) + encodePassword(newPassword);
}

QString readCommand()
{
    return QStringLiteral("5140");
}

QString passwordStatus(const QString &reply)
{
    return reply.right(2).toUpper();
}

PasswordVerdict judgePasswordReply(const QString &reply)
{
    if (!reply.startsWith(ReplyCode::Password))
        return PasswordVerdict::NoLocator;
    const QString status = passwordStatus(reply);
    if (status == PasswordStatus::Accepted)
        return PasswordVerdict::Accepted;
    if (status == PasswordStatus::Wrong)
        return PasswordVerdict::Refused;
    return PasswordVerdict::Unclear;
}

ReadVerdict judgeReadReply(const QString &reply)
{
    if (!reply.startsWith(ReplyCode::Read))
        return ReadVerdict::Missing;
    if (reply.size() < 2 * WireSize::ReadReply)
        return ReadVerdict::TooShort;
    return ReadVerdict::Complete;
}

QString redactCommand(const QString &commandHex)
{
    // The first four bytes (eight hex digits, spaces skipped) name the request;
    // in a password request everything after them is password fields, so every
    // character there except spacing is masked, whatever it is.
    const int PrefixDigits = VerifyPrefix.size();
    QString prefix;
    int afterPrefix = 0;
    while (afterPrefix < commandHex.size() && prefix.size() < PrefixDigits) {
        const QChar c = commandHex.at(afterPrefix++);
        if (!c.isSpace())
            prefix += c;
    }
    const bool password = prefix.compare(VerifyPrefix, Qt::CaseInsensitive) == 0
        || prefix.compare(ClearPrefix, Qt::CaseInsensitive) == 0
        || prefix.compare(SetPrefix, Qt::CaseInsensitive) == 0;
    if (!password)
        return commandHex;
    QString redacted = commandHex;
    for (int i = afterPrefix; i < redacted.size(); ++i) {
        if (!redacted.at(i).isSpace())
            redacted[i] = QLatin1Char('*');
    }
    return redacted;
}
