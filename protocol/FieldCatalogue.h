#pragma once

#include "ConfigRecord.h"

#include <QString>
#include <QVariant>
#include <QVector>
#include <QtGlobal>

// Everything the tool knows about each field of the record, in one table:
// its key, its kind, the values it admits and the value the window's form
// starts with. The range checks, the command-line options and their help,
// the JSON keys and the window's input limits are all derived from here, so
// changing a field's range is one edit.

enum class RecordField {
    TxTimer,
    Mmsi,
    Name,
    VendorMode,
    VendorNum,
    VendorId,
    ShipAndCargo,
    CallSign,
    DimA,
    DimB,
    DimC,
    DimD
};

enum class FieldKind { Number, Text };

// The highest MMSI there is: production mode stops advancing here.
constexpr quint32 kLastMmsi = 999999999;

struct FieldInfo
{
    RecordField field;
    const char *key; // the record's key, as used in JSON ("txTimer", "dimA", ...)
    FieldKind kind;
    qint64 minimum; // numbers: the admitted range (0 .. 0 for text)
    qint64 maximum;
    int maxLength;          // text: at most this many characters (0 for numbers)
    bool (*allowed)(QChar); // text: the characters it admits (null for numbers)
    qint64 startNumber;     // the value the window's form starts with
    const char *startText;
    // The field's value: qint64 for numbers, QString for text.
    QVariant (*get)(const ConfigRecord &record);
    // Stores a value of the field's kind. A number the record's member cannot
    // hold is stored as the nearest one it can (an unsigned member takes its
    // largest for a negative number), never wrapped: checkRecord() refuses it.
    void (*set)(ConfigRecord &record, const QVariant &value);
};

// Every field, in record order. None of the functions below fails: every
// RecordField has its entry.
const QVector<RecordField> &recordFields();

const FieldInfo &fieldInfo(RecordField field);

// The record's key for a field, as used in JSON ("txTimer", "dimA", ...).
QString fieldKey(RecordField field);

// The value of one field (qint64 for numbers, QString for text) and back.
// Setting never fails: a number out of the member's type is stored as
// FieldInfo::set says, a value of the other kind as QVariant converts it.
QVariant fieldValue(const ConfigRecord &record, RecordField field);
void setFieldValue(ConfigRecord &record, RecordField field, const QVariant &value);

// The value of one field as text: a number in decimal, a text as it is.
QString fieldValueText(const ConfigRecord &record, RecordField field);

// The record the window's form shows when it starts.
ConfigRecord formDefaults();
