/*
 * A case-insensitive pattern, compiled once, accepts only COM followed by digits, so names like
 * "COM" or "COM3x" stay unchanged.
 */
#include "PortName.h"

#include <QRegularExpression>

QString systemPortName(const QString &name)
{
#ifdef Q_OS_WIN
    static const QRegularExpression comPort(QStringLiteral("^COM[0-9]+$"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (comPort.match(name).hasMatch())
        return QStringLiteral("\\\\.\\") + name;
#endif
    return name;
}
