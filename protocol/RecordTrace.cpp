/*
 * Writes one debug line per record to the locator.protocol category; noquote() prints text fields
 * bare, and the dimensions follow as four numbers, A to D.
 */
#include "RecordTrace.h"

// With the QtInfoMsg threshold, debug messages are dropped unless a logging rule enables them.
Q_LOGGING_CATEGORY(lcProtocol, "locator.protocol", QtInfoMsg)

void traceRecord(const char *what, const ConfigRecord &r)
{
    qCDebug(lcProtocol).noquote() << what << "txTimer" << r.txTimer << "mmsi" << r.mmsi << "name" << r.name
                                  << "shipAndCargo" << r.shipAndCargo << "vendorMode" << r.vendorMode
                                  << "vendorNum" << r.vendorNum << "vendorId" << r.vendorId << "callSign"
                                  << r.callSign << "dims" << r.dimA << r.dimB << r.dimC << r.dimD;
}
