#pragma once

#include "ConfigRecord.h"
#include "WireSizes.h"

#include <QByteArray>
#include <QString>

// The configuration frame (55 40, the record, 22 bytes FF) and the read reply
// (25 40, the record), and the record's bytes inside them.

// The frame as 132 hex digits; the digits written for the record are lower
// case. Never fails: values out of range are confined to their own bits
// (checkRecord() tells which ones would be).
QString buildConfigFrame(const ConfigRecord &record);
// The same frame around 42 record bytes given as they are (padded with zero
// bytes or cut to 42).
QString buildConfigFrame(const QByteArray &recordBytes);

// The 42 record bytes exactly as they travel in the frame and in a read
// reply. Never fails, as buildConfigFrame().
QByteArray recordBytes(const ConfigRecord &record);
// The record that 42 record bytes carry. Never fails: a field whose bytes lie
// beyond the end of `bytes` decodes as if they were all zero.
ConfigRecord recordFromBytes(const QByteArray &bytes);

// Takes a read reply (upper- or lower-case hex text, 25 40 + record) apart.
// Never fails: any text is accepted, and a field cut short by the end of the
// reply, or not written as hex digits, decodes as if its bytes were all zero
// (0 for numbers, "" for the call sign, "@@@" for the vendor id, twenty NUL
// characters for the name).
ConfigRecord parseReadReply(const QString &reply);
// The 42 record bytes of a read reply as they came. Never fails: bytes beyond
// its end or not written as hex digits come out as 0.
QByteArray replyRecordBytes(const QString &reply);
