#include "Console.h"

#include <QtGlobal>

#include <cstdio>

namespace {

void write(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

void printOut(const QString &text) { write(stdout, text); }
void printErr(const QString &text) { write(stderr, text); }

void printError(const QString &message)
{
    printErr(QStringLiteral("locator-cli: ") + message + QLatin1Char('\n'));
}

namespace {
bool g_verbose = false;

void filterMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg || g_verbose)
        printErr(message + QLatin1Char('\n'));
}
} // namespace

void setVerbose(bool verbose) { g_verbose = verbose; }
bool isVerbose() { return g_verbose; }

void installMessageFilter()
{
    qInstallMessageHandler(filterMessage);
}
