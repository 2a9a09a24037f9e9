#include "LedgerLocation.h"

#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

namespace {

// The client library's connection options a URL may carry. host, port,
// dbname, user and password belong in the URL itself; replication makes no
// ledger.
const QStringList &knownOptions()
{
    static const QStringList names{
        QStringLiteral("sslmode"),
        QStringLiteral("sslrootcert"),
        QStringLiteral("sslcert"),
        QStringLiteral("sslkey"),
        QStringLiteral("sslpassword"),
        QStringLiteral("sslcrl"),
        QStringLiteral("sslcrldir"),
        QStringLiteral("sslsni"),
        QStringLiteral("sslcompression"),
        QStringLiteral("ssl_min_protocol_version"),
        QStringLiteral("ssl_max_protocol_version"),
        QStringLiteral("requiressl"),
        QStringLiteral("channel_binding"),
        QStringLiteral("gssencmode"),
        QStringLiteral("krbsrvname"),
        QStringLiteral("gsslib"),
        QStringLiteral("requirepeer"),
        QStringLiteral("connect_timeout"),
        QStringLiteral("application_name"),
        QStringLiteral("fallback_application_name"),
        QStringLiteral("options"),
        QStringLiteral("client_encoding"),
        QStringLiteral("keepalives"),
        QStringLiteral("keepalives_idle"),
        QStringLiteral("keepalives_interval"),
        QStringLiteral("keepalives_count"),
        QStringLiteral("tcp_user_timeout"),
        QStringLiteral("target_session_attrs"),
        QStringLiteral("hostaddr"),
        QStringLiteral("service"),
        QStringLiteral("passfile"),
    };
    return names;
}

// A value as the client library's connection text quotes it.
QString quoted(QString value)
{
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    value.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

} // namespace

QString LedgerLocation::displayName() const
{
    if (kind == Kind::SqliteFile)
        return path;
    QString shown = QStringLiteral("postgresql://");
    if (!user.isEmpty())
        shown += user + QLatin1Char('@');
    shown += host;
    if (port >= 0)
        shown += QLatin1Char(':') + QString::number(port);
    shown += QLatin1Char('/') + database;
    for (int i = 0; i < options.size(); ++i) {
        const QString &key = options[i].first;
        // A key's passphrase is as secret as the password.
        const QString value = key == QLatin1String("sslpassword") ? QStringLiteral("***") : options[i].second;
        shown += (i == 0 ? QLatin1Char('?') : QLatin1Char('&')) + key + QLatin1Char('=') + value;
    }
    return shown;
}

QString LedgerLocation::connectOptions() const
{
    QStringList pairs;
    for (const auto &option : options)
        pairs << option.first + QLatin1Char('=') + quoted(option.second);
    return pairs.join(QLatin1Char(' '));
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
    location->port = url.port(-1);
    location->database = url.path().mid(1);
    const QUrlQuery query(url);
    bool service = false;
    for (const auto &item : query.queryItems(QUrl::FullyDecoded)) {
        if (!knownOptions().contains(item.first)) {
            *problem = QStringLiteral("the ledger URL has the option \"%1\", which the PostgreSQL client "
                                      "does not know (known: %2)")
                           .arg(item.first, knownOptions().join(QStringLiteral(", ")));
            return false;
        }
        // The database driver splits its option text at semicolons.
        if (item.second.contains(QLatin1Char(';'))) {
            *problem = QStringLiteral("the ledger URL's option \"%1\" holds a semicolon, which cannot be "
                                      "passed on")
                           .arg(item.first);
            return false;
        }
        // 0 would let a frozen server keep the connection attempt for ever.
        if (item.first == QLatin1String("connect_timeout") && item.second.toInt() < 1) {
            *problem = QStringLiteral("the ledger URL's option connect_timeout must be 1 second or more: the "
                                      "ledger never waits without end");
            return false;
        }
        service = service || item.first == QLatin1String("service");
        location->options.append(item);
    }
    const bool named = service
        || (!location->user.isEmpty() && !location->host.isEmpty() && !location->database.isEmpty());
    if (!url.isValid() || !named || location->database.contains(QLatin1Char('/'))) {
        *problem = QStringLiteral("the ledger URL must read "
                                  "postgresql://user[:password]@host[:port]/database[?option=value&...] "
                                  "(or name a service: postgresql:///?service=NAME)");
        return false;
    }
    return true;
}
