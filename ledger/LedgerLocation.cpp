#include "LedgerLocation.h"

#include <QUrl>

QString LedgerLocation::displayName() const
{
    if (kind == Kind::SqliteFile)
        return path;
    return QStringLiteral("postgresql://%1@%2:%3/%4").arg(user, host).arg(port).arg(database);
}

bool parseLedgerLocation(const QString &text, LedgerLocation *location, QString *problem)
{
    *location = LedgerLocation();
    const bool postgres
        = text.startsWith(QLatin1String("postgresql://")) || text.startsWith(QLatin1String("postgres://"));
    if (!postgres) {
        location->path = text;
        return true;
    }
    const QUrl url(text, QUrl::StrictMode);
    location->kind = LedgerLocation::Kind::Postgres;
    location->user = url.userName();
    location->password = url.password();
    location->host = url.host();
    location->port = url.port(5432);
    location->database = url.path().mid(1);
    if (!url.isValid() || location->user.isEmpty() || location->host.isEmpty() || location->database.isEmpty()
        || location->database.contains(QLatin1Char('/'))) {
        *problem
            = QStringLiteral("the ledger URL must read postgresql://user[:password]@host[:port]/database");
        return false;
    }
    return true;
}
