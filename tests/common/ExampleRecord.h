#pragma once

#include "ConfigRecord.h"

// The record of the protocol's worked example, shared by the tests: its
// frame is 55 40 06 4E E5 93 18 4E 45 54 20 30 31, fourteen 20,
// 64 00 00 83 10 00 1E 35 3D CB F1 23 00 00 A0 A0 83, twenty-two FF.
inline ConfigRecord exampleRecord()
{
    ConfigRecord r;
    r.txTimer = 6;
    r.mmsi = 412345678;
    r.name = QStringLiteral("NET 01");
    r.vendorMode = 0;
    r.vendorNum = 100;
    r.vendorId = QStringLiteral("ABC");
    r.shipAndCargo = 30;
    r.callSign = QStringLiteral("BO12345");
    r.dimA = 5;
    r.dimB = 10;
    r.dimC = 2;
    r.dimD = 3;
    return r;
}
