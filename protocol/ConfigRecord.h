#pragma once

#include <QString>
#include <QtGlobal>

// The locator's AIS static data, as the form edits it (field widths of
// ITU-R M.1371 message 24 part B). Text fields hold the text the form shows;
// numeric fields hold the numbers the form shows. Nothing here is masked or
// clamped: checkRecord() says which values would not fit their bit fields.
struct ConfigRecord
{
    int txTimer = 4;            // repeat interval in units of 30 s, 1..20
    quint32 mmsi = 0;           // 0..999999999
    QString name;               // up to 20 characters, space .. underscore
    int vendorMode = 0;         // unit model code, 0..15
    quint32 vendorNum = 0;      // unit serial number (battery level in percent), 0..1048575
    QString vendorId;           // up to 3 capital letters
    int shipAndCargo = 0;       // 0..255
    QString callSign;           // up to 7 capital letters and digits
    int dimA = 0;               // reference point A, metres, 0..511
    int dimB = 0;               // reference point B, metres, 0..511
    int dimC = 0;               // reference point C, metres, 0..63
    int dimD = 0;               // reference point D, metres, 0..63

    bool operator==(const ConfigRecord &other) const;
    bool operator!=(const ConfigRecord &other) const { return !(*this == other); }
};
