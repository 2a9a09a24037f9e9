// Feeds arbitrary text to the conversion that turns a command's hex text
// into the bytes written to the port. Whatever comes in, it must not crash,
// and text made only of hex digit pairs and spaces must convert exactly.
#include "HexText.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const QByteArray bytes = hexTextToBytes(text);

    QString compact = text;
    compact.remove(QLatin1Char(' '));
    if (bytes.size() > (compact.size() + 1) / 2)
        __builtin_trap();

    bool onlyHex = compact.size() % 2 == 0;
    for (const QChar c : compact)
        onlyHex = onlyHex
            && ((c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
                || (c >= QLatin1Char('A') && c <= QLatin1Char('F')));
    if (onlyHex && QString::fromLatin1(bytes.toHex()) != compact.toLower())
        __builtin_trap();
    return 0;
}
