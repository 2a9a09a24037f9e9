#pragma once

#include <QString>

#include <cstdio>

// The tool writes UTF-8. A Windows console shows bytes in its own code page
// (437, 936...), so non-ASCII text such as a Chinese message or a locator's
// name would come out garbled in cmd and PowerShell. This switches the
// console's output code page to UTF-8 for the run and restores it at exit.
// Does nothing elsewhere, or when no console is attached.
void useUtf8Console();

// Even with the console in UTF-8, the C runtime passes text through its own
// locale on the way to a console and garbles Chinese. Text meant for a
// console therefore goes to it as UTF-16 with WriteConsoleW, which shows it
// right on every C runtime. Output to a pipe or a file is not a console and
// stays UTF-8 bytes.
enum class ConsoleWrite {
    NotConsole, // the stream is no Windows console: write its bytes as usual
    Written,
    Failed,
};
// Writes the text to the stream's console after what the stream holds.
ConsoleWrite writeToConsole(FILE *stream, const QString &text);
