/*
 * Treats "-" as standard input in place of a file name and gives the input's name for messages.
 * readInput reads either kind of input up to a byte limit. Its result tells a read error apart
 * from input that is too large.
 */
#include "StandardInput.h"

#include <QFile>

#include <cstdio>

bool isStandardInput(const QString &path) { return path == QLatin1String("-"); }

QString inputName(const QString &path)
{
    return isStandardInput(path) ? QStringLiteral("standard input") : path;
}

bool readInput(const QString &path, qint64 maxBytes, QByteArray *bytes, bool *tooLarge, QString *problem)
{
    *tooLarge = false;
    QFile file;
    bool opened = false;
    if (isStandardInput(path)) {
        opened = file.open(stdin, QIODevice::ReadOnly);
    } else {
        file.setFileName(path);
        opened = file.open(QIODevice::ReadOnly);
    }
    if (!opened) {
        *problem = file.errorString();
        return false;
    }
    // The size of a device or pipe is not known beforehand: read one byte
    // more than allowed to tell.
    if (!file.isSequential() && file.size() > maxBytes) {
        *tooLarge = true;
        return false;
    }
    *bytes = file.read(maxBytes + 1);
    if (bytes->size() > maxBytes) {
        *tooLarge = true;
        return false;
    }
    if (file.error() != QFileDevice::NoError) {
        *problem = file.errorString();
        return false;
    }
    return true;
}
