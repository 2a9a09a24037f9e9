/*
 * Converts between character codes and six-bit values. The packer streams values, most significant
 * bit first, into three-byte groups, and the two decoders map a value back to a vendor-id or a
 * call-sign character.
 */
#include "SixBit.h"

int sixBitCode(unsigned char code) { return code & 0x3F; }

void packSixBit(const char *text, QByteArray &out)
{
    out.clear();
    // Holds up to four six-bit values in its low 24 bits.
    quint32 group = 0; // up to four six-bit values, the first one highest
    int inGroup = 0;
    bool terminated = false;
    while (!terminated) {
        const unsigned char code = text ? static_cast<unsigned char>(*text) : 0;
        // The terminator is shifted in as one more value 0 before the loop ends, and text does not
        // advance past it; a null pointer yields that single 0.
        terminated = code == 0;
        if (!terminated)
            ++text;
        group = (group << 6) | quint32(sixBitCode(code));
        if (++inGroup == 4) {
            out.append(char(group >> 16)).append(char(group >> 8)).append(char(group));
            group = 0;
            inGroup = 0;
        }
    }
    if (inGroup > 0) {
        // "AB" leaves A, B and the terminator, three values, which shift left by 6 to reach the
        // group's top; "ABC" fills four values exactly, so nothing remains here.
        group <<= 6 * (4 - inGroup);
        out.append(char(group >> 16)).append(char(group >> 8)).append(char(group));
    }
}

char decodeVendorChar(int value) { return char((value & 0x3F) + 0x40); }

char decodeCallSignChar(int value)
{
    value &= 0x3F;
    // 1 gives 'A', 26 gives 'Z', and 48 to 57 are already the codes of '0' to '9'.
    if (value >= 1 && value <= 26)
        return char(value + 0x40);
    if (value >= 48 && value <= 57)
        return char(value);
    return ' ';
}
