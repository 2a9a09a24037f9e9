#include "WindowsConsole.h"

#ifdef _WIN32
#include <windows.h>

#include <cstdlib>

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
#else
void useUtf8Console() { }
#endif
