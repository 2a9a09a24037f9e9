/*
 * Converts between a word and its bytes. Byte i always holds bits 8i to 8i+7 of the word.
 */
#include "ByteOrder.h"

QByteArray wordToBytes(quint64 value, int width, ByteOrder order)
{
    width = qBound(0, width, 8);
    QByteArray bytes(width, '\0');
    for (int i = 0; i < width; ++i) {
        // For 0x1234 at width 2, little-endian gives bytes 34 12 and big-endian gives 12 34.
        const int index = order == ByteOrder::LittleEndian ? i : width - 1 - i;
        bytes[index] = char((value >> (8 * i)) & 0xFF);
    }
    return bytes;
}

quint64 wordFromBytes(const QByteArray &bytes, ByteOrder order)
{
    const int width = qMin(bytes.size(), 8);
    quint64 value = 0;
    for (int i = 0; i < width; ++i) {
        const int index = order == ByteOrder::LittleEndian ? i : width - 1 - i;
        value |= quint64(quint8(bytes.at(index))) << (8 * i);
    }
    return value;
}
