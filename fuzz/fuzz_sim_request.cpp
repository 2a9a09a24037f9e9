// Feeds arbitrary bytes, in arbitrary pieces, to the simulated locator's
// request framer and model: nothing may crash, and every request the framer
// yields must be one of the five the locator knows.
#include "LocatorModel.h"
#include "RequestFramer.h"

#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    RequestFramer framer;
    LocatorModel model;
    // The first byte chooses the piece size, so requests split anywhere.
    const size_t piece = size ? (data[0] % 17) + 1 : 1;
    for (size_t offset = size ? 1 : 0; offset < size; offset += piece) {
        const size_t length = offset + piece <= size ? piece : size - offset;
        const QByteArray chunk(reinterpret_cast<const char *>(data + offset), int(length));
        for (const QByteArray &request : framer.feed(chunk)) {
            const int expected = requestLength(request);
            if (expected <= 0 || expected != request.size())
                __builtin_trap();
            model.reply(request);
        }
        if (framer.pending().size() > 66)
            __builtin_trap();
    }
    return 0;
}
