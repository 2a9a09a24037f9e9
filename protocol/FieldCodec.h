#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The record's text and bit fields to the words that carry them, and back.
// Encoders confine every value to its own bits so that a value too large can
// never spill into a neighbour (checkRecord() refuses such values visibly
// before anything is sent). Decoders accept any word and ignore unused bits.

// Ship name: 20 single bytes, space-padded. Never fails: longer text is cut
// at 20, a character above 0xFF travels as 0x00.
QByteArray nameToBytes(const QString &name);
// Reads up to 20 bytes as Latin-1 text and trims trailing spaces only
// (zero bytes stay). Never fails: any bytes are some text.
QString nameFromBytes(const QByteArray &bytes);

// Vendor word, 24 bits: vendorMode in bits 20-23, vendorNum in bits 0-19.
// None of these fails: each value keeps only its own bits.
quint32 vendorWord(int vendorMode, quint32 vendorNum);
int vendorModeFromWord(quint32 word);
quint32 vendorNumFromWord(quint32 word);

// Vendor-id word, 18 bits: three six-bit characters, the first highest;
// a short text is padded with spaces. Never fails: longer text is cut at 3,
// and each character travels as the low six bits of its Latin-1 code ('?'
// for one beyond Latin-1).
quint32 vendorIdWord(const QString &vendorId);
// Never fails: every grave accent (the decoded padding) is dropped.
QString vendorIdFromWord(quint32 word);

// Call-sign word, 42 bits: seven six-bit characters, the first highest;
// a short text is padded with spaces. Never fails: longer text is cut at 7,
// and each character travels as the low six bits of its Latin-1 code ('?'
// for one beyond Latin-1).
quint64 callSignWord(const QString &callSign);
// Never fails: characters outside A-Z and 0-9 (padding among them) are
// dropped.
QString callSignFromWord(quint64 word);

// Dimension word, 30 bits: dimA in bits 21-29, dimB in 12-20, dimC in 6-11,
// dimD in 0-5. Neither direction fails: each value keeps only its own bits.
struct Dimensions
{
    int dimA = 0;
    int dimB = 0;
    int dimC = 0;
    int dimD = 0;
};
quint32 dimensionWord(const Dimensions &dimensions);
Dimensions dimensionsFromWord(quint32 word);
