#pragma once

#include <QString>

// Whether a serial port opens within timeoutMs. The trial opens and closes
// the port on a thread of its own, so an open that never returns costs the
// caller timeoutMs and no more; the caller's event loop keeps turning while
// it waits. A trial that is still stuck when the time is up is left to end on
// its own and closes the port if it ever opens it.
//
// Needed on Windows: opening a COM port can block for good inside the
// system's serial driver (measured: Wine's COM1 on a machine whose
// /dev/ttyS0 has a UART with nothing behind it never returned in 200 s).
bool portOpensWithin(const QString &portName, int timeoutMs);
