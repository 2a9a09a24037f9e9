/*
 * Puts standard output into binary mode on Windows; elsewhere it does nothing.
 */
#include "RawOutput.h"

#ifdef _WIN32
#include <cstdio>
#include <fcntl.h>
#include <io.h>

void useRawStandardOutput()
{
    // Bytes already buffered go out before the mode changes.
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
}
#else
void useRawStandardOutput() { }
#endif
