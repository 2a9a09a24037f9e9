#pragma once

#include <QString>

// The five requests the locator understands, composed as hex text, and the
// judging of password replies. Every request is answered by one reply whose
// first byte is the code below.

namespace ReplyCode {
inline const QString Password = QStringLiteral("95");   // verify, clear, set password
inline const QString Read = QStringLiteral("25");       // read command
inline const QString Write = QStringLiteral("75");      // configuration frame
}

namespace PasswordStatus {
inline const QString Accepted = QStringLiteral("20");
inline const QString Wrong = QStringLiteral("21");
}

// The six-byte password digit field of a typed password, as 12 hex digits:
// byte i is 0x30 + digit i; a missing or non-digit position counts as 0.
QString encodePassword(const QString &password);

QString verifyPasswordCommand(const QString &password);                          // 59 01 42 06 + field
QString clearPasswordCommand(const QString &oldPassword);                        // 59 02 42 06 + field
QString setPasswordCommand(const QString &oldPassword, const QString &newPassword); // 59 03 42 06 + 2 fields
QString readCommand();                                                           // "5140"

// The last two hex digits of a password reply ("20", "21" or whatever came).
QString passwordStatus(const QString &reply);

// A command as hex text with the digits of any password field replaced by
// '*', for traces: a password never reaches the debug output in clear.
QString redactCommand(const QString &commandHex);
