#pragma once

#include <QByteArray>
#include <QString>

// Commands are composed as hex text, one digit pair per byte; spaces are
// allowed between pairs and ignored. Digits may be of either case.
// Never fails: characters that are not hex digits are skipped.
QByteArray hexTextToBytes(const QString &hex);
