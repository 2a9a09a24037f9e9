#pragma once

#include <QString>
#include <QtGlobal>

// The locator's AIS static data, as the form edits it (field widths of
// ITU-R M.1371 message 24 part B). Text fields hold the text the form shows;
// numeric fields hold the numbers the form shows. Nothing here is masked or
// clamped: checkRecord() says which values would not fit their bit fields.
// What each field admits, and its key, is in FieldCatalogue.h.
struct ConfigRecord
{
    int txTimer = 4; // repeat interval in units of 30 s
    quint32 mmsi = 0;
    QString name;
    int vendorMode = 0;    // unit model code
    quint32 vendorNum = 0; // unit serial number (battery level in percent)
    QString vendorId;      // manufacturer id
    int shipAndCargo = 0;
    QString callSign;
    int dimA = 0; // reference point A, metres
    int dimB = 0; // reference point B, metres
    int dimC = 0; // reference point C, metres
    int dimD = 0; // reference point D, metres

    bool operator==(const ConfigRecord &other) const;
    bool operator!=(const ConfigRecord &other) const { return !(*this == other); }
};
