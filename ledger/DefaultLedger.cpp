/*
 * Works out where the per-user ledger lives: the real path under the platform's writable data
 * folder, a fixed spelling of that place for help text, and a way to create a ledger's folder
 * before it is opened.
 */
#include "DefaultLedger.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString defaultLedgerPath()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(data).filePath(QStringLiteral("locator-writer/") + kEarlierLedgerFile);
}

QString defaultLedgerPlace()
{
#ifdef Q_OS_WIN
    return QStringLiteral("%LOCALAPPDATA%\\locator-writer\\") + kEarlierLedgerFile;
#else
    return QStringLiteral("~/.local/share/locator-writer/") + kEarlierLedgerFile;
#endif
}

bool makeLedgerFolder(const QString &path, QString *problem)
{
    const QString folder = QFileInfo(path).absolutePath();
    // mkpath also succeeds when the folder is already there, so only a folder that cannot be
    // created fails.
    if (QDir().mkpath(folder))
        return true;
    *problem
        = QStringLiteral("cannot create the folder %1 for the ledger").arg(QDir::toNativeSeparators(folder));
    return false;
}
