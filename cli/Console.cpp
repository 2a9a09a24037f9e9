/*
 * Writes the tool's text to stdout and stderr, escapes control characters for display, and filters
 * Qt's log messages. printOut keeps the first stdout failure in file-level state, and
 * lostOutputReason reports it, so lostOutputReason belongs after the last printOut.
 * lostOutputReason also flushes stdout once more to catch failures that no write reported. Status
 * and error text go through printStatus, whose failures are ignored. setVerbose and
 * installMessageFilter together decide which Qt messages reach stderr.
 */
#include "Console.h"

#include "WindowsConsole.h"

#include <QLoggingCategory>
#include <QtGlobal>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Set on the first failed stdout write and never cleared, so g_outputError keeps the errno text of
// that first failure.
bool g_outputLost = false;
QString g_outputError;

// False when the bytes did not all reach the stream's file.
bool write(FILE *stream, const QString &text)
{
    // Only the NotConsole result falls through to the plain UTF-8 write below; Written and Failed
    // are final.
    switch (writeToConsole(stream, text)) {
    case ConsoleWrite::Written: return true;
    case ConsoleWrite::Failed: return false;
    case ConsoleWrite::NotConsole: break;
    }
    const QByteArray bytes = text.toUtf8();
    const size_t written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    // Both must hold: a short fwrite or a failed flush (full disk, closed pipe) returns false.
    return std::fflush(stream) == 0 && written == size_t(bytes.size());
}

} // namespace

QString escapedText(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const ushort u = c.unicode();
        // C0 (below 0x20), DEL (0x7F) and C1 (0x80 to 0x9F) become \x and two lower-case hex
        // digits: ESC 0x1B gives \x1b, a newline gives \x0a.
        if (u < 0x20 || (u >= 0x7F && u < 0xA0))
            shown += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown;
}

QString quoted(const QString &text) { return QLatin1Char('"') + escapedText(text) + QLatin1Char('"'); }

void printOut(const QString &text)
{
    // Later failures leave the recorded reason as it is.
    if (!write(stdout, text) && !g_outputLost) {
        g_outputLost = true;
        g_outputError = QString::fromLocal8Bit(std::strerror(errno));
    }
}

// Nothing to be done when stderr itself cannot be written.
void printStatus(const QString &text) { (void)write(stderr, text); }

QString lostOutputReason()
{
    // Catches data still buffered that the final flush cannot write, and an error flag that no
    // reported write caught.
    if (!g_outputLost && (std::fflush(stdout) != 0 || std::ferror(stdout) != 0)) {
        g_outputLost = true;
        g_outputError = QString::fromLocal8Bit(std::strerror(errno));
    }
    // Empty when everything printed to stdout arrived.
    return g_outputLost ? g_outputError : QString();
}

void printError(const QString &message)
{
    printStatus(QStringLiteral("locator-cli: ") + message + QLatin1Char('\n'));
}

int reportOutcome(const Outcome &outcome)
{
    if (!outcome.ok())
        printError(outcome.message);
    return outcome.exitCode;
}

namespace {
bool g_verbose = false;

// A trace of one of the project's own categories reaches the handler only
// when it has been switched on.
bool isLocatorTrace(const QMessageLogContext &context)
{
    // A message without a category (null) is never a trace; otherwise the name must begin with the
    // eight characters "locator.".
    return context.category && std::strncmp(context.category, "locator.", 8) == 0;
}

void filterMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Critical and fatal messages always pass; debug, info and warning pass only with --verbose or
    // from a locator.* category.
    if (type == QtCriticalMsg || type == QtFatalMsg || g_verbose || isLocatorTrace(context))
        printStatus(message + QLatin1Char('\n'));
}
} // namespace

void setVerbose(bool verbose)
{
    g_verbose = verbose;
    // Switching the locator.* debug output on lets those messages reach filterMessage; calling
    // this with false leaves the rules as they were.
    if (verbose)
        QLoggingCategory::setFilterRules(QStringLiteral("locator.*.debug=true"));
}

// From here on every Qt message goes through filterMessage instead of Qt's default output.
void installMessageFilter() { qInstallMessageHandler(filterMessage); }
