#pragma once

#include <QByteArray>
#include <QtGlobal>

// The one primitive behind every multi-byte field of the record: a word of
// 1 to 8 bytes written to, or read from, its bytes in a given order.
enum class ByteOrder { LittleEndian, BigEndian };

// The low `width` bytes of `value`, in wire order. Bits above them are dropped.
QByteArray wordToBytes(quint64 value, int width, ByteOrder order);

// The word held by `bytes` (at most 8 are used), read in the given order.
quint64 wordFromBytes(const QByteArray &bytes, ByteOrder order);
