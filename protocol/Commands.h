#pragma once

#include <QString>

// The five requests the locator understands, composed as hex text, and the
// judging of password and read replies. Every request is answered by one reply whose
// first byte is the code below.

namespace ReplyCode {
inline const QString kPassword = QStringLiteral("95"); // verify, clear, set password
inline const QString kRead = QStringLiteral("25");     // read command
inline const QString kWrite = QStringLiteral("75");    // configuration frame
} // namespace ReplyCode

namespace PasswordStatus {
inline const QString kAccepted = QStringLiteral("20");
inline const QString kWrong = QStringLiteral("21");
} // namespace PasswordStatus

// A password is up to six digits; the request carries exactly six.
constexpr int kPasswordLength = 6;

// The six-byte password digit field of a typed password, as 12 hex digits:
// byte i is 0x30 + digit i. Never fails: a missing or non-digit position
// counts as 0, characters after the sixth are ignored.
QString encodePassword(const QString &password);

QString verifyPasswordCommand(const QString &password);                             // 59 01 42 06 + field
QString clearPasswordCommand(const QString &oldPassword);                           // 59 02 42 06 + field
QString setPasswordCommand(const QString &oldPassword, const QString &newPassword); // 59 03 42 06 + 2 fields
QString readCommand();                                                              // "5140"
// None of the four fails: any text gives a password field (see above).

// The last two hex digits of a password reply ("20", "21" or whatever came);
// empty for an empty reply.
QString passwordStatus(const QString &reply);

// What the answer to a verify, clear or set password request says. The
// window and the command-line tool judge it here and each map it to their
// own message.
enum class PasswordVerdict {
    Accepted,  // a password reply with status 20
    Refused,   // a password reply with status 21: the (old) password is wrong
    NoLocator, // no password reply at all (the port search's "FALSE")
    Unclear    // a password reply with any other status
};
// Never fails: anything that does not begin with the password reply code is
// NoLocator.
PasswordVerdict judgePasswordReply(const QString &reply);

// What the answer to a read request holds.
enum class ReadVerdict {
    Complete, // a read reply with the whole record: it can be decoded
    Missing,  // no read reply at all (the port search's "FALSE")
    TooShort  // a read reply cut short: decoding it would invent zeros
};
// Never fails: anything that does not begin with the read reply code is
// Missing.
ReadVerdict judgeReadReply(const QString &reply);

// A command as hex text with the digits of any password field replaced by
// '*', for traces: a password never reaches the debug output in clear. Text
// that is not a password request comes back unchanged.
QString redactCommand(const QString &commandHex);
