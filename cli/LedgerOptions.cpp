#include "LedgerOptions.h"

#include "DefaultLedger.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

namespace {
const QString kLedger = QStringLiteral("ledger");
const QString kStation = QStringLiteral("station");
} // namespace

void addLedgerOptions(QCommandLineParser &parser, bool withStation)
{
    parser.addOption({kLedger,
                      QStringLiteral("The ledger: an SQLite file (default: %1) or "
                                     "postgresql://user[:password]@host[:port]/database.")
                          .arg(defaultLedgerPlace()),
                      QStringLiteral("URL")});
    if (withStation) {
        parser.addOption({kStation,
                          QStringLiteral("This station's name in the ledger (default: the host name)."),
                          QStringLiteral("NAME")});
    }
}

Outcome ledgerLocationOption(const QCommandLineParser &parser, LedgerLocation *location)
{
    QString problem;
    if (!parser.isSet(kLedger)) {
        // A ledger of release 1.0.0 in the current folder holds MMSIs that
        // were given: starting afresh beside it would give them again.
        const QFileInfo earlier(kEarlierLedgerFile);
        const QFileInfo standard(defaultLedgerPath());
        if (earlier.exists() && earlier.canonicalFilePath() != standard.canonicalFilePath()) {
            return Outcome::failure(
                ExitBadArguments,
                QStringLiteral("this folder holds %1, the ledger of an earlier release, which is no "
                               "longer the default; its MMSIs must not be given again: go on with it "
                               "with --ledger %2, or move it to %3 (the default now)")
                    .arg(kEarlierLedgerFile, QDir::toNativeSeparators(earlier.absoluteFilePath()),
                         QDir::toNativeSeparators(standard.absoluteFilePath())));
        }
        *location = LedgerLocation();
        location->path = defaultLedgerPath();
        if (!makeLedgerFolder(location->path, &problem))
            return Outcome::failure(ExitLedgerCannotOpen, problem);
        return Outcome::success();
    }
    const QString text = parser.value(kLedger);
    if (text.isEmpty())
        return Outcome::failure(ExitBadArguments,
                                QStringLiteral("--ledger is empty: give a file or a postgresql:// URL"));
    if (!parseLedgerLocation(text, location, &problem))
        return Outcome::failure(ExitBadArguments, QStringLiteral("--ledger: ") + problem);
    return Outcome::success();
}

QString stationOption(const QCommandLineParser &parser)
{
    if (parser.isSet(kStation) && !parser.value(kStation).isEmpty())
        return parser.value(kStation);
    return QSysInfo::machineHostName();
}

Outcome ledgerOutcome(const LedgerResult &result)
{
    switch (result.fault) {
    case LedgerFault::None: return Outcome::success();
    case LedgerFault::CannotOpen: return Outcome::failure(ExitLedgerCannotOpen, result.message);
    case LedgerFault::WentAway: return Outcome::failure(ExitLedgerWentAway, result.message);
    case LedgerFault::RangeDiffers:
    case LedgerFault::MmsiTaken: return Outcome::failure(ExitLedgerRangeDiffers, result.message);
    case LedgerFault::RangeUsedUp: return Outcome::failure(ExitMmsiRangeUsedUp, result.message);
    case LedgerFault::NewerSchema: return Outcome::failure(ExitLedgerNewer, result.message);
    }
    return Outcome::failure(ExitFailure, result.message);
}
