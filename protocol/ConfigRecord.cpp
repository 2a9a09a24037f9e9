#include "ConfigRecord.h"

bool ConfigRecord::operator==(const ConfigRecord &other) const
{
    return txTimer == other.txTimer && mmsi == other.mmsi && name == other.name
        && vendorMode == other.vendorMode && vendorNum == other.vendorNum
        && vendorId == other.vendorId && shipAndCargo == other.shipAndCargo
        && callSign == other.callSign && dimA == other.dimA && dimB == other.dimB
        && dimC == other.dimC && dimD == other.dimD;
}
