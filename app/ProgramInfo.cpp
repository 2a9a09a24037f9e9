/*
 * Answers --version and --help by scanning the raw argv with plain C string compares and writing
 * with stdio, so nothing of Qt needs to exist yet. The exit status it returns tells whether stdout
 * could be flushed. optionValue works separately on the QStringList of arguments the application
 * keeps, and reads one named option's value in either its spaced or its joined form.
 */
#include "ProgramInfo.h"

#include <cstdio>
#include <cstring>

namespace {
const char kHelp[] = "Usage: locator-writer [Qt options]\n"
                     "Reads and writes the AIS static data of a net locator and changes its password.\n"
                     "\n"
                     "Every operation searches the machine's serial ports for a locator (115200 baud, 8N1);\n"
                     "there is nothing to choose. The window speaks English and Chinese.\n"
                     "\n"
                     "Options:\n"
                     "  -h, --help        Show this help and exit.\n"
                     "  -v, --version     Show the version and exit.\n"
                     "  --ledger PLACE    The ledger of production mode for this run: an SQLite file or\n"
                     "                    postgresql://user@host[:port]/database[?sslmode=...]. Without it,\n"
                     "                    the ledger chosen when production mode was last switched on\n"
                     "                    (at first this user's own, shared with locator-cli).\n"
                     "  --station NAME    This station's name in the ledger (default: the host name).\n"
                     "\n"
                     "Qt's own options (for example -platform offscreen) are accepted as usual.\n"
                     "On Linux, serial devices belong to the group dialout: add yourself with\n"
                     "'sudo usermod -aG dialout $USER' and log in again.\n";

bool isOption(const char *argument, const char *shortName, const char *longName)
{
    return std::strcmp(argument, shortName) == 0 || std::strcmp(argument, longName) == 0;
}
} // namespace

std::optional<int> answerInfoOption(int argc, char *argv[])
{
    // Scanning starts at 1 to skip the program name, and the first -v or -h found wins, wherever
    // it stands: "--ledger x -h" still prints the help.
    for (int i = 1; i < argc; ++i) {
        if (isOption(argv[i], "-v", "--version")) {
            std::printf("locator-writer %s\n", LOCATOR_VERSION);
            // An output that cannot be written, such as a closed pipe or a full disk, makes the
            // flush fail and the status 1.
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        if (isOption(argv[i], "-h", "--help")) {
            std::fputs(kHelp, stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
    }
    return std::nullopt;
}

QString optionValue(const QStringList &arguments, const QString &name)
{
    const QString prefix = name + QLatin1Char('=');
    for (int i = 1; i < arguments.size(); ++i) {
        // A name given as the last argument has no value and is passed over. The first match wins,
        // and "--station=" yields an empty value, the same as not given.
        if (arguments[i] == name && i + 1 < arguments.size())
            return arguments[i + 1];
        if (arguments[i].startsWith(prefix))
            return arguments[i].mid(prefix.size());
    }
    return QString();
}
