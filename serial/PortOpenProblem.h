#pragma once

#include <QSerialPort>
#include <QString>
#include <QVector>

// Why a serial port could not be opened, in terms a user can act on. The
// reason comes from QSerialPort's error and error text, so it holds on every
// platform; the advice names Linux groups and packages only on Linux.
enum class PortOpenReason {
    Opened,           // no problem: the port opens
    PermissionDenied, // the user may not use the device (Linux: not in dialout)
    HeldByAnother,    // another program has it open
    NoSuchDevice,     // unplugged, or a wrong name
    Other             // anything else; see the detail
};

struct PortOpenProblem
{
    QString port;
    PortOpenReason reason = PortOpenReason::Opened;
    QString detail; // QSerialPort::errorString() of the failed open
};

// The reason behind a failed open, from what QSerialPort reported.
PortOpenReason classifyOpenError(QSerialPort::SerialPortError error, const QString &errorString);

// Opens the port (read and write) and closes it again; reason Opened when
// that works.
PortOpenProblem tryOpenPort(const QString &name);

// "ttyUSB0: permission denied (Permission denied)", one port's reason.
QString openProblemText(const PortOpenProblem &problem);

// What to do about these reasons, one sentence per kind of reason present,
// for the given platform (isLinux: the dialout group, brltty, uucp).
QString openProblemAdvice(const QVector<PortOpenProblem> &problems, bool isLinux);

// Both: each port with its reason, then the advice, for this platform.
QString openProblemsReport(const QVector<PortOpenProblem> &problems);
