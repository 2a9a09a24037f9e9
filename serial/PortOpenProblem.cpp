/*
 * Turns a failed open into a reason a user can act on, and then into text. tryOpenPort makes the
 * attempt, with a deadline on Windows and in place elsewhere, and classifies the outcome through
 * classifyOpenError. The text functions then render one line per port and one hint per kind of
 * reason.
 */
#include "PortOpenProblem.h"

#include "PortOpenTrial.h"
#include "Serial.h"

#include <QStringList>

// Maps QSerialPort's error code to a reason; only PermissionError also looks at the error text,
// and only off Windows.
PortOpenReason classifyOpenError(QSerialPort::SerialPortError error, const QString &errorString)
{
    switch (error) {
    case QSerialPort::NoError: return PortOpenReason::Opened;
    case QSerialPort::DeviceNotFoundError: return PortOpenReason::NoSuchDevice;
    case QSerialPort::OpenError: // this very QSerialPort is open already
        return PortOpenReason::HeldByAnother;
    case QSerialPort::PermissionError: {
#ifdef Q_OS_WIN
        // Windows has no permissions on serial ports: "access denied" means
        // another program has the port open.
        Q_UNUSED(errorString)
        return PortOpenReason::HeldByAnother;
#else
        // Qt reports a port locked by another program, and a busy device,
        // as a permission error too; only the text tells them apart.
        const QString text = errorString.toLower();
        // Case-insensitive substring test: a text containing "lock" or "busy" counts as held by
        // another program, any other permission text as denied.
        if (text.contains(QLatin1String("lock")) || text.contains(QLatin1String("busy")))
            return PortOpenReason::HeldByAnother;
        return PortOpenReason::PermissionDenied;
#endif
    }
    // Every other code, timeouts and unknown errors included, falls to Other.
    default: return PortOpenReason::Other;
    }
}

PortOpenProblem tryOpenPort(const QString &name)
{
    // Starts as Opened with an empty detail, so a port that opens comes back with only its name
    // set.
    PortOpenProblem problem;
    problem.port = name;
#ifdef Q_OS_WIN
    // A COM port's open can hang for good in the driver: try it aside.
    const OpenTrial trial = tryOpenWithin(name, Serial::kOpenTrialMs);
    // The trial had not returned, so there is no QSerialPort error yet; the detail states the wait
    // instead, for example 1000 ms.
    if (!trial.finished) {
        problem.reason = PortOpenReason::Other;
        problem.detail
            = QStringLiteral("the driver did not finish opening it within %1 ms").arg(Serial::kOpenTrialMs);
    } else if (!trial.opened) {
        problem.reason = classifyOpenError(trial.error, trial.errorString);
        problem.detail = trial.errorString;
    }
    return problem;
#else
    QSerialPort port;
    port.setPortName(name);
    if (port.open(QIODevice::ReadWrite)) {
        port.close();
        return problem;
    }
    // The error and its text are read while the failed port object still exists.
    problem.reason = classifyOpenError(port.error(), port.errorString());
    problem.detail = port.errorString();
    return problem;
#endif
}

QString openProblemText(const PortOpenProblem &problem)
{
    QString reason;
    switch (problem.reason) {
    case PortOpenReason::Opened: reason = QStringLiteral("opens"); break;
    case PortOpenReason::PermissionDenied: reason = QStringLiteral("permission denied"); break;
    case PortOpenReason::HeldByAnother: reason = QStringLiteral("in use by another program"); break;
    case PortOpenReason::NoSuchDevice: reason = QStringLiteral("no such device"); break;
    case PortOpenReason::Other: reason = QStringLiteral("cannot be opened"); break;
    }
    // The detail is appended only when present, so an Other without one reads "COM3: cannot be
    // opened".
    if (!problem.detail.isEmpty())
        reason += QStringLiteral(" (%1)").arg(problem.detail);
    return QStringLiteral("%1: %2").arg(problem.port, reason);
}

QString openProblemAdvice(const QVector<PortOpenProblem> &problems, bool isLinux)
{
    // True when at least one problem carries the reason; for an empty list every check is false
    // and the advice is empty.
    auto any = [&problems](PortOpenReason reason) {
        for (const PortOpenProblem &p : problems) {
            if (p.reason == reason)
                return true;
        }
        return false;
    };
    // Hints follow a fixed order by reason, whatever order the problems come in, and each kind
    // appears once however many ports share it.
    QStringList advice;
    if (any(PortOpenReason::PermissionDenied)) {
        advice << (isLinux
                       ? QStringLiteral("To be allowed to use serial ports, join the dialout group "
                                        "(sudo usermod -aG dialout \"$USER\"; on Arch the group is uucp), "
                                        "then log out and in again. On Ubuntu, if a CH340 adapter keeps "
                                        "vanishing, remove the brltty package (sudo apt remove brltty), "
                                        "which takes such adapters for a braille display.")
                       : QStringLiteral("Ask the administrator for the right to use the serial port."));
    }
    if (any(PortOpenReason::HeldByAnother)) {
        advice << QStringLiteral("Close the program that holds the port (a serial terminal, another "
                                 "copy of this tool) and try again.");
    }
    if (any(PortOpenReason::NoSuchDevice)) {
        advice << QStringLiteral("Check that the adapter is plugged in and the port name is right.");
    }
    if (any(PortOpenReason::Other)) {
        advice << QStringLiteral("Unplug the adapter, plug it in again and try again.");
    }
    return advice.join(QLatin1Char(' '));
}

QString openProblemsReport(const QVector<PortOpenProblem> &problems)
{
#ifdef Q_OS_LINUX
    const bool isLinux = true;
#else
    const bool isLinux = false;
#endif
    QStringList ports;
    for (const PortOpenProblem &problem : problems)
        ports << openProblemText(problem);
    // Port texts are joined with "; " and followed by ". " even when no advice follows; an empty
    // list yields just ". ".
    return ports.join(QStringLiteral("; ")) + QStringLiteral(". ") + openProblemAdvice(problems, isLinux);
}
