#pragma once

#include <QByteArray>
#include <QtGlobal>

// The one primitive behind every multi-byte field of the record: a word of
// 1 to 8 bytes written to, or read from, its bytes in a given order.
enum class ByteOrder { LittleEndian, BigEndian };

// The low `width` bytes of `value`, in wire order. Never fails: bits above
// them are dropped, and a width outside 0..8 counts as the nearest of those.
QByteArray wordToBytes(quint64 value, int width, ByteOrder order);

// The word held by `bytes`, read in the given order. Never fails: only the
// first 8 bytes are used, and no bytes give 0.
quint64 wordFromBytes(const QByteArray &bytes, ByteOrder order);
