#pragma once

#include <QByteArray>
#include <QString>

// "-" in place of a file name means standard input, as in most tools.
bool isStandardInput(const QString &path);

// Reads a file, or standard input for "-", up to maxBytes. False with a
// message in *problem when it cannot be read or holds more than maxBytes;
// *tooLarge tells the two apart.
bool readInput(const QString &path, qint64 maxBytes, QByteArray *bytes, bool *tooLarge, QString *problem);

// The input's name in messages: the path, or "standard input".
QString inputName(const QString &path);
