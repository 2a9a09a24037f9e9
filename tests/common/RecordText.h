#pragma once

#include "ConfigRecord.h"

#include <QString>
#include <QtTest>

// Readable QCOMPARE failures on records; NULs in a name are shown as \0.
inline char *toString(const ConfigRecord &r)
{
    const QString text
        = QStringLiteral("{txTimer %1, mmsi %2, name \"%3\", vendorMode %4, vendorNum %5, "
                         "vendorId \"%6\", shipAndCargo %7, callSign \"%8\", dims %9,%10,%11,%12}")
              .arg(r.txTimer)
              .arg(r.mmsi)
              .arg(QString(r.name).replace(QChar(0), QLatin1String("\\0")))
              .arg(r.vendorMode)
              .arg(r.vendorNum)
              .arg(r.vendorId)
              .arg(r.shipAndCargo)
              .arg(r.callSign)
              .arg(r.dimA)
              .arg(r.dimB)
              .arg(r.dimC)
              .arg(r.dimD);
    return qstrdup(text.toUtf8().constData());
}
