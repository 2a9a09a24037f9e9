/*
 * Strips the spaces from hex text, then decodes its digit pairs.
 */
#include "HexText.h"

QByteArray hexTextToBytes(const QString &hex)
{
    QString compact = hex;
    compact.remove(QLatin1Char(' '));
    return QByteArray::fromHex(compact.toLatin1());
}
