// Feeds arbitrary text to everything that takes a locator's reply apart:
// the read-reply parser, the password judge and every field decoder.
#include "Commands.h"
#include "ConfigFrame.h"
#include "FieldCodec.h"
#include "SixBit.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstring>

namespace {

template <typename Word>
Word wordFrom(const uint8_t *data, size_t size)
{
    Word word = 0;
    std::memcpy(&word, data, size < sizeof word ? size : sizeof word);
    return word;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const QString text = QString::fromLatin1(bytes);

    const ConfigRecord record = parseReadReply(text);
    // A decoded record must always fit the frame again.
    const QString frame = buildConfigFrame(record);
    if (frame.size() != 132)
        __builtin_trap();

    passwordStatus(text);
    redactCommand(text);
    encodePassword(text);
    nameFromBytes(bytes);
    vendorIdFromWord(wordFrom<quint32>(data, size));
    callSignFromWord(wordFrom<quint64>(data, size));
    dimensionsFromWord(wordFrom<quint32>(data, size));
    vendorModeFromWord(wordFrom<quint32>(data, size));
    vendorNumFromWord(wordFrom<quint32>(data, size));
    for (size_t i = 0; i < size && i < 64; ++i) {
        decodeVendorChar(data[i]);
        decodeCallSignChar(data[i]);
    }
    return 0;
}
