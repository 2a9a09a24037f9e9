#include "LedgerBusy.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

bool execWhileBusy(QSqlQuery &query, const QString &statement)
{
    constexpr int kPauseMs = 20;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (query.exec(statement))
            return true;
        const QString code = query.lastError().nativeErrorCode();
        const bool busy
            = code == QLatin1String("5") || code == QLatin1String("6"); // SQLITE_BUSY, SQLITE_LOCKED
        if (!busy || waited.elapsed() > kBusyTimeoutMs)
            return false;
        QThread::msleep(kPauseMs);
    }
}
