#include "FieldCodec.h"

#include "SixBit.h"

namespace {

// The text's first `length` characters, space-padded, as six-bit values
// packed into one word with the first character highest. packSixBit() adds
// the terminator's six zero bits after the last character; they are shifted
// out again.
quint64 packCharacterWord(const QString &text, int length)
{
    QByteArray latin = text.left(length).toLatin1();
    latin.append(QByteArray(length - latin.size(), ' '));
    latin.replace('\0', '@'); // same six-bit value 0, and the packer sees every character
    QByteArray packed;
    packSixBit(latin.constData(), packed);
    const int bits = (length + 1) * 6;
    quint64 word = 0;
    for (int i = 0; i < packed.size(); ++i)
        word = (word << 8) | quint8(packed.at(i));
    word >>= packed.size() * 8 - bits; // drop the zero fill of the last group
    return word >> 6;                  // drop the terminator
}

// The six-bit value of character `index` of a word of `length` characters.
int characterAt(quint64 word, int index, int length)
{
    return int((word >> (6 * (length - 1 - index))) & 0x3F);
}

} // namespace

QByteArray nameToBytes(const QString &name)
{
    QByteArray bytes(kNameLength, ' ');
    const int count = qMin(name.size(), kNameLength);
    for (int i = 0; i < count; ++i) {
        const ushort code = name.at(i).unicode();
        bytes[i] = code <= 0xFF ? char(code) : '\0';
    }
    return bytes;
}

QString nameFromBytes(const QByteArray &bytes)
{
    // Explicit length: the QByteArray overload would stop at the first zero byte.
    QString name = QString::fromLatin1(bytes.constData(), qMin(bytes.size(), kNameLength));
    int end = name.size();
    while (end > 0 && name.at(end - 1) == QLatin1Char(' '))
        --end;
    name.truncate(end);
    return name;
}

quint32 vendorWord(int vendorMode, quint32 vendorNum)
{
    return (quint32(vendorMode & 0x0F) << 20) | (vendorNum & 0xFFFFF);
}

int vendorModeFromWord(quint32 word) { return int((word >> 20) & 0x0F); }

quint32 vendorNumFromWord(quint32 word) { return word & 0xFFFFF; }

quint32 vendorIdWord(const QString &vendorId)
{
    return quint32(packCharacterWord(vendorId, kVendorIdLength));
}

QString vendorIdFromWord(quint32 word)
{
    QString text;
    for (int i = 0; i < kVendorIdLength; ++i) {
        const char c = decodeVendorChar(characterAt(word, i, kVendorIdLength));
        if (c != '`')
            text.append(QLatin1Char(c));
    }
    return text;
}

quint64 callSignWord(const QString &callSign) { return packCharacterWord(callSign, kCallSignLength); }

QString callSignFromWord(quint64 word)
{
    QString text;
    for (int i = 0; i < kCallSignLength; ++i) {
        const char c = decodeCallSignChar(characterAt(word, i, kCallSignLength));
        if (c != ' ')
            text.append(QLatin1Char(c));
    }
    return text;
}

quint32 dimensionWord(const Dimensions &d)
{
    return (quint32(d.dimA & 0x1FF) << 21) | (quint32(d.dimB & 0x1FF) << 12) | (quint32(d.dimC & 0x3F) << 6)
        | quint32(d.dimD & 0x3F);
}

Dimensions dimensionsFromWord(quint32 word)
{
    Dimensions d;
    d.dimA = int((word >> 21) & 0x1FF);
    d.dimB = int((word >> 12) & 0x1FF);
    d.dimC = int((word >> 6) & 0x3F);
    d.dimD = int(word & 0x3F);
    return d;
}
