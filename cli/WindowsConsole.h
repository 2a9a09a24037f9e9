#pragma once

// The tool writes UTF-8. A Windows console shows bytes in its own code page
// (437, 936...), so non-ASCII text such as a Chinese message or a locator's
// name would come out garbled in cmd and PowerShell. This switches the
// console's output code page to UTF-8 for the run and restores it at exit.
// Does nothing elsewhere, or when no console is attached.
void useUtf8Console();
