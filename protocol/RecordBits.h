#pragma once

#include "ConfigRecord.h"
#include "RecordCheck.h"

#include <QByteArray>
#include <QVector>

// The 42 record bytes seen bit by bit: which bits carry which field, so that
// a record can be changed field by field without touching anything else.
// Fields that are not byte-aligned share bytes with their neighbours, so
// changes are made to bits, never to whole bytes.

// 42 bytes with the bits of `field` set and every other bit clear. These
// functions never fail.
QByteArray fieldBitMask(RecordField field);

// 42 bytes with the bits of every field set; what is left clear is unused.
QByteArray allFieldsBitMask();

// `base` (42 record bytes, as a locator holds them) with the bits of the
// given fields replaced by those `values` encodes to, and every other bit,
// unused ones included, kept. `base` is padded with zero bytes or cut to 42;
// values out of range are confined to their bits as recordBytes() does.
QByteArray patchRecordBytes(const QByteArray &base, const ConfigRecord &values,
                            const QVector<RecordField> &fields);

// The fields whose bits differ between two sets of 42 record bytes, in
// record order; `unusedDiffer` (may be null) tells whether bits outside every
// field differ. Shorter inputs count as padded with zero bytes.
QVector<RecordField> differingFields(const QByteArray &a, const QByteArray &b, bool *unusedDiffer = nullptr);
