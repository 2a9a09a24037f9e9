/*
 * Remembers the production ledger choice in a per-user INI file and turns a choice into something
 * the ledger can open. rememberLedgerChoice stores the kind, file, URL without its password, and
 * station; rememberedLedgerChoice reads them back, keeping the Default kind for any stored value
 * other than File or Shared. location() resolves the chosen text into a LedgerLocation and creates
 * the folder of a SQLite file, and openChosenLedger passes that location, with the station name,
 * to LedgerThread::open.
 */
#include "ProductionLedgerChoice.h"

#include "DefaultLedger.h"
#include "LedgerThread.h"

#include <QSettings>
#include <QSysInfo>
#include <QUrl>

namespace {

const QString kKindKey = QStringLiteral("production/ledgerKind");
const QString kFileKey = QStringLiteral("production/ledgerFile");
const QString kUrlKey = QStringLiteral("production/ledgerUrl");
const QString kStationKey = QStringLiteral("production/station");

QSettings settings()
{
    // Each call opens the same user-scope INI file, so reads and writes made through separate
    // objects meet in one store.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("locator-writer"),
                     QStringLiteral("locator-writer"));
}

QString withoutPassword(const QString &url)
{
    QUrl parsed(url);
    // A URL without a password is stored exactly as typed; only one that has a password is parsed
    // and written back out.
    if (parsed.password().isEmpty())
        return url;
    parsed.setPassword(QString());
    return parsed.toString();
}

} // namespace

QString ProductionLedgerChoice::locationText() const
{
    switch (kind) {
    case Kind::Default: return defaultLedgerPath();
    case Kind::File: return file;
    case Kind::Shared: return url;
    }
    return QString();
}

bool ProductionLedgerChoice::location(LedgerLocation *where, QString *problem) const
{
    const QString text = locationText();
    if (text.trimmed().isEmpty()) {
        *problem = QStringLiteral("no ledger is named");
        return false;
    }
    if (!parseLedgerLocation(text, where, problem))
        return false;
    // Only a SQLite file location needs its folder made; a shared location is accepted as parsed.
    if (where->kind == LedgerLocation::Kind::SqliteFile)
        return makeLedgerFolder(where->path, problem);
    return true;
}

QString ProductionLedgerChoice::stationName() const
{
    // A blank station name falls back to this machine's host name.
    return station.trimmed().isEmpty() ? QSysInfo::machineHostName() : station.trimmed();
}

ProductionLedgerChoice ProductionLedgerChoice::fromText(const QString &text, const QString &station)
{
    ProductionLedgerChoice choice;
    choice.station = station;
    // Both PostgreSQL URL prefixes mean a shared ledger; empty text or the default path keeps the
    // kind a new choice starts with.
    if (text.startsWith(QLatin1String("postgresql://")) || text.startsWith(QLatin1String("postgres://"))) {
        choice.kind = Kind::Shared;
        choice.url = text;
    } else if (!text.isEmpty() && text != defaultLedgerPath()) {
        choice.kind = Kind::File;
        choice.file = text;
    }
    return choice;
}

ProductionLedgerChoice rememberedLedgerChoice()
{
    QSettings stored = settings();
    ProductionLedgerChoice choice;
    // A missing key reads as 0 and, like any unknown number, leaves the kind unchanged.
    const int kind = stored.value(kKindKey, 0).toInt();
    if (kind == int(ProductionLedgerChoice::Kind::File) || kind == int(ProductionLedgerChoice::Kind::Shared))
        choice.kind = ProductionLedgerChoice::Kind(kind);
    choice.file = stored.value(kFileKey).toString();
    choice.url = stored.value(kUrlKey).toString();
    choice.station = stored.value(kStationKey).toString();
    return choice;
}

void rememberLedgerChoice(const ProductionLedgerChoice &choice)
{
    QSettings stored = settings();
    stored.setValue(kKindKey, int(choice.kind));
    stored.setValue(kFileKey, choice.file);
    // The password never reaches the settings file, so a remembered shared choice comes back
    // without it.
    stored.setValue(kUrlKey, withoutPassword(choice.url));
    stored.setValue(kStationKey, choice.station);
}

LedgerResult openChosenLedger(LedgerThread &ledger, const ProductionLedgerChoice &choice)
{
    LedgerLocation where;
    QString problem;
    if (!choice.location(&where, &problem))
        return LedgerResult::failure(LedgerFault::CannotOpen, problem);
    return ledger.open(where, choice.stationName());
}
