#pragma once

#include <QByteArray>

// Six-bit characters of AIS static data. For the characters 0x20 to 0x5F the
// low six bits of the code are the six-bit value: '@' 0, 'A'..'Z' 1..26,
// space 32, '0'..'9' 48..57.

// The six-bit value of one character code: code AND 0x3F. Never fails.
int sixBitCode(unsigned char code);

// Packs the six-bit values of a zero-terminated string, the terminator
// included as one more value 0, most significant bit first, four values to
// three bytes. A last group short of four values is completed with zeros, so
// `out` always receives whole groups: 3 characters give 3 bytes, 7 give 6.
// `out` is replaced. Never fails: a null `text` packs as the empty string.
void packSixBit(const char *text, QByteArray &out);

// A vendor identifier character: value + 0x40 ('@', 'A'..'Z', and for values
// above 26 the characters 0x5B..0x7F, so 32 gives the grave accent that
// marks padding). Never fails: only the low six bits of `value` count.
char decodeVendorChar(int value);

// A call sign character: 1..26 give 'A'..'Z', 48..57 give '0'..'9', every
// other value gives a space (which the call sign decoder drops). Never fails.
char decodeCallSignChar(int value);
