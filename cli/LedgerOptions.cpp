#include "LedgerOptions.h"

#include <QCommandLineParser>
#include <QSysInfo>

namespace {
const QString kLedger = QStringLiteral("ledger");
const QString kStation = QStringLiteral("station");
} // namespace

void addLedgerOptions(QCommandLineParser &parser, bool withStation)
{
    parser.addOption({kLedger,
                      QStringLiteral("The ledger: an SQLite file (default: %1 in the current folder) or "
                                     "postgresql://user[:password]@host[:port]/database.")
                          .arg(kDefaultLedgerFile),
                      QStringLiteral("URL")});
    if (withStation) {
        parser.addOption({kStation,
                          QStringLiteral("This station's name in the ledger (default: the host name)."),
                          QStringLiteral("NAME")});
    }
}

Outcome ledgerLocationOption(const QCommandLineParser &parser, LedgerLocation *location)
{
    const QString text = parser.isSet(kLedger) ? parser.value(kLedger) : kDefaultLedgerFile;
    QString problem;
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
    case LedgerFault::RangeDiffers: return Outcome::failure(ExitLedgerRangeDiffers, result.message);
    case LedgerFault::RangeUsedUp: return Outcome::failure(ExitMmsiRangeUsedUp, result.message);
    case LedgerFault::NewerSchema: return Outcome::failure(ExitLedgerNewer, result.message);
    }
    return Outcome::failure(ExitFailure, result.message);
}
