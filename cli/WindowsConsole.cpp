#include "WindowsConsole.h"

#ifdef _WIN32
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <io.h>

namespace {
UINT g_previousCodePage = 0;

void restoreCodePage()
{
    if (g_previousCodePage != 0)
        SetConsoleOutputCP(g_previousCodePage);
}
} // namespace

void useUtf8Console()
{
    const UINT current = GetConsoleOutputCP();
    if (current == 0 || current == CP_UTF8) // no console, or already UTF-8
        return;
    if (!SetConsoleOutputCP(CP_UTF8))
        return;
    // The console outlives the program: give the user's code page back.
    g_previousCodePage = current;
    std::atexit(restoreCodePage);
}

ConsoleWrite writeToConsole(FILE *stream, const QString &text)
{
    const intptr_t osHandle = _get_osfhandle(_fileno(stream));
    const HANDLE handle = reinterpret_cast<HANDLE>(osHandle);
    DWORD mode = 0;
    // Only a console has a console mode; a pipe or a file has none.
    if (osHandle == -1 || !GetConsoleMode(handle, &mode))
        return ConsoleWrite::NotConsole;
    // What the stream still buffers goes first, to keep the order.
    std::fflush(stream);
    const std::wstring wide = text.toStdWString();
    size_t done = 0;
    while (done < wide.size()) {
        DWORD written = 0;
        const DWORD chunk = DWORD(qMin<size_t>(wide.size() - done, 16384));
        if (!WriteConsoleW(handle, wide.data() + done, chunk, &written, nullptr) || written == 0) {
            errno = EIO; // what the caller reports
            return ConsoleWrite::Failed;
        }
        done += written;
    }
    return ConsoleWrite::Written;
}
#else
void useUtf8Console() { }

ConsoleWrite writeToConsole(FILE *, const QString &) { return ConsoleWrite::NotConsole; }
#endif
