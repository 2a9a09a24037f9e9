#pragma once

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtGlobal>

// A data and settings folder of its own for as long as it lives: the
// default ledger and the remembered settings of the programs under test go
// there, never to the user's own folders, and no test sees another's.
class DataFolderScope
{
public:
    DataFolderScope()
        : m_oldData(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toLocal8Bit());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           m_dir.filePath(QStringLiteral("config")));
    }
    ~DataFolderScope() { qputenv("XDG_DATA_HOME", m_oldData); }

    DataFolderScope(const DataFolderScope &) = delete;
    DataFolderScope &operator=(const DataFolderScope &) = delete;

    QString path() const { return m_dir.path(); }

private:
    static void emptyTestModeData()
    {
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).removeRecursively();
    }

    QTemporaryDir m_dir;
    QByteArray m_oldData;
};
