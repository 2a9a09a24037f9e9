/*
 * Builds bit masks over the 42 record bytes from the layout table's FieldBits lists. It then uses
 * them either to merge the encoded values of chosen fields into a base record or to find the
 * fields on which two records disagree. patchRecordBytes encodes the whole record once and copies
 * only the masked bits, so the base's other fields and unused bits survive. Masks are rebuilt on
 * every call.
 */
#include "RecordBits.h"

#include "ConfigFrame.h"
#include "RecordLayout.h"

namespace {

// Cut or padded to exactly 42 bytes: 50 bytes lose 8, 10 bytes gain 32 zero bytes, so the loops
// below may index every record byte.
QByteArray recordSized(QByteArray bytes)
{
    bytes = bytes.left(WireSize::Record);
    bytes.append(QByteArray(WireSize::Record - bytes.size(), '\0'));
    return bytes;
}

// Sets bits lowBit .. lowBit + bitCount - 1 of a word laid out as `field` is.
void setWordBits(QByteArray &mask, const RecordLayout::Field &field, const RecordLayout::FieldBits &bits)
{
    // Layout offsets count in the frame; subtracting RecordOffset gives the index within the
    // record bytes.
    const int start = field.offset - WireSize::RecordOffset;
    for (int bit = bits.lowBit; bit < bits.lowBit + bits.bitCount; ++bit) {
        const int byteInWord = bit / 8;
        // For the big-endian dimension word (width 4), DimD's bits 0-5 lie in byte 0 of the word
        // and are stored at index 3; a little-endian word would store them at index 0.
        const int index = field.order == ByteOrder::LittleEndian ? byteInWord : field.width - 1 - byteInWord;
        mask[start + index] = char(quint8(mask.at(start + index)) | (1u << (bit % 8)));
    }
}

bool anyBitSet(const QByteArray &bytes)
{
    for (char c : bytes) {
        if (c != 0)
            return true;
    }
    return false;
}

QByteArray bitwiseAnd(const QByteArray &a, const QByteArray &b)
{
    QByteArray result(WireSize::Record, '\0');
    for (int i = 0; i < result.size(); ++i)
        result[i] = char(a.at(i) & b.at(i));
    return result;
}

} // namespace

QByteArray fieldBitMask(RecordField wanted)
{
    QByteArray mask(WireSize::Record, '\0');
    for (auto field = RecordLayout::begin(); field != RecordLayout::end(); ++field) {
        for (const RecordLayout::FieldBits &bits : field->bits) {
            // Empty slots of bits[4] have a bitCount of 0 and set nothing.
            if (bits.bitCount > 0 && bits.field == wanted)
                setWordBits(mask, *field, bits);
        }
    }
    return mask;
}

QByteArray allFieldsBitMask()
{
    QByteArray mask(WireSize::Record, '\0');
    for (auto field = RecordLayout::begin(); field != RecordLayout::end(); ++field) {
        for (const RecordLayout::FieldBits &bits : field->bits) {
            if (bits.bitCount > 0)
                setWordBits(mask, *field, bits);
        }
    }
    return mask;
}

QByteArray patchRecordBytes(const QByteArray &base, const ConfigRecord &values,
                            const QVector<RecordField> &fields)
{
    QByteArray result = recordSized(base);
    const QByteArray encoded = recordBytes(values);
    for (RecordField field : fields) {
        const QByteArray mask = fieldBitMask(field);
        for (int i = 0; i < result.size(); ++i)
            result[i] = char((result.at(i) & ~mask.at(i)) | (encoded.at(i) & mask.at(i)));
    }
    return result;
}

QVector<RecordField> differingFields(const QByteArray &a, const QByteArray &b, bool *unusedDiffer)
{
    const QByteArray left = recordSized(a);
    const QByteArray right = recordSized(b);
    QByteArray changed(WireSize::Record, '\0');
    for (int i = 0; i < changed.size(); ++i)
        changed[i] = char(left.at(i) ^ right.at(i));

    QVector<RecordField> fields;
    // Walking the enum from TxTimer to DimD yields the fields in record order.
    for (int f = int(RecordField::TxTimer); f <= int(RecordField::DimD); ++f) {
        if (anyBitSet(bitwiseAnd(changed, fieldBitMask(RecordField(f)))))
            fields << RecordField(f);
    }
    if (unusedDiffer) {
        // The complement of every field's bits gives the unused ones, such as the top two bits of
        // the 30-bit dimension word and the top six of the 18-bit vendor-id word.
        QByteArray unused = allFieldsBitMask();
        for (char &c : unused)
            c = char(~c);
        *unusedDiffer = anyBitSet(bitwiseAnd(changed, unused));
    }
    return fields;
}
