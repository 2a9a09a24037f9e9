#pragma once

#include "ConfigRecord.h"

#include <QString>

// The 66-byte configuration frame (55 40, the 42-byte record, 22 bytes FF)
// as 132 hex digits; the digits written for the record are lower case.
QString buildConfigFrame(const ConfigRecord &record);
// The same frame around 42 record bytes given as they are (padded with zero
// bytes or cut to 42).
QString buildConfigFrame(const QByteArray &recordBytes);

// Takes a read reply (upper- or lower-case hex text, 25 40 + record) apart.
// Any text is accepted: fields beyond the end of the reply, or that do not
// parse, come out as 0 (text fields as zero bytes).
ConfigRecord parseReadReply(const QString &reply);
// The 42 record bytes of a read reply as they came; bytes beyond its end or
// not written as hex digits come out as 0.
QByteArray replyRecordBytes(const QString &reply);

// The 42 record bytes exactly as they travel in the frame and in a read reply.
QByteArray recordBytes(const ConfigRecord &record);
