#pragma once

#include <QSerialPort>
#include <QString>

// Opens a serial port (read and write) and closes it again, on a thread of
// its own, so an open that never returns costs the caller timeoutMs and no
// more; the caller's event loop keeps turning while it waits. A trial still
// stuck when the time is up is left to end on its own and closes the port if
// it ever opens it.
//
// Needed on Windows: opening a COM port can block for good inside the
// system's serial driver (measured: Wine's COM1 on a machine whose
// /dev/ttyS0 is a UART with nothing behind it never returned in 200 s).
struct OpenTrial
{
    bool finished = false; // false: the open had not returned when the time was up
    bool opened = false;
    QSerialPort::SerialPortError error = QSerialPort::NoError;
    QString errorString;
};

// On failure `opened` is false, with the error and its text when the open
// returned, or `finished` false when it had not returned in time.
OpenTrial tryOpenWithin(const QString &portName, int timeoutMs);

// True when the port opened within timeoutMs; false when it failed or took
// longer.
bool portOpensWithin(const QString &portName, int timeoutMs);
